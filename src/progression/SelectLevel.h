#pragma once
// The level picker: a typed level number is played at once.
#include <string>

#include "progression/BasePopup.h"

namespace plexo {

class SelectLevel : public BasePopup {
public:
    // The level a typed text names, or 0 when it does not name one. The text
    // is read as a signed whole number: blanks around it and one leading sign
    // are allowed ("+5", " 12 "), nothing else; the number must be in 1..950.
    static int32_t ParseLevel(const std::string& text);
    // What the picker says under the field after a refused entry.
    static constexpr const char* kBadInputMessage = "Enter a level from 1 to 950";

    std::string level_InputField;  // the field's text, copied in by the scene
    std::string message;           // shown under the field; "" while there is nothing to say

    void OpenPopup() override;
    // The field changed: the text is taken and an old message goes.
    void OnInputChanged(const std::string& text);
    // Button: plays the typed level; anything else only says what is expected.
    void PlayButton();
};

}  // namespace plexo
