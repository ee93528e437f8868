// The continue offer, the end screen, the rating prompt and the settings panel, loaded from their
// scene files over a hall and driven by real touches in virtual time.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Classes/AudioCtrl.h"
#include "Classes/CountDownLayer.h"
#include "Classes/GameOverLayer.h"
#include "Classes/GradeLayer.h"
#include "Classes/LoadlytInstance.h"
#include "Classes/SettingLayer.h"
#include "Classes/SettingsKeys.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/platform/audio/AudioEngine.h"
#include "engine/platform/audio/null/NullAudioBackend.h"
#include "engine/scene/SceneAnimationManager.h"
#include "engine/ui/Control.h"
#include "hall_fixture.h"
#include "recording_host.h"

namespace {

using Strings = std::vector<std::string>;

// The centre of a control, in world points.
eng::Vec2 controlCentre(const eng::Node* node) {
    // The middle is taken in the node's own coordinates and then converted, so the touch lands
    // right wherever the node's parents have moved it.
    const eng::Size& size = node->getContentSize();
    return node->convertToWorldSpace({size.width / 2, size.height / 2});
}

}  // namespace

// Runs the screens against a recording host and a sound backend that logs what is played. Tests
// open a screen on the hall, touch its controls, advance virtual time and then read what reached
// the host, the sound log and the list of custom events.
class ScreensTest : public HallTest {
  protected:
    void SetUp() override {
        HallTest::SetUp();
        // The remote values the game asks the host for. ShowGradeScore matches the threshold of
        // 1000 set in the state below.
        host.remote = {
            {"CoinPercent", 10}, {"ShowGradeScore", 1000}, {"BuyItemNum", 1}, {"RwdAddCoinNum", 1000}};
        // Installed before the hall is made, so that calls made during its set-up are recorded
        // too.
        HostBridge::getInstance()->setHost(&host);
        sound = logSounds();
        GameState* s = state();
        // Other tests of this fixture change these fields, so they are put back before the hall is
        // built.
        s->isNewBest = s->rescueUsed = false;
        s->gradeScoreThreshold = 1000;
        s->gameTime = 0;
        s->usedItemList.clear();
        s->popupAnimation.reset();
        // Loading a scene file by name needs the registered loaders, so this comes before any open
        // call.
        LoadlytInstance::getInstance()->registerNodeLoaderLibrary();
        // The task calendar has opened by itself before: a new game here opens no calendar over the screens.
        writeSetting(SettingsKeys::isPopTaskLayer, true);
        hall = makeHall();
        for (const char* name :
             {"resue", "startRota", "downAndOver", "closeSetup", "alldiceRemove", "reCreate", "diceLook"})
            eng::Director::getInstance()->getEventDispatcher().addCustomEventListener(
                name, [this, name](eng::EventCustom* e) {
                    // An event without text is logged as its bare name, one with text as both, for
                    // example "reCreate over". The captured name points to a string literal, so it
                    // stays valid after the loop.
                    sent.push_back(e->getText().empty() ? name : std::string(name) + " " + e->getText());
                });
    }
    void TearDown() override {
        // The host is a member of this fixture, so the bridge has to let go of it before the
        // fixture is destroyed.
        HostBridge::getInstance()->setHost(nullptr);
        AdUtil::clearGlobalData();
        UserBehaviorActive::releaseInstance();
        state()->popupAnimation.reset();
        HallTest::TearDown();
        // Comes last, after the base has taken down the scene. The audio engine owns the backend,
        // so the sound pointer must not be used from here on.
        eng::AudioEngine::setBackend(nullptr);
    }

    // A screen from its scene file on the hall at z, playing `timeline`.
    template <class T>
    T* open(const char* file, const char* name, int z, const char* timeline) {
        // A file that does not load fails the test here and gives null, so callers check the
        // result before using it.
        eng::Node* root = LoadlytInstance::getInstance()->load(file, nullptr);
        EXPECT_NE(root, nullptr) << file;
        if (!root) return nullptr;
        root->setName(name);
        hall->addChild(root, z);
        if (auto* timelines = eng::SceneAnimationManager::of(root))
            timelines->runAnimationsForSequenceNamed(timeline);
        // Gives null when the file's root is of another class, although the screen has been added
        // to the hall by then.
        return dynamic_cast<T*>(root);
    }
    CountDownLayer* openOffer() {
        return open<CountDownLayer>("CountDownLayer", "countDownLayer", 200, "playin");
    }
    GameOverLayer* openEnd() {
        // The timeline depends on isNewBest, so a test must set that flag before opening the
        // screen.
        return open<GameOverLayer>("GameOverLayer", "gameOverLayer", 200, state()->isNewBest ? "in1" : "in");
    }

    // A finger on the control of that selector under root: down only, or down and up.
    void pressDown(eng::Node* root, const std::string& selector) {
        eng::Control* control = controlFor(root, selector);
        // A fatal assertion leaves this helper only; the test that called it goes on.
        ASSERT_NE(control, nullptr) << selector;
        // Down and up are sent with no frame between them, and one frame follows. Each call
        // therefore moves virtual time on by a sixtieth of a second.
        touchDown(controlCentre(control));
        touchUp(controlCentre(control));
        frames(1);
    }
    void press(eng::Node* root, const std::string& selector) {
        eng::Control* control = controlFor(root, selector);
        ASSERT_NE(control, nullptr) << selector;
        tap(controlCentre(control));
    }

    size_t calls(const std::string& call) const {
        // Counts exact matches of the whole call text, arguments included, since the log was last
        // cleared.
        return static_cast<size_t>(std::count(host.calls.begin(), host.calls.end(), call));
    }
    const Strings* event(const std::string& name) const {
        // Returns the first event of that name as a pointer into the host's list, so the pointer
        // is void once that list is cleared or grows.
        for (const Strings& e : host.events)
            if (e.at(0) == name) return &e;
        return nullptr;
    }
    bool played(const std::string& file) const {
        // Looks at the log since its last clearing. Clear it first to prove that a sound was
        // played by one particular step.
        for (const auto& play : sound->played())
            if (play.name == file) return true;
        return false;
    }
    // Null once the screen has left the hall, which is how the tests see that it has closed.
    eng::Node* popup(const char* name) const { return hall->getChildByName(name); }

    // The bridge holds its address from SetUp to TearDown.
    RecordingHost host;
    eng::NullAudioBackend* sound = nullptr;  // owned by the audio engine
    GameHallLayer* hall = nullptr;
    Strings sent;  // the screens' custom events, "name text", in order
};

// ---------------------------------------------------------------- continue offer

TEST_F(ScreensTest, OfferEndsTheGameTheSameWayOnDeclineAndOnTimeout) {
    // Both ways out must give the same events, so they share the checks and differ only in how the
    // offer ends.
    for (bool timeout : {false, true}) {
        SCOPED_TRACE(timeout ? "timeout" : "decline");
        sent.clear();
        CountDownLayer* offer = openOffer();
        ASSERT_NE(offer, nullptr);
        if (timeout) {
            advance(CountDownLayer::kTimeoutSeconds - 0.1);
            // A tenth of a second before the timeout nothing has been sent and the offer is still
            // up.
            EXPECT_TRUE(sent.empty());
            EXPECT_NE(popup("countDownLayer"), nullptr);
            advance(0.1);
        } else {
            pressDown(offer, "xjili");
        }
        // The panel drops and leaves for 0.27 s; then the shake, the offer goes, the end screen.
        advance(0.2);
        EXPECT_TRUE(sent.empty());
        advance(0.1);
        // The order is part of the check: the shake is asked for before the game's end.
        EXPECT_EQ(sent, (Strings{"startRota", "downAndOver"}));
        EXPECT_EQ(popup("countDownLayer"), nullptr);
        EXPECT_EQ(calls("showAd video"), 0u);
        // A declined offer leaves no timeout behind.
        sent.clear();
        // Waits another full countdown, so a timer that outlived the declined offer would send its
        // shake here and be counted.
        advance(CountDownLayer::kTimeoutSeconds);
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "startRota"), 0);
    }
}

TEST_F(ScreensTest, OfferAsksOneVideoAtATimeAndFollowsItsAnswer) {
    struct Case {
        const char* name;
        bool paid;
        Strings events;
    };
    for (const Case& c : {Case{"paid", true, {"resue"}}, Case{"unpaid", false, {}}}) {
        SCOPED_TRACE(c.name);
        sent.clear();
        host.calls.clear();
        host.events.clear();
        CountDownLayer* offer = openOffer();
        ASSERT_NE(offer, nullptr);
        // The paid rescue removes the offer from the hall, yet its flags are read afterwards. This
        // reference keeps the object alive until the case ends.
        eng::RefPtr<CountDownLayer> keep(offer);
        advance(3);  // the countdown shows 4
        pressDown(offer, "jili");
        // The second press comes while the first video is still unanswered and must not ask for
        // another.
        pressDown(offer, "jili");
        EXPECT_EQ(calls("showAd video"), 1u);
        EXPECT_TRUE(offer->isVideoAsked());
        // A reward comes while the video is open; without one the video's own check answers 1 s on.
        sound->clearLog();
        if (c.paid) dispatch("getReward");
        // Runs for up to 60 frames, one second, and stops as soon as the video is answered or the
        // countdown has ended. After a reward the countdown has already stopped, so no frame
        // passes.
        for (int frame = 0; frame < 60 && offer->isVideoAsked() && offer->isCounting(); ++frame) frames(1);
        EXPECT_EQ(offer->isCounting(), !c.paid);
        EXPECT_EQ(calls("loadAd video"), c.paid ? 0u : 1u)
            << "an unpaid video has the next one loaded at once";
        // 0.45 s is just short of the rescue's delay, and the next 0.05 s completes it.
        advance(0.45);
        EXPECT_TRUE(sent.empty()) << "the rescue waits 0.5 s";
        advance(0.05);
        EXPECT_EQ(sent, c.events);
        // Both ways have loaded one video by now: the unpaid one as soon as it was answered, the
        // paid one during the rescue.
        EXPECT_EQ(calls("loadAd video"), 1u) << "the next video is preloaded";
        EXPECT_EQ(event("reward_rescue") != nullptr, c.paid);
        if (c.paid) {
            EXPECT_EQ(popup("countDownLayer"), nullptr) << "taken away by the hall's rescue";
            const Strings* reward = event("reward_rescue");
            // The event's name followed by three pairs of key and value.
            ASSERT_EQ(reward->size(), 7u);
            EXPECT_EQ(
                Strings(reward->begin(), reward->begin() + 6),
                (Strings{"reward_rescue", "google_id", "unknow", "fb_instance_id", "unknow", "report_time"}));
            // The report time comes from the clock, so it is compared with a second's tolerance
            // while the fields before it are matched exactly.
            EXPECT_NEAR(std::stoll((*reward)[6]), clock().nowSeconds(), 1);
        } else {
            // The offer as first shown: the countdown from 7 with its sound, both buttons live.
            EXPECT_EQ(popup("countDownLayer"), offer);
            EXPECT_FALSE(offer->isVideoAsked());
            EXPECT_TRUE(played(CountDownLayer::kCountdownSound));
            EXPECT_TRUE(offer->getChildByName("panel")->getChildByName("digit7")->isVisible());
            // Declining must still end the game after an unpaid video, which shows that the button
            // is truly live again.
            pressDown(offer, "xjili");
            advance(0.3);
            EXPECT_EQ(sent, (Strings{"startRota", "downAndOver"}));
        }
    }
}

// What a late reward does, against each answer the player can give meanwhile: each timeline is a
// list of steps (press "watch" or "decline", the host's "reward", another screen's "coin video",
// "wait S" seconds, "up": the offer is still open with both buttons live and nothing sent) and ends
// with a wait longer than the countdown.
TEST_F(ScreensTest, OfferAnswersEveryRewardTimelineOnce) {
    // Events is the complete list expected in sent, so an extra or repeated answer fails too.
    // Videos counts the requests to show one, a video from another screen included.
    struct Case {
        const char* name;
        Strings steps;
        Strings events;
        size_t videos;
    };
    const Strings rescued = {"resue"}, ended = {"startRota", "downAndOver"};
    // After an unpaid video the countdown starts again from 7 s. Waits of 6.9 and 0.1 therefore
    // stand on either side of its end, and 7.3 covers it plus the 0.27 s the panel takes to leave,
    // so a reward after that finds the offer gone.
    const std::vector<Case> cases = {
        {"paid while open", {"watch", "wait 0.5", "reward", "wait 0.5"}, rescued, 1},
        {"unpaid, then the countdown runs out again",
         {"watch", "wait 1", "up", "wait 6.9", "up", "wait 0.1"},
         ended,
         1},
        {"unpaid, then a late reward", {"watch", "wait 1", "up", "wait 3", "reward"}, rescued, 1},
        {"unpaid, watched again and paid", {"watch", "wait 1", "up", "watch", "reward"}, rescued, 2},
        {"unpaid twice, then declined", {"watch", "wait 1", "watch", "wait 1", "up", "decline"}, ended, 2},
        {"declined before the video answered, then a late reward",
         {"watch", "decline", "wait 1", "reward"},
         ended,
         1},
        {"unpaid, declined, then a late reward",
         {"watch", "wait 1", "decline", "wait 0.3", "reward"},
         ended,
         1},
        {"unpaid, run out, then a late reward", {"watch", "wait 1", "wait 7.3", "reward"}, ended, 1},
        {"an earlier video's late reward first",
         {"coin video", "wait 1", "reward", "watch", "wait 1", "up", "wait 7.3"},
         ended,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        host.calls.clear();
        // Some cases end with a video that was never rewarded. Its state and its reward listeners
        // are cleared before the next offer opens, so they cannot answer in its place.
        AdUtil::clearGlobalData();
        eng::Director::getInstance()->getEventDispatcher().removeCustomEventListeners("getReward");
        CountDownLayer* offer = openOffer();
        ASSERT_NE(offer, nullptr);
        eng::RefPtr<CountDownLayer> keep(offer);
        // Steps are matched by their whole text, except for waits, whose seconds are read from the
        // sixth character on: "wait 6.9" advances 6.9 s.
        for (const std::string& step : c.steps) {
            SCOPED_TRACE(step);
            if (step == "watch")
                pressDown(offer, "jili");
            else if (step == "decline")
                pressDown(offer, "xjili");
            else if (step == "reward")
                dispatch("getReward");
            else if (step == "coin video")
                showVideo(nullptr, nullptr);
            else if (step.rfind("wait ", 0) == 0)
                advance(std::stod(step.substr(5)));
            else if (step == "up") {
                EXPECT_EQ(popup("countDownLayer"), offer);
                EXPECT_TRUE(offer->isCounting());
                EXPECT_FALSE(offer->isVideoAsked());
                EXPECT_TRUE(sent.empty());
            }
        }
        // Longer than the countdown, so an offer still open at this point runs out and an answer
        // sent twice has time to appear.
        advance(CountDownLayer::kTimeoutSeconds + 1);
        EXPECT_EQ(sent, c.events);
        EXPECT_EQ(calls("showAd video"), c.videos);
    }
}

// ---------------------------------------------------------------- end screen

TEST_F(ScreensTest, EndScreenReportsTheGameWithItsSevenPairsInOrder) {
    GameState* s = state();
    // The report lists the game's steps, so a pair is dealt to make sure there is one. Its two
    // values are read before the end screen can change anything.
    deal(hall, DiceShape::kPair);
    const int top = s->SaveTopDice(), down = s->SaveDownDice();
    s->coinNum = 321;
    s->score = 40;
    s->rescueUsed = true;
    s->usedItemList = "ARM,TNT";
    advance(7);  // the game clock: 7 s
    ASSERT_EQ(s->gameTime, 7);
    UserReplayTool* replay = UserReplayTool::getInstance();
    // Read before the screen opens, because reporting empties the list. A count of at least one
    // here gives the later zero its meaning.
    const size_t stepsBefore = replay->finishedStepCount();
    // Only the beginning of the step's record, without a closing brace, because the test searches
    // for it inside the longer game_step text.
    const std::string expectedStep =
        "{\"FstType\":\"" + std::to_string(top) + "\",\"SndType\":\"" + std::to_string(down) + "\"";

    ASSERT_NE(openEnd(), nullptr);
    const Strings* over = event("game_over");
    ASSERT_NE(over, nullptr);
    // The name and seven pairs: keys stand at the odd positions and their values at the even ones
    // after them, so the coin number is at 8 and the stay time at 12.
    ASSERT_EQ(over->size(), 15u);
    const Strings keys = {(*over)[1], (*over)[3],  (*over)[5], (*over)[7],
                          (*over)[9], (*over)[11], (*over)[13]};
    EXPECT_EQ(keys, (Strings{"google_id", "fb_instance_id", "report_time", "coin_num", "game_step",
                             "stay_time", "use_item"}));
    EXPECT_EQ((*over)[6], std::to_string(clock().nowSeconds()));
    EXPECT_EQ((*over)[8], "321");
    EXPECT_NE((*over)[10].find(expectedStep), std::string::npos) << (*over)[10];
    EXPECT_EQ((*over)[12], "7");
    EXPECT_EQ((*over)[14], "ARM,TNT");
    EXPECT_GE(stepsBefore, 1u);
    EXPECT_EQ(replay->finishedStepCount(), 0u);
    // The rescue belongs to one game, so reporting that game clears it.
    EXPECT_FALSE(s->rescueUsed);
}

TEST_F(ScreensTest, EndScreenShowsTheScoresAndCelebratesOnlyANewBest) {
    struct Case {
        bool newBest;
        int storedBest, score;
        const char* sound;
        int shownBest;
    };
    // An empty record, a score below the best and a score above it. The best shown is the higher
    // of the two: 500 for a score of 300 and 800 for a score of 800.
    for (const Case& c : {Case{false, 0, 0, "meipijilu.mp3", 0}, Case{false, 500, 300, "meipijilu.mp3", 500},
                          Case{true, 500, 800, "pojilu.mp3", 800}}) {
        SCOPED_TRACE(c.sound + std::to_string(c.score));
        // The stored best is the old one when the screen opens. For a new best the screen itself
        // has to raise it to the score.
        writeSetting(SettingsKeys::BestScore, c.storedBest);
        state()->score = c.score;
        state()->isNewBest = c.newBest;
        sound->clearLog();
        GameOverLayer* end = openEnd();
        ASSERT_NE(end, nullptr);
        EXPECT_TRUE(played(c.sound));
        EXPECT_EQ(readSetting(SettingsKeys::BestScore), c.shownBest);
        // The score labels are not the named members but siblings at exactly the same position, so
        // they are found by parent and place. The best score is collected first, then the current
        // one.
        Strings texts;
        for (const char* place : {"lbHighScoreO", "lbCurScoreO"})
            for (eng::Node* child : end->member(place)->getParent()->getChildren())
                if (auto* label = dynamic_cast<eng::Label*>(child);
                    label && label->getPosition() == end->member(place)->getPosition())
                    texts.push_back(label->getString());
        EXPECT_EQ(texts, (Strings{std::to_string(c.shownBest), std::to_string(c.score)}));
        // The lights blink in turn.
        eng::Node* light1 = end->member("Light1");
        eng::Node* light2 = end->member("Light2");
        EXPECT_FALSE(light1->isVisible());
        EXPECT_TRUE(light2->isVisible());
        // Past the first switch, so the two lights have changed places.
        advance(0.6);
        EXPECT_TRUE(light1->isVisible());
        EXPECT_FALSE(light2->isVisible());
        // Ribbons at 1.32 s, the shine over the trophy from 2.52 s for 0.6 s: only for a new best.
        eng::Node* panel = end->member("jiangbei")->getParent();
        // Counted at 0.6 s, before either decoration. The next waits lead to 1.4 s, after the
        // ribbons at 1.32, and to 2.7 s, while the shine that began at 2.52 is still there.
        const size_t before = panel->getChildrenCount();
        advance(0.8);
        EXPECT_EQ(panel->getChildrenCount(), before + (c.newBest ? 1 : 0)) << "ribbons";
        advance(1.3);
        EXPECT_EQ(panel->getChildrenCount(), before + (c.newBest ? 2 : 0)) << "shine";
        end->removeFromParent();
        // Gives anything the removed screen left running time to finish before the next case.
        advance(1);
    }
}

TEST_F(ScreensTest, RestartWorksOnlyAfterTheBusyTime) {
    for (bool newBest : {false, true}) {
        SCOPED_TRACE(newBest ? "new best" : "no new best");
        const double busy = newBest ? GameOverLayer::kNewBestBusySeconds : GameOverLayer::kBusySeconds;
        state()->isNewBest = newBest;
        state()->score = 10;
        // The stored best is set to fit the flag: a score of 10 beats 0 but not 100.
        writeSetting(SettingsKeys::BestScore, newBest ? 0 : 100);
        // Stands for the input hold that the game's end takes. The restart must release it, which
        // the check on inputLocked confirms.
        state()->gameEndHold = InputHolds::getInstance()->take("game end");
        sent.clear();
        GameOverLayer* end = openEnd();
        ASSERT_NE(end, nullptr);
        // The press falls 0.2 s before the busy time ends and the wait after it goes beyond that
        // end, so a press that was merely postponed would show as an event.
        advance(busy - 0.2);
        press(end, "Restart1");
        advance(0.3);
        EXPECT_TRUE(sent.empty()) << "pressed during the busy time";
        EXPECT_FALSE(end->isBusy());
        EXPECT_NE(popup("gameOverLayer"), nullptr);

        // A value other than zero, so that the restart's reset can be seen.
        state()->gameTime = 42;
        press(end, "Restart1");
        press(end, "Restart1");  // a second press while the first one closes the screen
        advance(0.3);
        // One event for two presses, since the first has already begun to close the screen.
        EXPECT_EQ(sent, Strings{"reCreate over"});
        EXPECT_EQ(state()->gameTime, 0) << "the game clock starts again";
        EXPECT_FALSE(state()->inputLocked());
        EXPECT_EQ(popup("gameOverLayer"), nullptr);
        advance(1);
    }
}

// ---------------------------------------------------------------- rating prompt

TEST_F(ScreensTest, RatingPromptOpensAfterAHighNewBestUntilThePlayerRates) {
    struct Case {
        int score;
        bool newBest;
        bool offered;
    };
    // The threshold is 1000. Only the first case has both a score above it and a new best; each of
    // the others lacks one of the two.
    for (const Case& c : {Case{1200, true, true}, Case{900, true, false}, Case{1200, false, false}}) {
        SCOPED_TRACE(c.score);
        state()->score = c.score;
        state()->isNewBest = c.newBest;
        GameOverLayer* end = openEnd();
        ASSERT_NE(end, nullptr);
        // Stops a tenth of a second short of the prompt's delay, so one that opened early would be
        // caught.
        advance(GameOverLayer::kGradeDelay - 0.1);
        EXPECT_EQ(popup("wuxing"), nullptr);
        advance(0.1);
        EXPECT_EQ(popup("wuxing") != nullptr, c.offered);
        EXPECT_EQ(event("grade_show") != nullptr, c.offered);
        if (eng::Node* prompt = popup("wuxing")) {
            EXPECT_EQ(prompt->getLocalZOrder(), 300);
            // The state keeps the prompt's timelines while it is up, and the fixture drops them
            // again in TearDown.
            EXPECT_EQ(state()->popupAnimation.get(), eng::SceneAnimationManager::of(prompt));
            press(prompt, "closeitemchoose");
            advance(0.1);
            EXPECT_EQ(popup("wuxing"), nullptr);
            EXPECT_FALSE(readSetting(SettingsKeys::IsGradeScoreShow)) << "closing may offer it again";
        }
        end->removeFromParent();
        // event() finds the first match, so a grade_show left from this case would be taken for
        // one of the next.
        host.events.clear();
    }

    // Rated once: never offered again.
    state()->score = 2000;
    state()->isNewBest = true;
    GameOverLayer* end = openEnd();
    advance(GameOverLayer::kGradeDelay);
    eng::Node* prompt = popup("wuxing");
    ASSERT_NE(prompt, nullptr);
    // Going to the store does not close the prompt, so it is closed separately. The setting must
    // be stored even though the prompt ended with the close button.
    press(prompt, "jumpToGG");
    press(prompt, "closeitemchoose");
    advance(0.1);
    EXPECT_EQ(popup("wuxing"), nullptr);
    EXPECT_TRUE(readSetting(SettingsKeys::IsGradeScoreShow));
    EXPECT_NE(event("grade_click"), nullptr);
    EXPECT_EQ(calls(std::string("openUrl ") + GradeLayer::kStoreLink), 1u);
    end->removeFromParent();
    state()->score = 3000;
    openEnd();
    // A higher new best and a second beyond the delay would open the prompt if the rating had not
    // been stored.
    advance(GameOverLayer::kGradeDelay + 1);
    EXPECT_EQ(popup("wuxing"), nullptr);
}

TEST_F(ScreensTest, RatingPromptLightsBlinkInTurn) {
    GradeLayer* prompt = open<GradeLayer>("GradeLayer", "wuxing", 300, "in");
    ASSERT_NE(prompt, nullptr);
    // The lights of both groups go into one list, so a single rule can check them although the
    // groups start in opposite states.
    std::vector<eng::Node*> lights;
    for (const char* group : {"Light1", "Light2"})
        for (eng::Node* light : prompt->getChildByName("panel")->getChildByName(group)->getChildren())
            lights.push_back(light);
    ASSERT_FALSE(lights.empty());
    std::vector<int> start;
    for (eng::Node* light : lights) start.push_back(light->getOpacity());
    // 0.9 s is in the middle of the second phase of 0.6 s, away from the switches at 0.6 and 1.2.
    // The next 0.6 s leads to the middle of the third phase, where each light is back at its
    // starting opacity.
    advance(0.6 + 0.3);
    for (size_t i = 0; i < lights.size(); ++i)
        EXPECT_EQ(lights[i]->getOpacity(), start[i] == 255 ? 0 : 255) << i;
    advance(0.6);
    for (size_t i = 0; i < lights.size(); ++i) EXPECT_EQ(lights[i]->getOpacity(), start[i]) << i;
}

// ---------------------------------------------------------------- settings panel

class SettingsPanelTest : public ScreensTest {
  protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // The panel is loaded alone and hung on the hand-built hall, so its tests need no complete
        // hall scene.
        eng::Node* root = LoadlytInstance::getInstance()->load("SettingLayer", nullptr);
        panel = dynamic_cast<SettingLayer*>(root);
        // A fatal failure during set-up keeps the test body from running, so the tests can use the
        // panel without checking it.
        ASSERT_NE(panel, nullptr);
        hall->addChild(panel, 1001, "setup");
        panel->open();  // as the pause button opens it
    }
    // Belongs to the hall's tree once it has been added, and is open when a test begins.
    SettingLayer* panel = nullptr;
};

TEST_F(SettingsPanelTest, SoundToggledTwiceReturnsToTheStart) {
    for (bool startOff : {false, true}) {
        SCOPED_TRACE(startOff ? "sound off first" : "sound on first");
        // The stored setting means sound off: true mutes. It is therefore the opposite of
        // isEffectOn in the checks below.
        writeSetting(SettingsKeys::effect, startOff);
        AudioCtrl::applySoundSwitch();
        // Dresses the panel from the setting just written, since it was opened before this case
        // chose its start.
        panel->initUI();
        eng::Node* mark = panel->member("yinxiao");
        EXPECT_EQ(mark->getOpacity(), startOff ? 255 : 0);
        sound->clearLog();
        press(panel, "volume");
        advance(0.1);
        EXPECT_EQ(readSetting(SettingsKeys::effect), !startOff);
        EXPECT_EQ(mark->getOpacity(), startOff ? 0 : 255);
        EXPECT_EQ(AudioCtrl::isEffectOn, startOff);
        // The click follows the switch as it stood before the press: turning the sound off is
        // still heard, turning it on is not.
        EXPECT_EQ(played("dianji.mp3"), !startOff) << "the click is heard only while sound was on";
        press(panel, "volume");
        advance(0.1);
        EXPECT_EQ(readSetting(SettingsKeys::effect), startOff);
        EXPECT_EQ(mark->getOpacity(), startOff ? 255 : 0);
        EXPECT_EQ(AudioCtrl::isEffectOn, !startOff);
        // The one button governs the music as well as the effects.
        EXPECT_EQ(AudioCtrl::getMusicOn(), !startOff);
    }
}

TEST_F(SettingsPanelTest, ColourBlindSwitchIsStoredAndAsksForTheDicesNewLook) {
    eng::Node* tick = panel->member("colourBlindTick");
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick->getOpacity(), 0);
    // Starts from off, so the first press stores true and the second false. Each asks once for the
    // new look.
    for (const bool on : {true, false}) {
        sent.clear();
        press(panel, "colourBlind");
        advance(0.1);
        EXPECT_EQ(readSetting(SettingsKeys::colourBlindDice), on);
        EXPECT_EQ(tick->getOpacity(), on ? 255 : 0);
        EXPECT_EQ(sent, Strings{"diceLook"});
    }
    // Written behind the panel's back; the tick follows only when initUI reads the setting again.
    writeSetting(SettingsKeys::colourBlindDice, true);
    panel->initUI();
    EXPECT_EQ(tick->getOpacity(), 255) << "dressed from the stored switch";
}

TEST_F(SettingsPanelTest, RestartSendsTheDiceAwayFirstWhenThereAreAny) {
    struct Case {
        bool dice;
        double wait;
    };
    // On an empty board there is nothing to wait for. With dice, one wait separates each event
    // from the next.
    for (const Case& c : {Case{false, 0}, Case{true, SettingLayer::kDiceAwaySeconds}}) {
        SCOPED_TRACE(c.dice ? "with dice" : "empty board");
        if (c.dice) fill(hall, {0, 1, 22});
        // The previous case left the panel closed, so it is opened again here.
        panel->open();
        state()->rescueUsed = true;
        sent.clear();
        host.calls.clear();
        press(panel, "refresh");
        advance(0.06);
        eng::Node* ask = popup("restartAsk");
        ASSERT_NE(ask, nullptr) << "the question first";
        // The question lies over the panel, so the close button beneath it must not react.
        press(panel, "close");  // under the question: nothing
        EXPECT_TRUE(sent.empty());
        press(ask, "restartYes");
        // Once YES is given, further presses on the panel must add no event and no second ad.
        press(panel, "refresh");  // once restarting, nothing
        press(panel, "close");
        advance(0.06);
        EXPECT_EQ(popup("restartAsk"), nullptr);
        EXPECT_EQ(calls("showAd inter"), 1u);
        EXPECT_FALSE(state()->rescueUsed);
        // The events are the same with and without dice; the dice only spread them out over two
        // waits.
        const Strings immediate = {"closeSetup", "alldiceRemove", "reCreate restart"};
        if (!c.dice) {
            EXPECT_EQ(sent, immediate);
            EXPECT_FALSE(state()->inputLocked());
        } else {
            // Right after YES only the panel has closed. The board is emptied one wait later and
            // the new game starts after another, with the input locked until then.
            EXPECT_EQ(sent, Strings{"closeSetup"});
            EXPECT_TRUE(state()->inputLocked()) << "nothing is touched while the dice fly away";
            advance(c.wait);
            EXPECT_EQ(sent, (Strings{"closeSetup", "alldiceRemove"}));
            advance(c.wait);
            EXPECT_EQ(sent, immediate);
            EXPECT_FALSE(state()->inputLocked());
            EXPECT_TRUE(state()->boardDice.empty());
        }
        // Lets the new game's animations finish before dice are put on the board for the next
        // case.
        advance(5);
    }
}

// NO leaves the game as it was and the panel answering; YES counts the score toward the best as a
// game's end does (a lower score leaves the best alone).
TEST_F(SettingsPanelTest, RestartAsksFirstAndCountsTheScoreTowardTheBest) {
    // The best to beat: neither NO nor a lower score may change it.
    writeSetting(SettingsKeys::BestScore, 500);
    press(panel, "refresh");
    advance(0.06);
    press(popup("restartAsk"), "restartNo");
    advance(0.1);
    EXPECT_EQ(popup("restartAsk"), nullptr);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(calls("showAd inter"), 0u);
    // NO must leave the panel open, so the refresh and close buttons can still be used.
    EXPECT_FALSE(panel->isClosing());

    for (int score : {300, 1500}) {
        SCOPED_TRACE(score);
        // YES closes the panel, so each score needs it opened afresh.
        panel->open();
        state()->score = score;
        press(panel, "refresh");
        advance(0.06);
        press(popup("restartAsk"), "restartYes");
        advance(0.1);
        // 300 leaves the best at 500 and 1500 raises it. The lower score has to come first, or the
        // best would already stand at 1500.
        EXPECT_EQ(readSetting(SettingsKeys::BestScore), std::max(500, score));
    }
}

TEST_F(SettingsPanelTest, CloseUnlocksOnceAndTellsTheHall) {
    press(panel, "close");
    // Pressed while the first press is closing the panel, so it must send no second event.
    press(panel, "close");
    advance(0.1);
    EXPECT_EQ(sent, Strings{"closeSetup"});
    // The opened panel holds the input, and closing it has to give that back.
    EXPECT_FALSE(state()->inputLocked());
    // Dressed again (the pause button does that), it answers again.
    panel->initUI();
    press(panel, "close");
    advance(0.1);
    EXPECT_EQ(sent, (Strings{"closeSetup", "closeSetup"}));
}

// The real hall from its scene file: the pause button and the panel it slides in.
TEST_F(ScreensTest, PauseButtonOpensTheSettingsOnlyWhenNoPopupHoldsTheInput) {
    // The hand-built hall is taken out first, so that two halls do not answer the same events.
    hall->removeFromParent();
    auto* real = dynamic_cast<GameHallLayer*>(LoadlytInstance::getInstance()->load("GameHallLayer", nullptr));
    ASSERT_NE(real, nullptr);
    scene()->addChild(real);
    // The fixture's helpers look for screens on this pointer, so it must follow to the loaded
    // hall.
    hall = real;
    // Gives the loaded hall a second to come to rest before its pause button is pressed.
    advance(1);
    auto* settings = dynamic_cast<SettingLayer*>(real->member("setup"));
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->isVisible());

    // Inside this test the name hides the fixture's popup() helper. The hold locks the input until
    // release is called below.
    InputHolds::Hold popup = InputHolds::getInstance()->take("popup");  // another popup is up
    press(real, "setbtn");
    advance(0.5);
    EXPECT_FALSE(settings->isVisible());

    popup.release();
    press(real, "setbtn");
    advance(0.5);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_TRUE(state()->inputLocked());
    // The blurred picture of the board exists only while the panel is up, and the end of the test
    // checks that it is gone.
    EXPECT_NE(real->getChildByName("spriteBlur"), nullptr);
    // If this press opened the panel a second time, the single close below would leave the input
    // locked or the blur in place.
    press(real, "setbtn");  // under the panel, locked: nothing

    press(settings, "close");
    advance(0.6);
    EXPECT_FALSE(settings->isVisible()) << "the hall answers closeSetup with setout";
    EXPECT_FALSE(state()->inputLocked());
    EXPECT_EQ(real->getChildByName("spriteBlur"), nullptr);
}
