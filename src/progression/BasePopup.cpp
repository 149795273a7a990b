/*
 * Switches the popup's node on or off and tells PopupManager; the open flag makes a repeated Show
 * or Hide do nothing.
 */
#include "progression/BasePopup.h"

#include "progression/PopupManager.h"

namespace plexo {

BasePopup::~BasePopup() {
    // A popup destroyed while open is reported hidden first, while it is still registered.
    if (open_) PopupManager::NotifyHidden(this);
    PopupManager::Unregister(this);
}

void BasePopup::OpenPopup() { Show(); }

void BasePopup::ClosePopup() { Hide(); }

void BasePopup::OpenWithAction(std::function<void()>, GameState) { Show(); }

void BasePopup::Show() {
    if (open_) return;
    open_ = true;
    if (node()) node()->SetActive(true);
    PopupManager::NotifyShown(this);
}

void BasePopup::Hide() {
    if (!open_) return;
    open_ = false;
    if (node()) node()->SetActive(false);
    PopupManager::NotifyHidden(this);
}

}  // namespace plexo
