/*
 * Runs the two ways out of a lost task. resolveSelector binds each button to pressed with its own
 * glow, picture and event name; pressed passes the touch to the shared button effect, whose
 * callback sends the event and removes the screen. The done flag is shared by both buttons, so one
 * of them at most takes effect.
 */
#include "Classes/TaskLoseLayer.h"

#include "Classes/AudioCtrl.h"
#include "Classes/GameState.h"
#include "Classes/SpecialEfficiency.h"
#include "Classes/UserBehaviorReport.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"

bool TaskLoseLayer::init() {
    return eng::Layer::init();
}

bool TaskLoseLayer::assignMember(eng::Ref*, const std::string& name, eng::Node* node) {
    return members_.assign(name, node);
}

eng::Control::Handler TaskLoseLayer::resolveSelector(eng::Ref*, const std::string& name) {
    if (name == "Restart")
        return
            [this](eng::Ref*, eng::Control::EventType e) { pressed(e, "rstTop", "rstDown", "taskRefresh"); };
    if (name == "Back")
        return [this](eng::Ref*, eng::Control::EventType e) { pressed(e, "bkTop", "bkDown", "taskClose"); };
    // An empty handler for names this screen does not know.
    return {};
}

void TaskLoseLayer::onNodeLoaded(eng::Node*) {
    AudioCtrl::playEffect("tasklose.mp3");
}

void TaskLoseLayer::pressed(eng::Control::EventType touch, const char* glow, const char* button,
                            const char* event) {
    if (done) return;
    eng::RefPtr<TaskLoseLayer> self(this);
    // A string rather than the pointer, so the comparison below is by text.
    const std::string name = event;
    SpecialEfficiency::instance()->BtnEffect(touch, members_.get(glow), members_.get(button), [self, name] {
        // Tested again because both buttons may have been touched before either callback ran; the
        // second one then does nothing.
        if (self->done) return;
        self->done = true;
        SpecialEfficiency* effects = SpecialEfficiency::instance();
        effects->removeBlurer();
        eng::Director::getInstance()->getEventDispatcher().dispatchCustomEvent(name);
        const GameState* state = GameState::getInstance();
        if (name == "taskRefresh") {
            UserBehaviorReport::getInstance()->FirebaseLogS("task" + std::to_string(state->taskNumber) +
                                                            "_restart");
        } else if (state->boardNode) {
            // The delay runs on the board, as this layer is removed right after. Without a board
            // the dissolve is skipped.
            state->boardNode->runAction(eng::Sequence::create(
                eng::DelayTime::create(kDissolveAfterBack),
                eng::CallFunc::create([] { SpecialEfficiency::instance()->nodegridAnimation(); })));
        }
        // Comes last; `self` keeps the layer alive until the callback is done with it.
        self->removeFromParent();
    });
}
