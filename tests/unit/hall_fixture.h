#pragma once
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>

#include <initializer_list>
#include <memory>
#include <string>

#include "Classes/AppDelegate.h"
#include "Classes/AudioCtrl.h"
#include "Classes/DiceShape.h"
#include "Classes/GameHallLayer.h"
#include "Classes/GameState.h"
#include "Classes/HallCoins.h"
#include "Classes/HallDuck.h"
#include "Classes/HallEnd.h"
#include "Classes/HallKeys.h"
#include "Classes/HallSave.h"
#include "Classes/HallScore.h"
#include "Classes/HallSettings.h"
#include "Classes/HallTasks.h"
#include "Classes/HallTutorial.h"
#include "Classes/LoadlytInstance.h"
#include "Classes/SettingsKeys.h"
#include "Classes/Station.h"
#include "Classes/UserReplayTool.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/audio/AudioEngine.h"
#include "engine/platform/audio/null/NullAudioBackend.h"
#include "engine/ui/Control.h"
#include "engine/ui/LoadingBar.h"
#include "recording_host.h"
#include "support/EngineTest.h"
#include "support/SignIn.h"

// The control of this subtree bound to the selector, or null.
inline eng::Control* controlFor(eng::Node* node, const std::string& selector) {
    if (auto* control = dynamic_cast<eng::Control*>(node); control && control->isBoundTo(selector))
        return control;
    for (eng::Node* child : node->getChildren())
        if (eng::Control* found = controlFor(child, selector)) return found;
    return nullptr;
}

// The engine's sounds go to a null backend that logs what is played (owned by the audio engine until
// the test sets another); effects on, music off.
inline eng::NullAudioBackend* logSounds() {
    auto backend = std::make_unique<eng::NullAudioBackend>();
    eng::NullAudioBackend* log = backend.get();
    eng::AudioEngine::setBackend(std::move(backend));
    AudioCtrl::isEffectOn = true;
    AudioCtrl::isMusicOn = false;
    return log;
}

// A hall built the way its scene file builds it: the members the board rules use at the places the
// design gives them, then the set-up. The game state and the replay record start fresh.
class HallTest : public EngineTest {
  protected:
    static constexpr float kOriginX = 124, kOriginY = 400;  // shockNode: station 00's corner of the grid
    static constexpr float kTrayX = 320, kTrayY = 230;      // nShape
    static constexpr float kJarY = 1180;                    // trash

    void SetUp() override {
        EngineTest::SetUp();
        eng::FileUtils::getInstance().setSearchPaths(AppDelegate::searchPaths());
        resetState();
        // The player was here earlier today: a hall starts without the sign-in or the calendar.
        const auto [week, text] = takenWeek(kStartTime);
        writeSetting(TextSetting{week.c_str(), ""}, text);
        writeSetting(SettingsKeys::isPopTaskLayer, true);
    }
    void TearDown() override {
        resetState();
        EngineTest::TearDown();
    }

    static void resetState() {
        GameState* s = GameState::getInstance();
        s->boardNode.reset();
        s->stations.clear();
        s->boardDice.clear();
        s->boardOrigin = {};
        s->score = 0;
        s->forcedTopValue = s->forcedDownValue = s->forcedSingleValue = 0;
        s->forcedSingleKind = false;
        s->tutorialStep = -1;
        s->sevenAllowed = false;
        s->rotationEnabled = true;
        InputHolds::getInstance()->clear();
        s->coinsEnabled = true;
        s->coinChance = 10;
        s->coinNum = 0;
        s->duckPercent = 0;
        s->signLayerShowing = false;
        s->taskAutoOpenReady = false;
        s->gameModel = GAME_MODEL::Normal;
        for (int& count : s->itemCounts) count = 0;
        UserReplayTool* replay = UserReplayTool::getInstance();
        replay->clearGameReplayData();
        static_cast<OneStepData&>(*replay) = OneStepData();
    }

    // The hall on the scene with its members; `setUp` runs the scene-loaded set-up.
    GameHallLayer* makeHall(bool setUp = true) {
        GameHallLayer* hall = GameHallLayer::create();
        bind(hall, "shockNode", eng::Node::create(), {kOriginX, kOriginY});
        bind(hall, "nShape", eng::Node::create(), {kTrayX, kTrayY});
        bind(hall, "boardBK", eng::Sprite::create("board_bg.png"), {320, 600});
        bind(hall, "bigDuck", eng::Sprite::create(), {560, 1180});
        bind(hall, "trash", eng::Sprite::create(), {320, kJarY});
        scene()->addChild(hall, 1);
        if (setUp) hall->onNodeLoaded(hall);
        return hall;
    }
    static void bind(GameHallLayer* hall, const char* name, eng::Node* node, const eng::Vec2& at) {
        node->setPosition(at);
        hall->addChild(node);
        hall->assignMember(hall, name, node);
    }

    // The scene file `name` cannot be read from here on: a damaged copy stands in front of it.
    void breakSceneFile(const std::string& name) {
        const std::string folder = dataDir() + "broken/";
        std::filesystem::create_directories(folder);
        std::ofstream(folder + name + ".json") << "{\"root\": ";
        std::vector<std::string> paths = AppDelegate::searchPaths();
        paths.insert(paths.begin(), folder);
        eng::FileUtils::getInstance().setSearchPaths(paths);
    }

    static GameState* state() { return GameState::getInstance(); }
    static Station* station(GameHallLayer* hall, int tag) { return hall->getStationByTag(tag); }
    static DiceShape* piece(GameHallLayer* hall) { return hall->getPiece(); }

    // Dice of one value on these stations, as a restored game has them.
    static void fill(GameHallLayer* hall, std::initializer_list<int> tags, int value = 1) {
        for (int tag : tags) hall->save().placeRestoredDice(tag, value);
    }
    // Every station full except these.
    static void fillAllBut(GameHallLayer* hall, std::initializer_list<int> emptyTags, int firstValue = 1) {
        int value = firstValue;
        for (const Station* s : state()->stations) {
            bool keep = false;
            for (int tag : emptyTags) keep = keep || tag == s->getTag();
            // Values that make no group, so the value assist finds nothing by accident.
            if (!keep) hall->save().placeRestoredDice(s->getTag(), value = value % 6 + 1);
        }
    }

    // A new piece of this kind in the tray, settled.
    DiceShape* deal(GameHallLayer* hall, int kind = 0, PieceEntry entry = PieceEntry::SlideIn) {
        hall->createRandomChoice(kind, entry);
        advance(0.3);
        return piece(hall);
    }

    // Takes the tray piece by its first die and lets go with that die over station `tag`.
    void dropOnStation(GameHallLayer* hall, int tag) { releaseAt(hall, centreOf(station(hall, tag))); }
    // Takes the tray piece by its first die and lets go with that die at `target`: one move a frame,
    // each aiming at what is left of the way, so the piece's lift does not matter.
    void releaseAt(GameHallLayer* hall, const eng::Vec2& target) {
        eng::RefPtr<DiceShape> held(piece(hall));
        eng::Vec2 finger = worldOf(held->getTopDice());
        touchDown(finger);
        constexpr int kSteps = 18;
        for (int i = kSteps; i >= 1; --i) {
            frames(1);
            finger += (target - worldOf(held->getTopDice())) * (1.0f / static_cast<float>(i));
            touchMove(finger);
        }
        touchUp(finger);
    }

    static eng::Vec2 worldOf(const eng::Node* node) {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }
    static eng::Vec2 centreOf(const Station* s) { return s->getPosition(); }
};

// A hall made from its scene file: a recording host behind the bridge, a sound log and the scene-file
// loaders registered.
class HostedHallTest : public HallTest {
  protected:
    void SetUp() override {
        HallTest::SetUp();
        HostBridge::getInstance()->setHost(&host);
        sound = logSounds();
        LoadlytInstance::getInstance()->registerNodeLoaderLibrary();
    }
    void TearDown() override {
        HostBridge::getInstance()->setHost(nullptr);
        AdUtil::clearGlobalData();
        UserBehaviorActive::releaseInstance();
        HallTest::TearDown();
        eng::AudioEngine::setBackend(nullptr);
    }
    // The hall from its scene file on the scene, 0.5 s on; null (and the test failed) when it is not one.
    GameHallLayer* loadHall() {
        auto* loaded =
            dynamic_cast<GameHallLayer*>(LoadlytInstance::getInstance()->load("GameHallLayer", nullptr));
        EXPECT_NE(loaded, nullptr);
        if (!loaded) return nullptr;
        scene()->addChild(loaded);
        advance(0.5);
        return loaded;
    }

    RecordingHost host;
    eng::NullAudioBackend* sound = nullptr;  // owned by the audio engine
};
