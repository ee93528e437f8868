/*
 * Runs the end screen from its loading to the next game. Once loaded, it reports the finished
 * game, celebrates a new best if there is one, shows both scores and keeps the restart button
 * locked by a timer. Restarting locks the button again, resets the play-time timer, and shortly
 * afterwards starts the new game and removes the screen. Some effects and the rating prompt are
 * attached to the hall's board rather than to this screen, so they can go on after it is gone.
 */
#include "Classes/GameOverLayer.h"

#include <string>

#include "Classes/AdUtil.h"
#include "Classes/AudioCtrl.h"
#include "Classes/GameState.h"
#include "Classes/InterInstance.h"
#include "Classes/LoadlytInstance.h"
#include "Classes/SettingsKeys.h"
#include "Classes/SpecialEfficiency.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/Log.h"
#include "engine/scene/SceneAnimationManager.h"

namespace {

constexpr float kRibbonDelay = 1.32f;
// The shine therefore starts 1.32 + 1.2 = 2.52 s in and ends at 3.12 s, before the 5 s lock of a
// new best is over.
constexpr float kShineDelay = 1.2f;  // after the ribbons
constexpr float kShineSeconds = 0.6f;
constexpr float kBlinkSeconds = 0.6f;
constexpr float kRestartDelay = 0.06f;
constexpr float kRemoveDelay = 0.1f;
constexpr int kGradeZ = 300;
constexpr int kLabelZ = 3;
const eng::Vec2 kHouseAdStripOffset{0, -400};

}  // namespace

bool GameOverLayer::init() {
    return eng::Layer::init();
}

bool GameOverLayer::assignMember(eng::Ref*, const std::string& name, eng::Node* node) {
    return members_.assign(name, node);
}

eng::Node* GameOverLayer::member(const std::string& name) const {
    return members_.get(name);
}

eng::Control::Handler GameOverLayer::resolveSelector(eng::Ref*, const std::string& name) {
    // Any other selector name gets an empty handler.
    if (name == "Restart1") return [this](eng::Ref* s, eng::Control::EventType e) { Btn1CallFunc(s, e); };
    return {};
}

void GameOverLayer::onNodeLoaded(eng::Node*) {
    GameState* state = GameState::getInstance();
    // Reported first, while the play time, the used items and the replay of the finished game are
    // still there; restarting clears the first two.
    state->reportGameRecord("game_over", state->score);
    state->rescueUsed = false;

    float wait = kBusySeconds;
    if (state->isNewBest) {
        celebrateNewBest();
        wait = kNewBestBusySeconds;
    } else {
        AudioCtrl::playEffect("meipijilu.mp3");
    }
    // Read after celebrateNewBest has stored the new best. With an old best of 300 and a score of
    // 420, both labels show 420.
    addScoreLabel("lbHighScoreO", "fonts/overyellow.fnt", readSetting(SettingsKeys::BestScore));
    addScoreLabel("lbCurScoreO", "fonts/overwhite.fnt", state->score);
    lightAction();
    scheduleOnce([this](float) { busy = false; }, wait, "busy");
    InterInstance* houseAds = InterInstance::getInstance();
    if (houseAds->allReady && AdUtil::getInstance()->houseAdsEnabled) {
        const eng::Size& size = getContentSize();
        houseAds->addIconList(this, eng::Vec2(size.width / 2, size.height / 2) + kHouseAdStripOffset);
    }
}

void GameOverLayer::celebrateNewBest() {
    GameState* state = GameState::getInstance();
    // The prompt needs a score at or above the threshold and a setting that is still unset. It
    // comes after 4 s, one second before the restart button unlocks.
    if (state->score >= state->gradeScoreThreshold && !readSetting(SettingsKeys::IsGradeScoreShow))
        scheduleOnce([this](float) { initGradeLayer(); }, kGradeDelay, "grade");
    AudioCtrl::playEffect("pojilu.mp3");
    writeSetting(SettingsKeys::BestScore, state->score);
    // The lambdas below hold these references because their sequence runs on the board and may
    // outlast this screen. The nodes then stay valid, and the parent checks turn the effects into
    // no-ops once the nodes have been taken out of the tree.
    eng::RefPtr<eng::Node> trophy(member("jiangbei"));
    eng::RefPtr<eng::Node> ribbonsAt(member("particleCd"));
    if (trophy) trophy->setLocalZOrder(2);

    auto ribbons = [ribbonsAt] {
        if (!ribbonsAt || !ribbonsAt->getParent()) return;
        eng::ParticleSystem* ribbon = eng::ParticleSystem::create("caidai1.plist");
        if (!ribbon) return;
        ribbon->setAutoRemoveOnFinish(true);
        ribbon->setPosition(ribbonsAt->getPosition());
        ribbonsAt->getParent()->addChild(ribbon, 1);
    };
    auto shine = [trophy] {
        if (!trophy || !trophy->getParent()) return;
        eng::Sprite* stencil = eng::Sprite::create("j_trophy1_30.png");
        eng::Sprite* streak = eng::Sprite::create("j_zouguang.png");
        eng::ClippingNode* clip = eng::ClippingNode::create(stencil);
        if (!clip) return;
        // Stencil pixels with almost no alpha do not let the streak through, so it shows on the
        // trophy's shape and not on the picture's whole rectangle.
        clip->setAlphaThreshold(0.05f);
        clip->setPosition(trophy->getPosition());
        clip->setScale(trophy->getScaleX(), trophy->getScaleY());
        // Half the stencil plus a whole streak puts both ends of the sweep outside the trophy. For
        // widths 200 and 60 the streak runs from -160 to 160.
        const float across = stencil->getContentSize().width / 2 + streak->getContentSize().width;
        streak->setPosition(-across, 0);
        clip->addChild(streak);
        trophy->getParent()->addChild(clip, 5);
        streak->runAction(eng::MoveTo::create(kShineSeconds, {across, 0}));
        // Removing the clip node when the sweep ends takes the streak, its child, with it.
        clip->runAction(
            eng::Sequence::create(eng::DelayTime::create(kShineSeconds), eng::RemoveSelf::create()));
    };
    eng::Node* board = GameState::getInstance()->boardNode.get();
    (board ? board : this)
        ->runAction(eng::Sequence::create(eng::DelayTime::create(kRibbonDelay),
                                          eng::CallFunc::create(ribbons), eng::DelayTime::create(kShineDelay),
                                          eng::CallFunc::create(shine)));
}

void GameOverLayer::addScoreLabel(const char* placeholder, const char* font, int value) {
    // The placeholder lends its position and parent; the label becomes its sibling, not its child.
    eng::Node* place = member(placeholder);
    if (!place || !place->getParent()) {
        LOG_WARN("end screen: the scene file has no \"%s\"; its score is not shown", placeholder);
        return;
    }
    eng::Label* label = eng::Label::createWithBMFont(font, std::to_string(value));
    if (!label) return;
    label->setPosition(place->getPosition());
    place->getParent()->addChild(label, kLabelZ);
}

void GameOverLayer::lightAction() {
    eng::RefPtr<eng::Node> first(member("Light1")), second(member("Light2"));
    // Hiding one light puts the pair in opposite states as long as the second starts visible; each
    // tick then flips both, so they alternate.
    if (first) first->setVisible(false);
    schedule(
        [first, second](float) {
            for (eng::Node* light : {first.get(), second.get()})
                if (light) light->setVisible(!light->isVisible());
        },
        kBlinkSeconds, "key");
}

void GameOverLayer::initGradeLayer() {
    GameState* state = GameState::getInstance();
    // The prompt is a child of the board, so without a board there is nothing to attach it to.
    if (!state->boardNode) {
        LOG_WARN("end screen: no hall to show the rating prompt on");
        return;
    }
    eng::Node* prompt = LoadlytInstance::getInstance()->load("GradeLayer", nullptr);
    if (!prompt) {
        LOG_WARN("end screen: the scene file GradeLayer could not be read; no rating prompt");
        return;
    }
    state->boardNode->addChild(prompt, kGradeZ, "wuxing");
    // Kept in the shared state for use beyond this method; null when the prompt has no timelines.
    state->popupAnimation = eng::SceneAnimationManager::of(prompt);
    if (state->popupAnimation) state->popupAnimation->runAnimationsForSequenceNamed("in");
}

void GameOverLayer::Btn1CallFunc(eng::Ref*, eng::Control::EventType event) {
    using Event = eng::Control::EventType;
    // A touch that began while the button was not usable stays without effect to its end.
    if (event == Event::TouchDown) pressed = !busy;
    if (!pressed) return;
    // The touch is over, but this event still reaches BtnEffect below; only events after it are
    // ignored until the next TouchDown.
    if (event == Event::TouchUpInside || event == Event::TouchUpOutside) pressed = false;
    // Held by the callback, so the screen stays alive for as long as BtnEffect keeps it.
    eng::RefPtr<GameOverLayer> self(this);
    SpecialEfficiency::instance()->BtnEffect(event, member("rstTop"), member("rstDown"),
                                             [self] { self->restart(); });
}

void GameOverLayer::playAgainUnseen() {
    GameState* state = GameState::getInstance();
    // Must come before restartSchedule, which zeroes the play time and empties the used-item list
    // that the report sends.
    state->reportGameRecord("game_over", state->score);
    state->rescueUsed = false;
    if (state->isNewBest) writeSetting(SettingsKeys::BestScore, state->score);
    state->restartSchedule();
    state->restartGame(false);
}

void GameOverLayer::restart() {
    // Checked again because BtnEffect decides when the callback runs; setting busy below makes a
    // second call during the 0.16 s until removal do nothing.
    if (busy) return;
    GameState* state = GameState::getInstance();
    state->restartSchedule();
    busy = true;
    if (state->isNewBest) writeSetting(SettingsKeys::BestScore, state->score);
    runAction(eng::Sequence::create(eng::DelayTime::create(kRestartDelay), eng::CallFunc::create([] {
                                        SpecialEfficiency::instance()->nodegridAnimation();
                                        GameState::getInstance()->restartGame(false);
                                    }),
                                    eng::DelayTime::create(kRemoveDelay), eng::RemoveSelf::create()));
}
