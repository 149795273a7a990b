#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace plexo {

// Popup kinds. 4 and 11-13 are reserved values that no popup uses.
enum class PopupType : int32_t {
    Win = 0,
    TimeOut = 1,
    Retry = 2,
    Settings = 3,
    Rate = 5,
    GiveUp = 6,
    NoHeartLeft = 7,
    PurchaseItem = 8,
    UnlockItem = 9,
    MainMenu = 10,
    ChangeScene = 14,
    // The level picker has no type of its own in the registry; this value
    // only names it in the list of open popups.
    SelectLevel = 100,
    // The notification question; like the level picker, outside the registry.
    NotificationPermission = 101,
};

constexpr std::string_view PopupTypeName(PopupType t) {
    switch (t) {
        case PopupType::Win: return "Win";
        case PopupType::TimeOut: return "TimeOut";
        case PopupType::Retry: return "Retry";
        case PopupType::Settings: return "Settings";
        case PopupType::Rate: return "Rate";
        case PopupType::GiveUp: return "GiveUp";
        case PopupType::NoHeartLeft: return "NoHeartLeft";
        case PopupType::PurchaseItem: return "PurchaseItem";
        case PopupType::UnlockItem: return "UnlockItem";
        case PopupType::MainMenu: return "MainMenu";
        case PopupType::ChangeScene: return "ChangeScene";
        case PopupType::SelectLevel: return "SelectLevel";
        case PopupType::NotificationPermission: return "NotificationPermission";
    }
    return "";
}

constexpr std::optional<PopupType> PopupTypeFromName(std::string_view name) {
    for (PopupType t : {PopupType::Win, PopupType::TimeOut, PopupType::Retry, PopupType::Settings, PopupType::Rate,
                        PopupType::GiveUp, PopupType::NoHeartLeft, PopupType::PurchaseItem, PopupType::UnlockItem,
                        PopupType::MainMenu, PopupType::ChangeScene, PopupType::SelectLevel,
                        PopupType::NotificationPermission}) {
        if (PopupTypeName(t) == name) return t;
    }
    return std::nullopt;
}

}  // namespace plexo
