#pragma once
// One booster button of the level's booster bar: shows a lock, or the count
// ("+" when none is owned). Which booster it is comes from itemType; the
// subclasses only name the scene's four buttons.
#include <cstdint>
#include <string>

#include "platform/engine/Behaviour.h"
#include "progression/Event.h"
#include "progression/ItemType.h"

namespace plexo {

class ItemBase : public engine::Behaviour {
public:
    explicit ItemBase(ItemType type = ItemType::Scissors) : itemType(type) {}
    ~ItemBase() override;

    static inline Event<ItemType> onUseItem;

    ItemType itemType;

    // Once, when the bar starts (the item data must be loaded): follows the
    // booster controller's claim and use events, then reads the record. The
    // record is read again at every level set-up, because Freeze and Moves
    // share one slot and the other button may have changed it.
    void Start() override;
    void ConfigItem();

    bool isLocked() const { return locked; }
    void isLocked(bool value);
    int32_t Numb() const { return numb; }
    void Numb(int32_t value);

    void OnClaimItem(ItemType type, int32_t amount);
    void OnFinishUseItem(ItemType type);
    // The button.
    void OnClick();
    virtual void UseItem();

    // State.
    bool locked = false;
    int32_t numb = 0;
    // What the button shows.
    bool lockObjectShown = false;
    bool numbObjectShown = false;  // the count badge and its label
    std::string numbText;
    std::string bgSprite;
    std::string iconSprite;
    bool levelUnlockShown = false;
    bool interactable = true;  // the canvas group's hit-testing

    static void Reset() { onUseItem.Clear(); }

private:
    uint64_t claimSub_ = 0;
    uint64_t finishSub_ = 0;
    uint64_t setupSub_ = 0;
    uint64_t loadSub_ = 0;
};

class SiccorsItem : public ItemBase {
public:
    SiccorsItem() : ItemBase(ItemType::Scissors) {}
};
class FreezeItem : public ItemBase {
public:
    FreezeItem() : ItemBase(ItemType::Freeze) {}
};
class ShuffleItem : public ItemBase {
public:
    ShuffleItem() : ItemBase(ItemType::Shuffle) {}
};
class MovesItem : public ItemBase {
public:
    MovesItem() : ItemBase(ItemType::Moves) {}
};

}  // namespace plexo
