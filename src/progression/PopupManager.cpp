/*
 * Maps popup types to popups and keeps a list of the types on show. Scene popups are held as raw
 * pointers and not owned, while the plain ones made by GetPopup belong to fallbacks_. BasePopup, a
 * friend, can report showing, hiding and removal through the private methods.
 */
#include "progression/PopupManager.h"

#include <algorithm>
#include <cstdio>

namespace plexo {

void PopupManager::Start(const std::vector<PopupUnit>& popupUnits) {
    popupData = PopupData::Load();
    for (const PopupUnit& unit : popupUnits) Register(unit.popup, unit.type);
}

void PopupManager::Register(BasePopup* popup, PopupType type) {
    if (popup == nullptr) return;
    if (popupDicts.contains(type)) {
        std::fprintf(stderr, "PopupManager: popup type %s registered twice; keeping the first\n",
                     std::string(PopupTypeName(type)).c_str());
        return;
    }
    // Set only once the popup is accepted, so a rejected one keeps the type it had.
    popup->type = type;
    popupDicts[type] = popup;
}

BasePopup* PopupManager::GetPopup(PopupType type) {
    auto it = popupDicts.find(type);
    if (it != popupDicts.end()) return it->second;
    // A popup the scene does not carry yet: a plain one keeps the request visible.
    fallbacks_.push_back(std::make_unique<BasePopup>());
    BasePopup* popup = fallbacks_.back().get();
    popup->type = type;
    // Stored so the next request for this type returns the same popup. The unique_ptr keeps its
    // address fixed when fallbacks_ grows.
    popupDicts[type] = popup;
    return popup;
}

bool PopupManager::IsOpen(PopupType type) {
    return std::find(openPopups_.begin(), openPopups_.end(), type) != openPopups_.end();
}

void PopupManager::NotifyShown(BasePopup* popup) { openPopups_.push_back(popup->type); }

void PopupManager::NotifyHidden(BasePopup* popup) {
    auto it = std::find(openPopups_.begin(), openPopups_.end(), popup->type);
    if (it != openPopups_.end()) openPopups_.erase(it);
}

void PopupManager::Unregister(BasePopup* popup) {
    // Matches by pointer, not type, so removing a popup that was rejected as a duplicate leaves
    // the first one registered.
    std::erase_if(popupDicts, [popup](const auto& entry) { return entry.second == popup; });
}

void PopupManager::Reset() {
    // Hiding comes first, as the pointers are gone once the map is cleared.
    for (auto& [type, popup] : popupDicts)
        if (popup->IsOpen()) popup->Hide();
    popupDicts.clear();
    openPopups_.clear();
    popupData = PopupData::Default();
    // Unregistering from the destructors must not touch the map being cleared.
    auto fallbacks = std::move(fallbacks_);
    fallbacks_.clear();
    fallbacks.clear();
    popupDicts.clear();
}

}  // namespace plexo
