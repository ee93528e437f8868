#include "Classes/HallCoins.h"

#include <algorithm>
#include <string>

#include "Classes/GameHallLayer.h"
#include "Classes/GameHallShared.h"
#include "Classes/GameState.h"
#include "Classes/LoadlytInstance.h"
#include "Classes/NumberScroller.h"
#include "Classes/SpecialEfficiency.h"
#include "engine/platform/Log.h"

using namespace gamehall;

namespace {
constexpr int kCoinDigits = 5;
constexpr float kCoinRedrawDelay = 0.2f;
constexpr float kCoinCreditDelay = 1.2f;  // the flight's length: the count moves as the coins arrive
constexpr int kCoinOfferZ = 20000;
}  // namespace

void HallCoins::init() {
    eng::Node* parent = hall_.member("coinNumParent");
    if (!parent) {
        LOG_WARN("hall: the scene file has no member \"coinNumParent\"; no coin counter");
        return;
    }
    digits_.clear();
    const eng::Size size = parent->getContentSize();
    const eng::Vec2 at(size.width / 2 - 25, size.height / 2 - 21);
    for (int k = 0; k < kCoinDigits; ++k) {
        NumberScroller* digit = NumberScroller::create(1, 22, 34, 0, eng::Color3B::white());
        if (!digit) {
            LOG_WARN("hall: cannot build the coin counter");
            digits_.clear();
            return;
        }
        digit->setScale(1.1f);
        digit->setNumber(0);
        digit->setTime(0.3f);
        digit->setPosition(at);
        digits_.push_back(digit);
    }
    // Highest weight first, so child i of coinNumParent is the digit of weight 10^(4 - i).
    for (int k = kCoinDigits - 1; k >= 0; --k) parent->addChild(digits_[k]);
}

void HallCoins::refresh() {
    later(kCoinRedrawDelay, [this] { showCount(); });
}

void HallCoins::showCount() {
    if (digits_.size() != kCoinDigits) return;
    // Coins still flying are owned already but reach the counter when they land.
    const int n = std::max(GameState::getInstance()->coinNum - flying_, 0);
    for (int k = 0, weight = 1; k < kCoinDigits; ++k, weight *= 10) digits_[k]->setNumber(n / weight % 10);
    // Leading zeros are hidden and the shown digits stay centred: 11.5 points left per extra digit.
    const int length = static_cast<int>(std::to_string(n).size());
    for (int i = 0; i < kCoinDigits; ++i) {
        NumberScroller* digit = digits_[kCoinDigits - 1 - i];
        const bool shown = i >= kCoinDigits - length;
        digit->setVisible(shown);
        if (shown) digit->setPositionX(static_cast<float>(-101 + 21 * i + (23 * length - 23) / 2));
    }
}

void HallCoins::addCoinAction(const eng::Vec2& from, int amount) {
    flying_ += amount;
    GameState::getInstance()->earnCoins(amount);
    flyCredited(from, amount);
}

void HallCoins::creditToShowLater(int amount) {
    flying_ += amount;
    GameState::getInstance()->setCoinNum(amount);
}

void HallCoins::flyCredited(const eng::Vec2& from, int amount) {
    if (eng::Node* target = hall_.member("coinPos"))
        SpecialEfficiency::instance()->flyCoinAction(from, hall_.convertToNodeSpace(worldOf(target)));
    later(kCoinCreditDelay, [this, amount] { showCredited(amount); });
}

void HallCoins::showCredited(int amount) {
    flying_ -= amount;
    refresh();
}

void HallCoins::later(float seconds, std::function<void()> call) {
    // A key of its own per call, so a later call never replaces one still waiting.
    hall_.scheduleOnce([call = std::move(call)](float) { call(); }, seconds,
                       "coin" + std::to_string(++calls_));
}

void HallCoins::buyButton(eng::Ref*, eng::Control::EventType event) {
    if (GameState::inputLocked()) return;
    SpecialEfficiency::instance()->BtnEffect(
        event, hall_.member("plusTop"), hall_.member("plusDown"), [this] {
            // Held since the press (the pause button's panel, a drag, a blast): no offer over it.
            if (GameState::inputLocked() || hall_.getChildByName("RewardCoinLayer")) return;
            eng::Node* offer = LoadlytInstance::getInstance()->load("RewardCoinLayer", nullptr);
            if (!offer) {
                LOG_WARN("hall: the coin offer's scene file RewardCoinLayer could not be read");
                return;
            }
            offer->setName("RewardCoinLayer");
            offer->setPosition(0, 0);
            hall_.addChild(offer, kCoinOfferZ);
            SpecialEfficiency::instance()->addSpriteBlurer(kCoinOfferZ - 1);
        });
}
