#pragma once
// A one-line text entry. The field is filled by the platform's keyboard (or a
// script's `type`); the text is kept as typed, up to characterLimit bytes, and
// read by whoever owns the field.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/ui/Graphic.h"

namespace plexo::ui {

class InputField : public Graphic {
public:
    enum class ContentType { Standard, IntegerNumber };

    InputField();
    ~InputField() override;

    std::string text;
    std::string placeholder;
    ContentType contentType = ContentType::Standard;
    size_t characterLimit = 32;
    std::string sceneName;  // "Class.field"

    // Replaces the text, dropping control characters and what passes the
    // limit; an integer field keeps digits and a leading '-' only. Raises
    // onValueChanged when the kept text differs from what was there.
    void SetText(std::string_view typed);

    // The field's text after every change, as the player types.
    engine::Event<std::string> onValueChanged;

    // Every field that exists, in creation order.
    static const std::vector<InputField*>& All();
    // The shown fields (active and enabled), in creation order.
    static std::vector<InputField*> Shown();
};

}  // namespace plexo::ui
