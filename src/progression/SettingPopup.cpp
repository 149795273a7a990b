/*
 * Shows the player's switches, passes a change on to the unit that owns the setting and mirrors
 * the result in the shown fields. OpenPopup refreshes those mirrors and picks the panel's layout
 * from two facts: whether a level is open and whether a high rating is on record. The two exits
 * differ: CloseButton puts an open level back in play, while HomeButton leaves it, in some cases
 * by way of the give-up popup.
 */
#include "progression/SettingPopup.h"

#include <cstdlib>

#include "platform/sdk/Consent.h"
#include "platform/sdk/Sdk.h"
#include "platform/ui/Application.h"
#include "progression/ColourMarksSetting.h"
#include "progression/DataManager.h"
#include "progression/GameLinks.h"
#include "progression/LifeSystem.h"
#include "progression/PopupManager.h"
#include "progression/SoundManager.h"
#include "progression/TopUI.h"
#include "progression/VibrateHandler.h"

namespace plexo {

std::string SettingPopup::PrivacyPolicyUrl() {
    // A variable that is set but empty counts as unset.
    if (const char* u = std::getenv("PLEXO_PRIVACY_URL"); u && *u) return u;
    return privacyPolicyUrl;
}

void SettingPopup::sound(bool v) {
    SoundManager::sound(v);
    soundOnShown = v;
}

void SettingPopup::vibrate(bool v) {
    VibrateHandler::isVibrate(v);
    vibrateOnShown = v;
}

void SettingPopup::OpenPopup() {
    Show();
    // Goes through the setter rather than just the shown field, so the audio source's mute is
    // brought in line with the stored switch as well.
    sound(SoundManager::sound());
    vibrate(VibrateHandler::isVibrate());
    notificationsOnShown = notificationsAllowed && notificationsAllowed();
    colourMarksOnShown = ColourMarksSetting::on();
    const bool inLevel = GameLinks::State() != GameState::Home;
    const bool rated = DataManager::data.highStarRate;
    homeButtonShown = inLevel;
    // One extra button, home or rate, makes the panel 543 high; both make it 718.2 and neither
    // 360.
    if (inLevel && rated) {
        rateButtonShown = false;
        bgAnchoredY = 91.0f;
        bgSize = {712.3f, 543.0f};
    } else if (inLevel) {
        bgAnchoredY = -2.0f;  // rate button left as it was
        bgSize = {712.3f, 718.2f};
    } else if (rated) {
        rateButtonShown = false;
        bgAnchoredY = 175.0f;
        bgSize = {712.3f, 360.0f};
    } else {
        rateButtonShown = true;
        bgAnchoredY = 91.0f;
        bgSize = {712.3f, 543.0f};
    }
}

void SettingPopup::SoundButton() { sound(!SoundManager::sound()); }
void SettingPopup::VibrateButton() { vibrate(!VibrateHandler::isVibrate()); }

void SettingPopup::NotificationButton() {
    const bool on = !(notificationsAllowed && notificationsAllowed());
    if (setNotificationsAllowed) setNotificationsAllowed(on);
    // Read back instead of assumed, so a request that did not take effect leaves the switch
    // showing the real state.
    notificationsOnShown = notificationsAllowed ? notificationsAllowed() : on;
}

void SettingPopup::ColourMarksButton() {
    ColourMarksSetting::on(!ColourMarksSetting::on());
    colourMarksOnShown = ColourMarksSetting::on();
}

void SettingPopup::RateButton() {
    ClosePopup();
    PopupManager::GetPopup(PopupType::Rate)->OpenPopup();
}

void SettingPopup::PrivacyPolicy() {
    ui::Application::OpenURL(PrivacyPolicyUrl());
    // Where ads wait for the player's consent, this entry is also where the
    // answer is changed: the consent form comes up again.
    if (sdk::Sdk::Ads().ConsentRequired()) sdk::ConsentForm::ShowPrivacyOptionsForm(nullptr);
}

void SettingPopup::HomeButton() {
    ClosePopup();
    // A board whose file was refused was never a level the player could play:
    // going home costs no heart, and a heart deposited for it comes back.
    if (GameLinks::LevelFileRefused() && GameLinks::State() != GameState::Home) {
        LifeSystem::ReturnDeposit();
        GameLinks::OpenHome();
        return;
    }
    const TopUI* bar = GameLinks::LevelBar();
    // With back_home on, the give-up popup comes up even in an untouched level; otherwise only
    // once time or moves were spent. Without a level bar the level counts as untouched.
    if (GameLinks::Config().back_home.on || (bar && bar->isLevelStart()))
        PopupManager::GetPopup(PopupType::GiveUp)->OpenPopup();
    else
        GameLinks::OpenHome();
}

void SettingPopup::CloseButton() {
    ClosePopup();
    if (GameLinks::State() != GameState::Home) {
        // TopUI::Setting left the state at Idle, so this is what lets the countdown tick again;
        // the win check follows once the level is back in play.
        GameLinks::State(GameState::Play);
        GameLinks::CheckWin();
    }
}

}  // namespace plexo
