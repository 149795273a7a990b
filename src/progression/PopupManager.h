#pragma once
// Registry of the scene's popups by type, and the record of which are open.
#include <map>
#include <memory>
#include <vector>

#include "progression/BasePopup.h"
#include "progression/PopupType.h"
#include "progression/PopupStateChange.h"

namespace plexo {

struct PopupUnit {
    BasePopup* popup = nullptr;
    PopupType type = PopupType::Win;
};

class PopupManager {
public:
    static inline std::map<PopupType, BasePopup*> popupDicts;
    static inline PopupData popupData = PopupData::Default();
    static const PopupDataUnit* GetPopupData(int32_t state) { return popupData.GetPopupData(state); }

    // Registers the scene's popups in order; each type once (a second
    // registration of a type is ignored and logged).
    static void Start(const std::vector<PopupUnit>& popupUnits);
    static void Register(BasePopup* popup, PopupType type);

    // The registered popup. A type the scene has no popup for gets a plain
    // popup that only shows and hides, so an open request is never lost.
    static BasePopup* GetPopup(PopupType type);

    // Open popups, oldest first.
    static const std::vector<PopupType>& OpenPopups() { return openPopups_; }
    static bool IsOpen(PopupType type);

    static void Reset();

private:
    friend class BasePopup;
    static void NotifyShown(BasePopup* popup);
    static void NotifyHidden(BasePopup* popup);
    static void Unregister(BasePopup* popup);

    static inline std::vector<PopupType> openPopups_;
    static inline std::vector<std::unique_ptr<BasePopup>> fallbacks_;
};

}  // namespace plexo
