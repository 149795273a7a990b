#pragma once
// Base of every dialog. A popup is shown and hidden as a whole; the popup
// manager keeps the list of open popups in the order they opened.
#include <functional>

#include "game/GameState.h"
#include "platform/engine/Behaviour.h"
#include "progression/PopupType.h"

namespace plexo {

// A popup is a behaviour on the popup's own node: showing it shows the node.
// The scene builds popup nodes hidden.
class BasePopup : public engine::Behaviour {
public:
    PopupType type = PopupType::Win;  // assigned when the manager registers it

    ~BasePopup() override;

    // base: show the popup
    virtual void OpenPopup();
    // base: hide the popup
    virtual void ClosePopup();
    // base: show the popup; the scene-change and rate popups use the arguments
    virtual void OpenWithAction(std::function<void()> nextAction, GameState nextState);

    bool IsOpen() const { return open_; }

protected:
    void Show();
    void Hide();

private:
    friend class PopupManager;
    bool open_ = false;
};

}  // namespace plexo
