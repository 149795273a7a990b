#pragma once
// The level picker: a typed level number is played at once.
#include <string>

#include "progression/BasePopup.h"

namespace plexo {

class SelectLevel : public BasePopup {
public:
    // The level a typed text names, or 0 when it is not a whole number in 1..950.
    static int32_t ParseLevel(const std::string& text);

    std::string level_InputField;  // the field's text, copied in by the scene

    // Button: plays the typed level; anything else does nothing.
    void PlayButton();
};

}  // namespace plexo
