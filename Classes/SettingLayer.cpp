/*
 * Binds the nodes and buttons of a scene-file panel to settings and to a game restart. A press
 * goes through the shared button feedback, which runs the button's action shortly after the
 * release. The closing flag gates the presses: close and restart set it, and initUI clears it when
 * the panel is dressed again. The input hold taken in open ends on either way out, and the rest of
 * the game is told through named custom events.
 */
#include "Classes/SettingLayer.h"

#include "Classes/AdUtil.h"
#include "Classes/AudioCtrl.h"
#include "Classes/GameState.h"
#include "Classes/RestartAskLayer.h"
#include "Classes/SettingsKeys.h"
#include "Classes/SpecialEfficiency.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"

namespace {

void dispatch(const char* name) {
    eng::Director::getInstance()->getEventDispatcher().dispatchCustomEvent(name);
}

}  // namespace

bool SettingLayer::init() {
    return eng::Layer::init();
}

bool SettingLayer::assignMember(eng::Ref*, const std::string& name, eng::Node* node) {
    return members_.assign(name, node);
}

eng::Node* SettingLayer::member(const std::string& name) const {
    return members_.get(name);
}

eng::Control::Handler SettingLayer::resolveSelector(eng::Ref*, const std::string& name) {
    using Handle = void (SettingLayer::*)(eng::Ref*, eng::Control::EventType);
    Handle handle = name == "volume"        ? &SettingLayer::btnVo
                    : name == "refresh"     ? &SettingLayer::btnRestart
                    : name == "close"       ? &SettingLayer::closeSetUp
                    : name == "stats"       ? &SettingLayer::btnStats
                    : name == "colourBlind" ? &SettingLayer::btnColourBlind
                                            : nullptr;
    if (!handle) return {};
    // The handler holds a bare pointer to the layer, so it must not be called once the layer is
    // gone.
    return [this, handle](eng::Ref* s, eng::Control::EventType e) { (this->*handle)(s, e); };
}

void SettingLayer::onNodeLoaded(eng::Node*) {
    initUI();
}

void SettingLayer::initUI() {
    closing = false;
    if (eng::Node* mark = member("yinxiao")) mark->setOpacity(readSetting(SettingsKeys::effect) ? 255 : 0);
    if (eng::Node* tick = member("colourBlindTick"))
        tick->setOpacity(readSetting(SettingsKeys::colourBlindDice) ? 255 : 0);
}

// After a close the buttons stay dead until initUI clears the closing flag, so it has to run
// before the panel is used again.
void SettingLayer::open() {
    initUI();
    hold_ = InputHolds::getInstance()->take("settings panel");
}

void SettingLayer::btnVo(eng::Ref*, eng::Control::EventType event) {
    if (closing) return;
    // The press feedback plays the click first, so it is heard only while sound was on.
    SpecialEfficiency::instance()->BtnEffect(event, member("vTop"), member("vDown"),
                                             [this] { toggleSound(); });
}

void SettingLayer::btnRestart(eng::Ref*, eng::Control::EventType event) {
    if (closing) return;
    // A game is not thrown away at one click: the question comes first.
    SpecialEfficiency::instance()->BtnEffect(event, member("rTop"), member("rDown"), [this] {
        // Tested a second time because BtnEffect runs this 0.06 s after the release, and another
        // button may have closed the panel by then.
        if (closing) return;
        // The reference keeps the layer alive for as long as the question holds the callback.
        eng::RefPtr<SettingLayer> self(this);
        RestartAskLayer::open([self] { self->restart(); });
    });
}

void SettingLayer::closeSetUp(eng::Ref*, eng::Control::EventType event) {
    if (closing) return;
    SpecialEfficiency::instance()->BtnEffect(event, member("cTop"), member("cDown"), [this] { close(); });
}

void SettingLayer::btnStats(eng::Ref*, eng::Control::EventType event) {
    if (closing) return;
    SpecialEfficiency::instance()->BtnEffect(event, member("sTop"), member("sDown"),
                                             [] { dispatch("showStats"); });
}

void SettingLayer::btnColourBlind(eng::Ref*, eng::Control::EventType event) {
    if (closing) return;
    // This button has no glow; BtnEffect skips a null node.
    SpecialEfficiency::instance()->BtnEffect(event, nullptr, member("bDown"),
                                             [this] { toggleColourBlind(); });
}

void SettingLayer::toggleColourBlind() {
    if (closing) return;
    // The new value is stored before "diceLook" goes out, because SpecialEfficiency::diePicture
    // reads the setting on each call and a listener asking earlier would get the old picture.
    const bool on = !readSetting(SettingsKeys::colourBlindDice);
    writeSetting(SettingsKeys::colourBlindDice, on);
    if (eng::Node* tick = member("colourBlindTick")) tick->setOpacity(on ? 255 : 0);
    dispatch("diceLook");
}

void SettingLayer::toggleSound() {
    if (closing) return;
    const bool soundOn = AudioCtrl::toggleSoundSwitch();
    // The mark stands for sound off, so it is hidden when the switch comes back on.
    if (eng::Node* mark = member("yinxiao")) mark->setOpacity(soundOn ? 0 : 255);
}

void SettingLayer::close() {
    if (closing) return;
    // Set before the event goes out, so that goingAway() already holds for listeners and a second
    // click stops at the guard above.
    closing = true;
    hold_.release();
    dispatch("closeSetup");
    SpecialEfficiency::instance()->removeBlurer();
}

void SettingLayer::restart() {
    if (closing) return;
    closing = true;
    GameState* state = GameState::getInstance();
    // A game given up counts toward the best score as one that ended.
    if (state->score > readSetting(SettingsKeys::BestScore))
        writeSetting(SettingsKeys::BestScore, state->score);
    showInter();
    hold_.release();
    SpecialEfficiency::instance()->removeBlurer();
    dispatch("closeSetup");
    state->rescueUsed = false;

    auto sendDiceAway = [] { dispatch("alldiceRemove"); };
    auto start = [] { GameState::getInstance()->restartGame(true); };
    // With an empty board there is nothing to wait for, so the event and the new game follow at
    // once.
    if (state->boardDice.empty()) {
        sendDiceAway();
        start();
        return;
    }
    // The dice fly off the board first; nothing may be touched meanwhile.
    auto hold = InputHolds::getInstance()->takeShared("restart");
    // With dice, they are sent away after 1 s and the new game starts after 2 s. The hold is
    // shared because the callback's captures must be copyable.
    runAction(
        eng::Sequence::create(eng::DelayTime::create(kDiceAwaySeconds), eng::CallFunc::create(sendDiceAway),
                              eng::DelayTime::create(kDiceAwaySeconds), eng::CallFunc::create([hold, start] {
                                  // Let go before the new game starts, so that it does not begin
                                  // under this restart's hold.
                                  hold->release();
                                  start();
                              })));
}
