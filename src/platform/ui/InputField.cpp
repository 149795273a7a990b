/*
 * Filters typed text into a field and reports changes, and keeps a list that each field joins when
 * constructed and leaves when destroyed.
 */
#include "platform/ui/InputField.h"

#include <algorithm>

namespace plexo::ui {
namespace {
std::vector<InputField*>& Registry() {
    static std::vector<InputField*> all;
    return all;
}
}  // namespace

InputField::InputField() { Registry().push_back(this); }

InputField::~InputField() { std::erase(Registry(), this); }

void InputField::SetText(std::string_view typed) {
    std::string out;
    for (char ch : typed) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) continue;
        // A minus passes only while nothing has been kept yet: "a-1-2" becomes "-12".
        if (contentType == ContentType::IntegerNumber && !(c >= '0' && c <= '9') && !(c == '-' && out.empty()))
            continue;
        if (out.size() >= characterLimit) break;
        out.push_back(ch);
    }
    if (out == text) return;
    // Stored before the event is raised, so a listener that reads the field sees the new text.
    text = std::move(out);
    onValueChanged.Invoke(text);
}

const std::vector<InputField*>& InputField::All() { return Registry(); }

std::vector<InputField*> InputField::Shown() {
    std::vector<InputField*> shown;
    for (InputField* f : Registry())
        if (f->isActiveAndEnabled()) shown.push_back(f);
    return shown;
}

}  // namespace plexo::ui
