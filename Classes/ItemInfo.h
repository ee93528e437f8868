#pragma once
#include <string>

namespace eng {
class FiniteTimeAction;
}

// An item's number for the shop (the game state's shopItemKind) and among the sign-in rewards, which
// count the duck's boosts 1..3 before it. None names no item.
enum class ShopKind : int { None = 0, Arm = 4, Bomb = 5, Missile = 6 };

// One of the three items of the bar (1 the arm, 2 the bomb, 3 the missile): the piece it arms, its
// icon, its word in analytics and in the used-item list, its shop offer and its idle animation.
struct ItemInfo {
    static constexpr int kCount = 3;
    static constexpr int kMaxCount = 999;

    int slot;           // 1..3
    int kind;           // the piece kind it arms (103, 104, 105)
    ShopKind shopKind;  // the game state's shopItemKind for its offer
    const char* icon;   // the bar's icon, also what the idle animation returns to
    const char* word;   // "ARM", "TNT", "MISSILE"

    // Slot 1..3; any other slot gives the first item (callers test slots first).
    static const ItemInfo& ofSlot(int slot);
    // The item a piece kind or a shop kind stands for, or null.
    static const ItemInfo* ofKind(int kind);
    static const ItemInfo* ofShopKind(ShopKind shopKind);

    // The item's count in the game state.
    int& count() const;
    // A gain (or, negative, a use) of this item, stored at once: whatever the screen still has to
    // show of it, leaving the app now keeps it.
    void add(int amount) const;
    // The stored count into the game state, within 0..kMaxCount (a value outside is logged).
    void readCount() const;
    // One round of its idle animation (the missile's ends with a rest), built afresh.
    eng::FiniteTimeAction* idleAnimation() const;
};
