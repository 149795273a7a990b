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

void Rate::ResetStars() {
    starNumb = 0;
    okInteractable = false;
    starAlpha.fill(0.0f);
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
    okInteractable = true;
    for (size_t i = 0; i < starAlpha.size(); ++i) starAlpha[i] = static_cast<int32_t>(i) < numb ? 1.0f : 0.0f;
}

void Rate::OkButton() {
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
        auto action = std::move(onClose);
        onClose = nullptr;
        action();
    }
    if (GameLinks::State() == GameState::Idle) {
        GameLinks::State(GameState::Play);
        GameLinks::CheckWin();
    }
}

}  // namespace plexo
