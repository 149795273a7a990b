#pragma once
// Sound and vibration switches, the rating prompt, the privacy page and,
// during a level, the way home.
#include <functional>
#include <string>

#include "platform/engine/Math.h"
#include "progression/BasePopup.h"

namespace plexo {

class SettingPopup : public BasePopup {
public:
    // The privacy page (a setting of the build; PLEXO_PRIVACY_URL overrides).
    static inline std::string privacyPolicyUrl = "https://veystudio.net/privacy";
    static std::string PrivacyPolicyUrl();

    bool sound() const { return soundOnShown; }
    void sound(bool v);
    bool vibrate() const { return vibrateOnShown; }
    void vibrate(bool v);

    void OpenPopup() override;
    // Buttons.
    void SoundButton();
    void VibrateButton();
    void NotificationButton();
    void ColourMarksButton();
    void RateButton();
    void PrivacyPolicy();
    void HomeButton();
    void CloseButton();

    bool homeButtonShown = false;
    bool rateButtonShown = true;
    bool soundOnShown = true;
    bool vibrateOnShown = true;
    bool notificationsOnShown = false;
    bool colourMarksOnShown = false;  // the colour-blind marks

    // The notification switch lives with the notification unit (wired by the
    // scene): whether notifications are allowed now, and the player's choice.
    static inline std::function<bool()> notificationsAllowed;
    static inline std::function<void(bool)> setNotificationsAllowed;
    float bgAnchoredY = 91.0f;  // bgRect
    engine::Vec2 bgSize{712.3f, 543.0f};
};

}  // namespace plexo
