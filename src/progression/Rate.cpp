/*
 * Collects a star rating and, on closing, runs an optional follow-up action and resumes play if
 * the state is Idle. StarButton records the choice; OkButton acts on it and then goes through
 * ClosePopup. Opening either way clears the last choice.
 */
#include "progression/Rate.h"

#include <cstdlib>

#include "platform/ui/Application.h"
#include "progression/DataManager.h"
#include "progression/GameLinks.h"

namespace plexo {

std::string Rate::StoreUrl() {
    const char* id = std::getenv("PLEXO_APP_ID");
    return "market://details?id=" + std::string(id && *id ? id : packageIdentifier);
}

namespace {
constexpr ui::Color kWhite{1, 1, 1, 1};
constexpr ui::Color kClear{1, 1, 1, 0};
}  // namespace

void Rate::ResetStars() {
    starNumb = 0;
    okColor = disableColor;
    okInteractable = false;
    stars.fill(kClear);
}

void Rate::OpenPopup() {
    Show();
    ResetStars();
}

void Rate::OpenWithAction(std::function<void()> nextAction, GameState nextState) {
    GameLinks::State(nextState);
    Show();
    ResetStars();
    onClose = std::move(nextAction);
}

void Rate::StarButton(int32_t numb) {
    starNumb = numb;
    okColor = kWhite;
    okInteractable = true;
    for (size_t i = 0; i < stars.size(); ++i) stars[i] = static_cast<int32_t>(i) < numb ? kWhite : kClear;
}

void Rate::OkButton() {
    // With 4 or 5 stars the store opens and highStarRate is set; with 1 to 3 it is set only while
    // rating_config is off.
    if (starNumb > 3) {
        ui::Application::OpenURL(StoreUrl());
        DataManager::data.highStarRate = true;
    } else if (!GameLinks::Config().rating_config.on) {
        DataManager::data.highStarRate = true;
    }
    ClosePopup();
}

void Rate::ClosePopup() {
    BasePopup::ClosePopup();
    if (onClose) {
        // onClose is emptied before the call, so the action can set a new one without it being
        // lost or this one running twice.
        auto action = std::move(onClose);
        onClose = nullptr;
        action();
    }
    // Read after the action, which may have changed the state.
    if (GameLinks::State() == GameState::Idle) {
        GameLinks::State(GameState::Play);
        GameLinks::CheckWin();
    }
}

}  // namespace plexo
