// fuzz-deps: plexo_progression plexo_ui
// What a player types and the addresses the game opens: the level picker's
// parse never crashes and only ever yields 0 or a level in 1..950; a text field
// keeps no control characters and stays within its limit; an address that
// passes the opener's check has an allowed scheme and no blanks.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ui/Application.h"
#include "platform/ui/InputField.h"
#include "progression/SelectLevel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int32_t level = plexo::SelectLevel::ParseLevel(text);
    if (level != 0 && (level < 1 || level > 950)) std::abort();

    plexo::ui::InputField field;
    field.SetText(text);
    if (field.text.size() > field.characterLimit) std::abort();
    for (unsigned char c : field.text)
        if (c < 0x20 || c == 0x7f) std::abort();

    if (plexo::ui::Application::IsAllowedUrl(text)) {
        if (text.front() == '-') std::abort();
        for (unsigned char c : text)
            if (c <= 0x20 || c == 0x7f) std::abort();
        const std::string_view t(text);
        if (!t.starts_with("https://") && !t.starts_with("http://") && !t.starts_with("market://")) std::abort();
    }
    return 0;
}
