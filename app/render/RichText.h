#pragma once
// The UI's rich-text tags: <color=#RRGGBB[AA]> or <color=name> … </color>,
// <b> … </b>; other tags (<i>, <size=…>) are dropped and their text kept.
// Text that merely looks like a tag but is not one stays as written.
#include <string>
#include <vector>

#include "app/render/DrawList.h"

namespace plexo::app {

struct TextRun {
    std::string text;  // UTF-8
    Rgba color;
    bool bold = false;
};

std::vector<TextRun> ParseRichText(const std::string& text, Rgba baseColor, bool baseBold);

// A colour from "#RGB", "#RRGGBB", "#RRGGBBAA" or a web colour name.
bool ParseColor(const std::string& s, Rgba* out);

// Decodes one UTF-8 code point at text[*pos], advancing *pos; bad bytes give U+FFFD.
uint32_t NextCodepoint(const std::string& text, size_t* pos);

}  // namespace plexo::app
