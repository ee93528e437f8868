/*
 * Holds the fixed table of the three items and links each entry to its count, which lives in the
 * GameState singleton and is stored in the settings. The entries carry no count of their own, so
 * const methods can change it: readCount() brings the stored value in, add() changes it and writes
 * it back.
 */
#include "Classes/ItemInfo.h"

#include <algorithm>

#include "Classes/DiceShape.h"
#include "Classes/GameState.h"
#include "Classes/SettingsKeys.h"
#include "Classes/SpecialEfficiency.h"
#include "engine/actions/Actions.h"
#include "engine/platform/Log.h"

namespace {

// Entry n - 1 must describe slot n, because ofSlot() indexes the table by slot.
constexpr ItemInfo kItems[ItemInfo::kCount] = {
    {1, DiceShape::kArm, ShopKind::Arm, "r_daoju8.png", "ARM"},
    {2, DiceShape::kBomb, ShopKind::Bomb, "r_daoju9.png", "TNT"},
    {3, DiceShape::kMissile, ShopKind::Missile, "r_daoju10.png", "MISSILE"},
};
constexpr float kIdleUnit = 0.2f;
constexpr float kMissileRest = 6;

}  // namespace

const ItemInfo& ItemInfo::ofSlot(int slot) {
    return slot >= 1 && slot <= kCount ? kItems[slot - 1] : kItems[0];
}

const ItemInfo* ItemInfo::ofKind(int kind) {
    for (const ItemInfo& item : kItems)
        if (item.kind == kind) return &item;
    return nullptr;
}

const ItemInfo* ItemInfo::ofShopKind(ShopKind shopKind) {
    for (const ItemInfo& item : kItems)
        if (item.shopKind == shopKind) return &item;
    return nullptr;
}

// A live reference: assigning through it changes the game state but stores nothing, which add()
// does.
int& ItemInfo::count() const {
    return GameState::getInstance()->itemCounts[slot - 1];
}

void ItemInfo::add(int amount) const {
    // With 998 held, add(5) leaves 999; with 2 held, add(-3) leaves 0.
    count() = std::clamp(count() + amount, 0, kMaxCount);
    writeSetting(SettingsKeys::itemNum[slot - 1], count());
}

void ItemInfo::readCount() const {
    const IntSetting& key = SettingsKeys::itemNum[slot - 1];
    const int stored = readSetting(key);
    // A stored 1200 becomes 999 in the game state; the setting itself is rewritten only by add().
    count() = std::clamp(stored, 0, kMaxCount);
    if (count() != stored)
        LOG_WARN("items: %s = %d is outside 0..%d; %d kept", key.key, stored, kMaxCount, count());
}

eng::FiniteTimeAction* ItemInfo::idleAnimation() const {
    SpecialEfficiency* effects = SpecialEfficiency::instance();
    switch (slot) {
        case 1:
            return effects->baseFunc("shizi_z_", 40, kIdleUnit);
        case 2:
            return effects->tntFunc("tnt_z_", 28, kIdleUnit);
        // Slot 3, the only one left in the table.
        default:
            return eng::Sequence::create(effects->missileFunc("h_zhanshi_1", 47, kIdleUnit),
                                         eng::DelayTime::create(kMissileRest));
    }
}
