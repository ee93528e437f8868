#include "Classes/HallKeys.h"

#include <algorithm>

#include "Classes/AudioCtrl.h"
#include "Classes/DailyTaskLayer.h"
#include "Classes/DiceShape.h"
#include "Classes/DropItemsLayer.h"
#include "Classes/GameHallLayer.h"
#include "Classes/GameHallShared.h"
#include "Classes/GameState.h"
#include "Classes/HallDuck.h"
#include "Classes/HallStats.h"
#include "Classes/HallTouches.h"
#include "Classes/InterInstance.h"
#include "Classes/ItemInfo.h"
#include "Classes/KeyHelpLayer.h"
#include "Classes/KeyScreen.h"
#include "Classes/SaveNotice.h"
#include "Classes/Station.h"
#include "engine/core/Director.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/Application.h"
#include "engine/ui/Control.h"

using namespace gamehall;

namespace {

constexpr int kCentreStation = 22;
constexpr const char* kCursorNames[] = {"keyCursor", "keyCursorPartner"};
const eng::Color3B kRefusingLook{255, 90, 90};
constexpr uint8_t kRefusingOpacity = 170;
// Above every board die (55 - tag at most 55), so the refusing look shows on an occupied station too.
constexpr int kRefusingZ = 60;
constexpr int kKeyHelpZ = 20000;

// The last control in draw order under `node` that takes touches and is bound to `selector`.
eng::Control* controlFor(eng::Node* node, const std::string& selector) {
    eng::Control* found = nullptr;
    if (auto* control = dynamic_cast<eng::Control*>(node);
        control && control->canTakeTouches() && control->isBoundTo(selector))
        found = control;
    for (eng::Node* child : node->getChildren())
        if (eng::Control* inChild = controlFor(child, selector)) found = inChild;
    return found;
}

}  // namespace

struct HallKeys::Binding {
    const char* key;          // as eng::KeyPress::text() writes it
    void (HallKeys::*act)();  // or null, and
    const char* clickOn;      // the hall's button this key clicks
};

std::span<const HallKeys::Binding> HallKeys::bindings() {
    static const Binding kBindings[] = {
        // Items 1 to 3 are armed as with a click on their slot.
        {"1", nullptr, "ItemUse1"},
        {"2", nullptr, "ItemUse2"},
        {"3", nullptr, "ItemUse3"},
        {"Escape", &HallKeys::keyEscape, nullptr},
        {"Left", &HallKeys::keyLeft, nullptr},
        {"Right", &HallKeys::keyRight, nullptr},
        {"Up", &HallKeys::keyUp, nullptr},
        {"Down", &HallKeys::keyDown, nullptr},
        {"Return", &HallKeys::keyDrop, nullptr},
        {"Backspace", &HallKeys::keyHandBack, nullptr},
        {"Space", &HallKeys::keyTurn, nullptr},
        {"R", &HallKeys::keyTurn, nullptr},
        {"M", &HallKeys::keySound, nullptr},
        {"D", &HallKeys::keyDuck, nullptr},
        {"F1", &HallKeys::keyHelp, nullptr},
        {"?", &HallKeys::keyHelp, nullptr},
        {"S", &HallKeys::keyStats, nullptr},
    };
    return kBindings;
}

void HallKeys::onKeyPressed(const std::string& key) {
    // Any key closes the notice that progress cannot be saved, and does nothing else.
    if (auto* notice = dynamic_cast<SaveNotice*>(hall_.getChildByName(SaveNotice::kName))) {
        notice->close();
        return;
    }
    if (eng::Node* screen = topPopup()) {
        followKeyFocus(screen);
        if (auto* leaving = dynamic_cast<KeyScreen*>(screen); leaving && leaving->goingAway()) return;
        // The duck's picker chooses its gift by keys of its own.
        if (auto* picker = dynamic_cast<DropItemsLayer*>(screen); picker && picker->pressKey(key)) return;
        keyFocus_.pressKey(key);
        return;
    }
    for (const Binding& binding : bindings())
        if (key == binding.key) {
            if (binding.act)
                (this->*binding.act)();
            else
                KeyFocus::click(controlFor(&hall_, binding.clickOn));
            return;
        }
}

eng::Node* HallKeys::topPopup() const {
    // The house interstitial lies over the whole scene.
    if (eng::Scene* scene = eng::Director::getInstance()->getRunningScene())
        if (eng::Node* inter = scene->getChildByName(InterInstance::kInterName)) return inter;
    eng::Node* top = nullptr;
    const eng::Node* panel = hall_.member("setup");
    for (eng::Node* child : hall_.getChildren()) {
        if (!dynamic_cast<eng::Layer*>(child)) continue;
        auto* screen = dynamic_cast<KeyScreen*>(child);
        // A screen on its way out may already be hidden (the sign-in's reward in flight).
        const bool up = child->isVisible() || (screen && screen->goingAway());
        // The calendar stays on the board, slid away while shut.
        auto* calendar = dynamic_cast<DailyTaskLayer*>(child);
        if (!up || (calendar && !calendar->opened()) || (child != panel && hall_.isMember(child))) continue;
        if (!top || child->getLocalZOrder() >= top->getLocalZOrder()) top = child;
    }
    return top;
}

void HallKeys::start() {
    // Without drawing nobody sees the ring: the focus is brought up to date when asked.
    if (eng::RunConfig::getInstance().renderMode == eng::RunConfig::RenderMode::NoRender) return;
    hall_.schedule([this](float) { followKeyFocus(topPopup()); }, 0, "keyFocus");
}

// A screen on its way out has no focus: no key presses anything there any more.
void HallKeys::followKeyFocus(eng::Node* screen) {
    auto* leaving = dynamic_cast<KeyScreen*>(screen);
    keyFocus_.follow(leaving && leaving->goingAway() ? nullptr : screen);
}

const KeyFocus& HallKeys::keyFocus() {
    followKeyFocus(topPopup());
    return keyFocus_;
}

void HallKeys::keyEscape() {
    KeyFocus::click(controlFor(&hall_, "setbtn"));
}

void HallKeys::keyLeft() {
    moveKeyCursor(0, -1);
}
void HallKeys::keyRight() {
    moveKeyCursor(0, 1);
}
void HallKeys::keyUp() {
    moveKeyCursor(1, 0);
}
void HallKeys::keyDown() {
    moveKeyCursor(-1, 0);
}

// One station a press, stopping at the edges; shown from the first press on.
void HallKeys::moveKeyCursor(int rows, int columns) {
    if (GameState::inputLocked()) return;
    const int row = std::clamp(keyCursor_ / 10 + rows, 0, 4),
              column = std::clamp(keyCursor_ % 10 + columns, 0, 4);
    keyCursor_ = 10 * row + column;
    if (!keyCursorShown_) {
        keyCursorShown_ = true;
        // The prompt follows the piece (a turn, a new deal, a board that fills) on every frame.
        hall_.schedule([this](float) { showKeyCursor(); }, 0, "keyCursor");
    }
    showKeyCursor();
}

void HallKeys::showKeyCursor() {
    DiceShape* piece = hall_.getPiece();
    const Station* first = hall_.getStationByTag(keyCursor_);
    const bool shown = keyCursorShown_ && piece && piece->getTopDice() && first && !GameState::inputLocked();
    const Station* partner = nullptr;
    bool fits = shown && !GameState::getInstance()->boardDice.isTaken(first->getTag());
    if (shown && piece->isPair()) {
        partner = hall_.getStationByTag(keyCursor_ + GameHallLayer::convertType(piece->getNowRotiType()));
        fits = fits && partner && !GameState::getInstance()->boardDice.isTaken(partner->getTag());
    }
    // Redrawn only when what it shows changes.
    const int look = shown ? keyCursor_ * 1000 + (partner ? partner->getTag() + 1 : 0) * 10 + fits : -1;
    if (look == keyCursorLook_) return;
    keyCursorLook_ = look;
    for (const char* name : kCursorNames) hall_.removeChildByName(name);
    if (!shown) return;
    const Station* stations[] = {first, partner};
    for (int i = 0; i < 2; ++i) {
        if (!stations[i]) continue;
        eng::Sprite* prompt = eng::Sprite::create("tishi.png");
        prompt->setPosition(stations[i]->getPosition() - eng::Vec2(0, 3));
        if (!fits) {
            prompt->setColor(kRefusingLook);
            prompt->setOpacity(kRefusingOpacity);
        }
        hall_.addChild(prompt, fits ? kPromptZ : kRefusingZ, kCursorNames[i]);
    }
}

// As if the piece were dragged with its first die over the cursor's station and let go there.
void HallKeys::keyDrop() {
    DiceShape* piece = hall_.getPiece();
    // Item pieces and gifts never settle (they have no second die to wait for).
    if (GameState::inputLocked() || !piece ||
        (!piece->isSettled() && !DiceShape::isItemKind(piece->getShapeType())))
        return;
    const eng::Node* top = piece->getTopDice();
    const Station* station = hall_.getStationByTag(keyCursor_);
    if (!top || !station) return;
    eng::RefPtr<DiceShape> keep(piece);
    const eng::Vec2 offset = worldOf(station) - worldOf(top);
    piece->setPosition(piece->getPosition() + offset);
    hall_.touches().letGo(piece);
}

// Backspace: the armed item goes back to the bar, as a drop on the open bar would give it.
void HallKeys::keyHandBack() {
    DiceShape* piece = hall_.getPiece();
    if (GameState::inputLocked() || !piece || !ItemInfo::ofKind(piece->getShapeType())) return;
    hall_.giveBackItem(piece);
}

// A tap on the piece.
void HallKeys::keyTurn() {
    DiceShape* piece = hall_.getPiece();
    if (GameState::inputLocked() || !piece) return;
    piece->roTaMove();
}

void HallKeys::keyDuck() {
    hall_.duck().tapDuck();
}

void HallKeys::keySound() {
    if (GameState::inputLocked()) return;
    AudioCtrl::toggleSoundSwitch();
}

void HallKeys::keyStats() {
    if (!GameState::inputLocked()) hall_.stats().show();
}

void HallKeys::keyHelp() {
    if (GameState::inputLocked()) return;
    if (KeyHelpLayer* help = KeyHelpLayer::open()) hall_.addChild(help, kKeyHelpZ);
}
