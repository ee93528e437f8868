/*
 * Shows a task's goal and removes itself, all started from onNodeLoaded. That method takes the
 * input hold, fills either the middle node or the left and right pair from the game state, and
 * starts three timelines side by side: the moving banner, the dimming and the layer's own end.
 * They share no signal, so their lengths must agree with kSeconds.
 */
#include "Classes/TaskTipLayer.h"

#include "Classes/AudioCtrl.h"
#include "Classes/GameHallShared.h"
#include "Classes/GameState.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"

using gamehall::printed;

namespace {
constexpr float kDrop = 2000, kBounce = 50;
// Banner: 0.5 + 0.1 + 1 + 0.1 + 0.5 = 2.2 seconds. Dimming: 0.6 + 1 + 0.6 = 2.2. A change here
// needs kSeconds changed too, or the layer goes too early or holds the input too long.
constexpr float kDropSeconds = 0.5f, kBounceSeconds = 0.1f, kHold = 1;
constexpr float kDimSeconds = 0.6f;
constexpr int kDim = 150;
}  // namespace

bool TaskTipLayer::init() {
    return eng::Layer::init();
}

bool TaskTipLayer::assignMember(eng::Ref*, const std::string& name, eng::Node* node) {
    return members_.assign(name, node);
}

eng::Control::Handler TaskTipLayer::resolveSelector(eng::Ref*, const std::string&) {
    return {};
}

eng::Node* TaskTipLayer::member(const std::string& name) const {
    return members_.get(name);
}

// The value picks the picture, so 5 shows r_tishi5.png; the count is the same for both goals. A
// member that is missing or of another type is skipped, as the cast then gives null.
void TaskTipLayer::showGoal(const char* picture, const char* count, int value) const {
    if (auto* sprite = dynamic_cast<eng::Sprite*>(member(picture)))
        sprite->setTexture(printed("r_tishi%d.png", value));
    if (auto* label = dynamic_cast<eng::Label*>(member(count)))
        label->setString(printed("%d", GameState::getInstance()->taskGoalCount));
}

void TaskTipLayer::onNodeLoaded(eng::Node*) {
    GameState* state = GameState::getInstance();
    hold_ = InputHolds::getInstance()->take("task banner");
    // A second value of 0 marks a task with one goal.
    const bool twoGoals = state->taskGoalValue2 != 0;
    for (const char* side : {"NodeLeft", "NodeRight"})
        if (eng::Node* node = member(side)) node->setVisible(twoGoals);
    if (eng::Node* mid = member("NodeMid")) mid->setVisible(!twoGoals);
    if (twoGoals) {
        showGoal("Sp1", "Lb1", state->taskGoalValue1);
        showGoal("Sp2", "Lb2", state->taskGoalValue2);
    } else {
        showGoal("Sp0", "Lb0", state->taskGoalValue1);
    }

    if (eng::Node* tip = member("tipParent")) {
        // Lifted first, so the moves bring it back to its place in the scene. From y = 300 it goes
        // 2300, 300, 350, rests there, then 300 and 2300.
        tip->setPosition(tip->getPosition() + eng::Vec2(0, kDrop));
        tip->runAction(eng::Sequence::create(
            eng::MoveBy::create(kDropSeconds, {0, -kDrop}), eng::MoveBy::create(kBounceSeconds, {0, kBounce}),
            eng::DelayTime::create(kHold), eng::MoveBy::create(kBounceSeconds, {0, -kBounce}),
            eng::MoveBy::create(kDropSeconds, {0, kDrop})));
    }
    if (eng::Node* dim = member("Color")) {
        dim->setOpacity(0);
        dim->runAction(
            eng::Sequence::create(eng::FadeTo::create(kDimSeconds, kDim),
                                  eng::CallFunc::create([] { AudioCtrl::playEffect("starttask.mp3"); }),
                                  eng::DelayTime::create(kHold), eng::FadeOut::create(kDimSeconds)));
    }
    // Gone once it has left, so a restarted task shows a banner of its own.
    runAction(eng::Sequence::create(eng::DelayTime::create(kSeconds),
                                    eng::CallFunc::create([this] { hold_.release(); }),
                                    eng::RemoveSelf::create()));
}
