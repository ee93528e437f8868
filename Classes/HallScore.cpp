/*
 * Shows the score, feeds the duck's meter and sends the fragments of a merge to the jar. initScore
 * comes first: it fills digits_, and without all four columns no digits are drawn. A merge enters
 * at moveDiceToTrash, which passes the points gained to scoreChangeFunc and starts the flights;
 * the last fragment's arrival has manFunc pick the jar's picture from the total score. shockNodes
 * stands apart and only moves the hall.
 */
#include "Classes/HallScore.h"

#include <algorithm>
#include <memory>

#include "Classes/AudioCtrl.h"
#include "Classes/GameHallLayer.h"
#include "Classes/GameHallShared.h"
#include "Classes/GameState.h"
#include "Classes/HallDuck.h"
#include "Classes/HallTasks.h"
#include "Classes/NumberScroller.h"
#include "Classes/SettingsKeys.h"
#include "Classes/SpecialEfficiency.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"

using namespace gamehall;

namespace {
// Score digit members, units first, and where a column rests relative to its member.
constexpr const char* kScoreMembers[] = {"ge", "shi", "bai", "qian"};
const eng::Vec2 kScoreDigitOffset(-12, -21);
constexpr int kScoreDigitWidth = 22, kScoreDigitHeight = 34;
constexpr float kScoreDigitScale = 1.1f;
constexpr float kScoreRedrawDelay = 0.2f;
constexpr int kScoreCap = 9999;  // from here on the digits show 9999 on fire
constexpr int kFireZ = 2;
const eng::Vec2 kFireOffset(20, -5);  // from the hundreds digit
constexpr float kFireScale = 0.5f;
constexpr float kFireRestart = 0.4f;
constexpr float kBobHeight = 20;
// Each column's bob: seconds of one move up or down, and of the pause after it (units first).
constexpr float kBobMove[] = {0.3f, 0.25f, 0.32f, 0.21f};
constexpr float kBobPause[] = {0.05f, 0.03f, 0.04f, 0.06f};

// Debris: where a fragment's curve bends (second control point) and ends, from the jar.
struct DebrisPath {
    eng::Vec2 control, end;
};
const DebrisPath kDebrisPaths[] = {
    {{100, -100}, {20, -20}},   {{-100, -100}, {-20, -20}}, {{100, -150}, {10, -10}},
    {{-100, -150}, {-10, -10}}, {{100, -120}, {20, -20}},   {{-100, -120}, {20, -20}},
};
constexpr float kDebrisStagger = 0.2f;      // between fragments
constexpr float kDebrisDropStagger = 0.3f;  // between the fragments' drop animations
constexpr float kDebrisFlightStart = 0.1f, kDebrisDropStart = 0.4f, kDebrisShrinkStart = 0.4f;
constexpr float kDebrisBehindStart = 0.5f;  // it goes behind the jar, drifts and fades
constexpr float kDebrisFlightMin = 0.4f, kDebrisFlightMax = 1.0f;
constexpr float kDebrisShrinkSeconds = 0.5f, kDebrisShrinkScale = 0.5f;
constexpr float kDebrisDriftSeconds = 0.2f, kDebrisFadeSeconds = 0.3f;
constexpr float kDebrisShadowFade = 0.2f;
constexpr float kDebrisSoundDelay = 0.2f;
const eng::Vec2 kDebrisShadowOffset(-30, -50);  // from the middle of the fragment's bottom edge
constexpr int kDebrisShadowZ = 2;

// Outside the figures 1 to 5 that manFunc stores as the jar's tag, so the tag alone tells an empty
// jar from a filled one.
constexpr int kJarEmptyTag = -999;
constexpr int kJarStartScore = 100;  // up to this the jar is empty in normal play
constexpr int kJarStep = 50, kJarFigures = 6;

// The board's jolt: each point held 0.07 s, smaller each time, back to rest at the end.
const eng::Vec2 kShakePath[] = {{0, 30}, {30, 0}, {0, 24}, {24, 0}, {0, 16}, {16, 0},
                                {0, 8},  {8, 0},  {0, 2},  {2, 0},  {0, 0}};
constexpr float kShakeStep = 0.07f;
constexpr int kShakeActionTag = 0x5ac;  // a new jolt replaces one still running
}  // namespace

void HallScore::initScore() {
    digits_.clear();
    if (auto* best = dynamic_cast<eng::Label*>(hall_.member("bestScore")))
        best->setString(printed("%d", readSetting(SettingsKeys::BestScore)));
    // Every place is checked before a column is made, so digits_ ends up either empty or complete
    // and showScoreDigits need only test its size.
    for (const char* name : kScoreMembers)
        if (!hall_.member(name) || !hall_.member(name)->getParent()) {
            LOG_WARN("hall: the scene file has no score digit member \"%s\"; the score is not shown", name);
            return;
        }
    for (const char* name : kScoreMembers) {
        eng::Node* place = hall_.member(name);
        NumberScroller* digit =
            NumberScroller::create(1, kScoreDigitWidth, kScoreDigitHeight, 0, eng::Color3B(255, 255, 255));
        digit->setScale(kScoreDigitScale);
        digit->setNumber(0);
        digit->setPosition(place->getPosition() + kScoreDigitOffset);
        place->getParent()->addChild(digit);
        digits_.push_back(digit);
    }
}

void HallScore::scoreChangeFunc(int delta) {
    GameState* state = GameState::getInstance();
    addScore();
    if (state->gameModel == GAME_MODEL::Normal) {
        // Integer division counts whole thirds of the points and drops the rest: 8 points add 2,
        // and 2 points add nothing. The remainder is not carried to the next call.
        state->duckPercent = std::trunc(state->duckPercent + static_cast<float>(delta / 3));
        hall_.duck().showPercent();
    }
    if (state->duckPercent >= kDuckFull) state->duckPercent = kDuckFull;
    if (state->duckPercent >= kDuckFull && !hall_.getChildByName("DuckAlive")) {
        hall_.duck().duckFullCall();
        hall_.duck().showDuckHelper();
    }
}

void HallScore::showRestoredCounters() {
    // A restored full meter brings the duck back (-2 adds nothing); otherwise only the display refreshes.
    scoreChangeFunc(GameState::getInstance()->duckPercent == 100 ? -2 : 0);
}

// The score is read when the delay ends, so redraws requested close together all show the newest
// total.
void HallScore::addScore() {
    // Task play shows its own counters; the mode is read when the redraw runs.
    hall_.runAction(
        eng::Sequence::create(eng::DelayTime::create(kScoreRedrawDelay), eng::CallFunc::create([this] {
                                  const GameState* state = GameState::getInstance();
                                  if (state->gameModel == GAME_MODEL::Normal) showScoreDigits(state->score);
                              })));
}

void HallScore::showScoreDigits(int score) {
    eng::Node* place = hall_.member(kScoreMembers[0]);
    eng::Node* top = place ? place->getParent() : nullptr;
    if (!top || digits_.size() != std::size(kScoreMembers)) return;
    if (score < kScoreCap) {
        top->removeChildByName("lighting");
        for (size_t i = 0; i < digits_.size(); ++i) {
            // A bob stopped midway would leave its column raised, so each column is also put back
            // at its resting place.
            digits_[i]->stopAllActions();
            digits_[i]->setPosition(hall_.member(kScoreMembers[i])->getPosition() + kScoreDigitOffset);
        }
        // Units first, with leading zeros: 57 sets 7, 5, 0, 0.
        int rest = score;
        for (NumberScroller* digit : digits_) {
            digit->setNumber(rest % 10);
            rest /= 10;
        }
        return;
    }
    for (NumberScroller* digit : digits_) digit->setNumber(9);
    // With the fire up, the bobs were started too. If the fire could not be created, each later
    // redraw gets past this line and tries again, which is why the loop below skips columns
    // already moving.
    if (top->getChildByName("lighting")) return;
    if (eng::ParticleSystem* fire = eng::ParticleSystem::create("fire.plist")) {
        fire->setScale(kFireScale);
        fire->setPosition(hall_.member("bai")->getPosition() + kFireOffset);
        top->addChild(fire, kFireZ, "lighting");
        fire->schedule([fire](float) { fire->resetSystem(); }, kFireRestart, "parlighting1");
    }
    for (size_t i = 0; i < digits_.size(); ++i) {
        NumberScroller* digit = digits_[i];
        if (digit->getNumberOfRunningActions() > 0) continue;  // already bobbing
        // The two moves cancel out, so a column is back at rest after each round. Rounds differ in
        // length, 0.7 s for the units and 0.56 s for the tens, so the columns drift out of step.
        digit->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::MoveBy::create(kBobMove[i], {0, kBobHeight}), eng::DelayTime::create(kBobPause[i]),
            eng::MoveBy::create(kBobMove[i], {0, -kBobHeight}), eng::DelayTime::create(kBobPause[i]))));
    }
}

// The score must already include the merge, since the gain is its difference from
// chain.scoreBefore. n is the number of fragments, and value picks their picture.
void HallScore::moveDiceToTrash(const MergeChain& chain, int n, int value) {
    GameState* state = GameState::getInstance();
    const eng::Vec2 point = chain.point;
    const int mergeZ = chain.z;
    scoreChangeFunc(state->score - chain.scoreBefore);
    eng::Node* jar = hall_.member("trash");
    if (eng::Node* halo = hall_.member("quan")) halo->setLocalZOrder(mergeZ);
    // The jar takes the merge's z; fragments start one above it and end one below. For a z of 100
    // that is 101, then 99.
    if (jar) jar->setLocalZOrder(mergeZ);
    hall_.runAction(
        eng::Sequence::create(eng::DelayTime::create(kDebrisSoundDelay),
                              eng::CallFunc::create([] { AudioCtrl::playEffect("music/jindong.mp3"); })));
    if (!jar) return;  // warned at set-up: no jar to fly into
    const eng::Vec2 jarAt = hall_.convertToNodeSpace(worldOf(jar));
    const std::string picture = printed("ui1/fei%d.png", value);
    for (int i = 0; i < n; ++i) {
        eng::Sprite* fragment = eng::Sprite::create(picture);
        fragment->setPosition(point);
        hall_.addChild(fragment, mergeZ + 1, printed("copyDice%d", i));
        const float start = static_cast<float>(i) * kDebrisStagger;

        eng::Sprite* shadow = eng::Sprite::create("ui1/jintouying.png");
        shadow->setOpacity(0);
        shadow->setPosition(eng::Vec2(fragment->getContentSize().width / 2, 0) + kDebrisShadowOffset);
        fragment->addChild(shadow, kDebrisShadowZ);
        shadow->runAction(eng::Sequence::create(eng::DelayTime::create(start + kDebrisFlightStart),
                                                eng::FadeIn::create(kDebrisShadowFade),
                                                eng::RemoveSelf::create()));

        const DebrisPath& path =
            kDebrisPaths[eng::Random::uniformInt(0, static_cast<int>(std::size(kDebrisPaths)) - 1)];
        // Across, then down: two statements, since the order of a call's arguments is unspecified.
        const int driftX = eng::Random::uniformInt(-15, 15);
        const int driftY = eng::Random::uniformInt(-75, -60);
        const eng::Vec2 drift(static_cast<float>(driftX), static_cast<float>(driftY));
        // Path and drift are drawn before this check, so a fragment the task takes uses up those
        // random numbers as well. Everything below is then skipped: neither its removal nor, for
        // the last fragment, the jar's update comes from here.
        if (hall_.tasks().taskCollectMove(fragment, value, i)) continue;
        const float flight = static_cast<float>(eng::Random::uniformReal(kDebrisFlightMin, kDebrisFlightMax));
        // The last to start, not always the last to land: an earlier fragment with a longer flight
        // may still be in the air. Only this one calls manFunc, so the jar is updated once per
        // merge.
        const bool last = i == n - 1;
        // The curve leaves from the merge point, which is also its first control point, and bends
        // near the jar. With the jar at (300, 500), the first path bends towards (400, 400) and
        // ends at (320, 480).
        fragment->runAction(
            eng::Sequence::create(eng::DelayTime::create(start + kDebrisFlightStart),
                                  eng::EaseExponentialOut::create(eng::BezierTo::create(
                                      flight, {jarAt + path.end, point, jarAt + path.control})),
                                  eng::CallFunc::create([this, last] {
                                      if (last) manFunc();
                                  })));
        // The drops are spaced wider than the flights: fragment 2 takes off at 0.5 s but starts
        // its drop at 1.0 s.
        fragment->runAction(eng::Sequence::create(
            eng::DelayTime::create(static_cast<float>(i) * kDebrisDropStagger + kDebrisDropStart),
            SpecialEfficiency::instance()->dropFunc(value)));
        fragment->runAction(
            eng::Sequence::create(eng::DelayTime::create(start + kDebrisShrinkStart),
                                  eng::ScaleTo::create(kDebrisShrinkSeconds, kDebrisShrinkScale)));
        const int behind = mergeZ - 1;
        fragment->runAction(eng::Sequence::create(
            eng::DelayTime::create(start + kDebrisBehindStart),
            eng::CallFunc::create([fragment, behind] { fragment->setLocalZOrder(behind); }),
            eng::Spawn::create(eng::MoveBy::create(kDebrisDriftSeconds, drift),
                               eng::FadeOut::create(kDebrisFadeSeconds))));
        // Gone once faded, but never before its flight is over: the last one's arrival updates the jar.
        const float gone =
            start + std::max(kDebrisBehindStart + kDebrisFadeSeconds, kDebrisFlightStart + flight);
        // A flight of 0.5 s gives start + 0.8, set by the fade; one of 1 s gives start + 1.1, set
        // by the flight.
        fragment->runAction(eng::Sequence::create(eng::DelayTime::create(gone), eng::RemoveSelf::create()));
    }
}

void HallScore::manFunc() {
    auto* jar = dynamic_cast<eng::Sprite*>(hall_.member("trash"));
    if (!jar) return;
    const GameState* state = GameState::getInstance();
    const bool task = state->gameModel == GAME_MODEL::Task;
    const int score = state->score;
    auto empty = [jar] {
        jar->setTexture("yuan.png");
        jar->setTag(kJarEmptyTag);
    };
    // A score of 100 or less empties the jar in task play too; a task's jar is also empty at the
    // task's own starting score.
    if (score <= kJarStartScore || (task && score == state->taskStartScore)) {
        empty();
        return;
    }
    const int counted = score - (task ? state->taskStartScore : kJarStartScore);
    // Figures 1..5 step up every 50 points; the sixth step (0) is the celebration, once.
    const int figure = (counted / kJarStep + 1) % kJarFigures;
    // The celebration ends by setting the empty tag, so a later arrival in the same step, such as
    // 360 after 350, leaves the jar as it is.
    if (figure == 0 && jar->getTag() != kJarEmptyTag) {
        AudioCtrl::playEffect("huang.mp3");
        jar->runAction(
            eng::Sequence::create(SpecialEfficiency::instance()->manFunc(), eng::CallFunc::create(empty)));
        return;
    }
    if (figure >= 1) {
        jar->setTexture(printed("man%d.png", figure));
        jar->setTag(figure);
    }
}

void HallScore::shockNodes() {
    // The path holds absolute positions, so a jolt cut off midway leaves no offset once the new
    // one ends at (0, 0). This takes the origin as the hall's resting place. The eleven moves last
    // 0.77 s.
    hall_.stopActionByTag(kShakeActionTag);
    std::vector<eng::FiniteTimeAction*> steps;
    for (const eng::Vec2& at : kShakePath) steps.push_back(eng::MoveTo::create(kShakeStep, at));
    eng::Action* shake = eng::Sequence::create(steps);
    shake->setTag(kShakeActionTag);
    hall_.runAction(shake);
}
