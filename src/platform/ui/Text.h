#pragma once
// A label. The text may carry colour tags, "Get <color=#008EE0>5</color> moves",
// which the renderer draws as coloured runs.
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Graphic.h"

namespace plexo::ui {

struct TextRun {
    std::string text;
    Color color;
    bool operator==(const TextRun&) const = default;
};

class Text : public Graphic {
public:
    enum class Align { Left, Center, Right };

    Text() { raycastTarget = false; }

    std::string text;
    float fontSize = 48.0f;
    Align alignment = Align::Center;
    bool bold = false;

    // The text without its tags, as a reader sees it.
    std::string PlainText() const { return StripTags(text); }
    // The text split into runs of one colour (the label's colour outside tags).
    std::vector<TextRun> Runs() const { return ParseRuns(text, color); }

    static std::string StripTags(std::string_view text);
    // Unknown or malformed tags are kept as plain text; unclosed tags run to the end.
    static std::vector<TextRun> ParseRuns(std::string_view text, Color base);
};

}  // namespace plexo::ui
