/*
 * Sets up the hall screen and connects it to the rest of the game. The scene file's nodes and
 * button names are matched first, through assignMember and resolveSelector; onNodeLoaded then
 * builds the rest in a fixed order, from listeners and stations to the saved game and the timers.
 * Two tables map event names and selector names to handlers, most of which pass the call on to a
 * helper object owned by the hall. The game's state sits in the GameState singleton, which
 * outlives a hall, so set-up also resets what an earlier hall left there.
 */
#include "Classes/GameHallLayer.h"

#include "Classes/AdUtil.h"
#include "Classes/AudioCtrl.h"
#include "Classes/DailyTaskLayer.h"
#include "Classes/FrameBackdrop.h"
#include "Classes/GameHallShared.h"
#include "Classes/GameState.h"
#include "Classes/HallBoard.h"
#include "Classes/HallCoins.h"
#include "Classes/HallDuck.h"
#include "Classes/HallEnd.h"
#include "Classes/HallKeys.h"
#include "Classes/HallSave.h"
#include "Classes/HallScore.h"
#include "Classes/HallSettings.h"
#include "Classes/HallSign.h"
#include "Classes/HallStats.h"
#include "Classes/HallTasks.h"
#include "Classes/HallTouches.h"
#include "Classes/HallTutorial.h"
#include "Classes/HostBridge.h"
#include "Classes/ItemInfo.h"
#include "Classes/LoadlytInstance.h"
#include "Classes/SettingsKeys.h"
#include "Classes/UserBehaviorReport.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/events/KeyPress.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"

using namespace gamehall;

namespace {

constexpr float kTaskBoardClearedAfter = 0.3f;  // a task left from its lost screen

// Custom events the hall answers, in registration order. The handlers of the other screens' events
// join this table with their screens.
struct HallEvent {
    // Handlers are plain function pointers, so a table entry cannot capture anything and gets the
    // hall as an argument.
    const char* name;
    void (*handle)(GameHallLayer& hall, eng::EventCustom* event);
};
// Registration, re-registration and the shutdown after a failed start all walk this table, so a
// new entry is covered by each of them.
const HallEvent kHallEvents[] = {
    {"showDuck", [](GameHallLayer& hall, eng::EventCustom*) { hall.duck().showDuckHelper(); }},
    {"reCreate",
     [](GameHallLayer& hall, eng::EventCustom* e) {
         // The remote values are read again first, so the recreated game runs on the current ones.
         GameHallLayer::getRoCfg();
         hall.end().recreateFunc(e->getText());
     }},
    {"saveToFile", [](GameHallLayer&, eng::EventCustom*) { GameState::getInstance()->saveInfoToFile(); }},
    {"alldiceRemove", [](GameHallLayer& hall, eng::EventCustom*) { hall.end().alldiceRemove(); }},
    {"startRota", [](GameHallLayer& hall, eng::EventCustom*) { hall.end().allDiceMove(); }},
    {"shockNodes", [](GameHallLayer& hall, eng::EventCustom*) { hall.score().shockNodes(); }},
    // The shop registers this twice; one event runs both, which do the same.
    {"stopAnimation", [](GameHallLayer& hall, eng::EventCustom*) { hall.stopAllItemAnimation(); }},
    {"stopAnimation", [](GameHallLayer& hall, eng::EventCustom*) { hall.stopAllItemAnimation(); }},
    // The picker's reward, as "randomChoice%d" of its choice.
    {"randomChoice1", [](GameHallLayer& hall, eng::EventCustom*) { hall.duck().takeDuckReward(1); }},
    {"randomChoice2", [](GameHallLayer& hall, eng::EventCustom*) { hall.duck().takeDuckReward(2); }},
    {"randomChoice3", [](GameHallLayer& hall, eng::EventCustom*) { hall.duck().takeDuckReward(3); }},
    {"resue", [](GameHallLayer& hall, eng::EventCustom*) { hall.end().clearAndRescue(); }},
    {"closeSetup", [](GameHallLayer& hall, eng::EventCustom*) { hall.settings().close(); }},
    {"showStats", [](GameHallLayer& hall, eng::EventCustom*) { hall.stats().show(); }},
    {"diceLook", [](GameHallLayer& hall, eng::EventCustom*) { hall.settings().refreshDiceLook(); }},
    {"addSign", [](GameHallLayer& hall, eng::EventCustom*) { hall.sign().open(); }},
    {"comeToForeground", [](GameHallLayer& hall, eng::EventCustom*) { hall.sign().followToday(); }},
    {"reFreshItemBoard", [](GameHallLayer& hall, eng::EventCustom*) { hall.reFreshPropLayer(false); }},
    {"refreshCoin", [](GameHallLayer& hall, eng::EventCustom*) { hall.coins().refresh(); }},
    {"itemOO",
     [](GameHallLayer& hall, eng::EventCustom* e) { hall.changeOneOne(std::atoi(e->getText().c_str())); }},
    {"changePercent",
     [](GameHallLayer& hall, eng::EventCustom* e) {
         hall.duck().changePercent(std::atoi(e->getText().c_str()));
     }},
    {"downAndOver", [](GameHallLayer& hall, eng::EventCustom*) { hall.end().downAndOverEvent(); }},
    {eng::kEventKeyPressed,
     [](GameHallLayer& hall, eng::EventCustom* e) { hall.keys().onKeyPressed(e->getText()); }},
    {"openTask",
     [](GameHallLayer& hall, eng::EventCustom*) { hall.tasks().changeGameModel(GAME_MODEL::Task); }},
    {"taskRefresh", [](GameHallLayer& hall, eng::EventCustom*) { hall.tasks().taskRefresh(); }},
    {"taskClose",
     [](GameHallLayer& hall, eng::EventCustom*) {
         hall.tasks().taskClose();
         // The screen closes first and the board is emptied a moment later, through a named
         // one-shot timer.
         hall.scheduleOnce([](float) { GameState::getInstance()->clearBoard(); }, kTaskBoardClearedAfter,
                           "clearboard");
     }},
};

// Button handlers of the hall's scene file, by selector name. Other selectors resolve to nothing.
struct HallSelector {
    const char* name;
    void (*handle)(GameHallLayer& hall, eng::Ref* sender, eng::Control::EventType event);
};
// The method is a template argument, so each use yields a plain function that fits the selector
// table. The second template does the same for methods of the tasks helper.
template <void (GameHallLayer::*handle)(eng::Ref*, eng::Control::EventType)>
void onHall(GameHallLayer& hall, eng::Ref* sender, eng::Control::EventType event) {
    (hall.*handle)(sender, event);
}
template <void (HallTasks::*handle)(eng::Ref*, eng::Control::EventType)>
void onTasks(GameHallLayer& hall, eng::Ref* sender, eng::Control::EventType event) {
    (hall.tasks().*handle)(sender, event);
}
const HallSelector kHallSelectors[] = {
    {"addbtn",
     [](GameHallLayer& hall, eng::Ref* s, eng::Control::EventType e) { hall.coins().buyButton(s, e); }},
    {"setbtn",
     [](GameHallLayer& hall, eng::Ref* s, eng::Control::EventType e) { hall.settings().pauseButton(s, e); }},
    {"ItemUse", onHall<&GameHallLayer::ItemUseCall>},
    {"ItemUse1", onHall<&GameHallLayer::ItemUseCall1>},
    {"ItemUse2", onHall<&GameHallLayer::ItemUseCall2>},
    {"ItemUse3", onHall<&GameHallLayer::ItemUseCall3>},
    {"calendarbtn", onTasks<&HallTasks::calendarBtn>},
    {"taskClosebtn", onTasks<&HallTasks::taskCloseBtn>},
    {"taskRefreshbtn", onTasks<&HallTasks::taskRefreshBtn>},
};

}  // namespace

GameHallLayer* GameHallLayer::create() {
    return eng::createAutoreleased<GameHallLayer>();
}

// Each helper receives the hall while the hall is still being built. A helper's constructor may
// keep the reference, but must not count on the other helpers being there yet. The hall owns them
// all, so they go when it does.
GameHallLayer::GameHallLayer()
    : board_(std::make_unique<HallBoard>(*this)),
      coins_(std::make_unique<HallCoins>(*this)),
      duck_(std::make_unique<HallDuck>(*this)),
      end_(std::make_unique<HallEnd>(*this)),
      keys_(std::make_unique<HallKeys>(*this)),
      save_(std::make_unique<HallSave>(*this)),
      score_(std::make_unique<HallScore>(*this)),
      settings_(std::make_unique<HallSettings>(*this)),
      sign_(std::make_unique<HallSign>(*this)),
      stats_(std::make_unique<HallStats>(*this)),
      tasks_(std::make_unique<HallTasks>(*this)),
      touches_(std::make_unique<HallTouches>(*this)),
      tutorial_(std::make_unique<HallTutorial>(*this)) {}

GameHallLayer::~GameHallLayer() {
    // The settings object and the event dispatcher can outlive the hall, so callbacks that lead
    // back to it must be taken out here.
    eng::Settings::getInstance().setSaveFailureListener(nullptr);
    // The director may already be gone at shutdown; then there is no dispatcher left to clear.
    if (eng::Director* director = eng::Director::peekInstance())
        for (auto& listener : listeners_) director->getEventDispatcher().removeEventListener(listener.get());
}

// Scene members of the hall file; the hall keeps a reference to each one it is given. Made on first
// use, so other files' start-up code can read it.
const std::vector<std::string>& GameHallLayer::memberNames() {
    static const std::vector<std::string> names = {
        "shockNode",    "nShape",        "boardBK",       "bigDuck",
        "trash",        "quan",          "trashleft",     "trashright",
        "leftParent",   "rightParent",   "leftIcon",      "rightIcon",
        "leftNum",      "rightNum",      "remainNum",     "bestScore",
        "ge",           "shi",           "bai",           "qian",
        "bar",          "item1",         "item2",         "item3",
        "lb1",          "lb2",           "lb3",           "itemBar",
        "BtnSp",        "coinPos",       "CoinLogo",      "coinNumParent",
        "plusTop",      "plusDown",      "nodeTopNode",   "nodeTopNodeTask",
        "taskcloseUp",  "taskcloseDown", "taskrefreshUp", "taskrefreshDown",
        "calendarData", "calendarUp",    "calendarDown",  "bgcolor",
        "setup",        "pauseUp",       "pauseDown",     "nodePause"};
    return names;
}

// The scene's members are not assigned yet at this point, so the real set-up waits for
// onNodeLoaded.
bool GameHallLayer::init() {
    return eng::Layer::init();
}

bool GameHallLayer::assignMember(eng::Ref*, const std::string& name, eng::Node* node) {
    return members_.assign(name, node);
}

// Gives null for a name the scene file did not supply, so callers test the result before using it.
eng::Node* GameHallLayer::member(const std::string& name) const {
    return members_.get(name);
}

bool GameHallLayer::isMember(const eng::Node* node) const {
    return members_.contains(node);
}

// Drops the hall's own marks of a move in progress: the chains and the flag canLayOn sets for an
// item effect. Delayed merge callbacks that are already running hold their own copy of the chain
// and are not stopped here.
void GameHallLayer::forgetUnsettledMove() {
    chains_.clear();
    itemMoveUnsettled = false;
}

// Returns null, with nothing added, when the file cannot be read, so a caller must test the
// result. The name lets other code find the open screen among the hall's children.
eng::Node* GameHallLayer::openScreen(const char* file, const char* name, int z) {
    eng::Node* screen = LoadlytInstance::getInstance()->load(file, nullptr);
    if (!screen) {
        LOG_WARN("hall: the scene file %s could not be read; the screen \"%s\" is left out", file, name);
        return nullptr;
    }
    screen->setName(name);
    addChild(screen, z);
    return screen;
}

// The handler captures this hall, so it must not be called after the hall is gone. An unknown name
// gives an empty handler.
eng::Control::Handler GameHallLayer::resolveSelector(eng::Ref*, const std::string& name) {
    for (const HallSelector& selector : kHallSelectors)
        if (name == selector.name) {
            auto handle = selector.handle;
            return [this, handle](eng::Ref* sender, eng::Control::EventType event) {
                handle(*this, sender, event);
            };
        }
    return nullptr;
}

// Runs once the scene's nodes are in place. The order of the steps matters, since later ones read
// what earlier ones have set.
void GameHallLayer::onNodeLoaded(eng::Node*) {
    GameState* state = GameState::getInstance();
    // A missing member is logged and set-up goes on; the uses below check for null themselves.
    for (const char* needed : {"shockNode", "nShape", "boardBK", "trash"})
        if (!member(needed)) LOG_WARN("hall: the scene file has no member \"%s\"", needed);
    showBanner();
    // Without a banner its strip would be an empty band.
    if (!hasBanner())
        if (eng::Node* strip = getChildByName("banner")) strip->setVisible(false);
    loadInter();
    loadVideo();
    state->boardNode = this;
    if (eng::Node* shock = member("shockNode")) state->boardOrigin = shock->getPosition();
    // This also switches saving on, so it must come before the station check, which may switch it
    // off again for good.
    startCustonListener();
    save().watch();
    // Empties the shared station list, so it has to run before loadStations fills it.
    initUI();
    keys().start();
    AudioCtrl::applySoundSwitch();
    if (!board().loadStations()) {
        // A board without stations would count as full and its saved game be taken for lost: the
        // hall answers no event (nothing saves over the stored game) and the run ends.
        for (const HallEvent& event : kHallEvents)
            eng::Director::getInstance()->getEventDispatcher().removeCustomEventListeners(event.name);
        listeners_.clear();
        state->setSaving(false, "the board has no stations");
        eng::Director::getInstance()->end(eng::kExitCannotStart);
        // Leaving here skips the loading of the saved game and the start of the timers.
        return;
    }
    score().initScore();
    coins().init();
    reFreshPropLayer(true);
    coins().refresh();
    tutorial().start();
    // The saved game is loaded when the stations and the fresh score are there to receive it; the
    // restored counters are shown after that.
    save().load();
    createRandomChoice(0);
    score().showRestoredCounters();
    tasks().initCalendar();
    getRoCfg();
    if (eng::Node* coinLogo = member("CoinLogo"); coinLogo && !state->coinsEnabled)
        coinLogo->setVisible(false);
    UserBehaviorReport::getInstance()->FirebaseLogCommon("game_start", "coin_num",
                                                         std::to_string(state->coinNum));
    // The timers start last but one, when the board and the counters are ready for them.
    state->restartSchedule();
    state->restartTimerSchedule();
    sign().followToday();
}

// ------------ remote values

void GameHallLayer::getRoCfg() {
    // Remote values come from a server: one outside its sane range keeps the game's default (a
    // negative video reward would take coins).
    const struct {
        const char* key;
        // A pointer to member lets one loop write four different fields of the game state.
        int GameState::*field;
        int low, high, fallback;
    } kRemote[] = {
        {"CoinPercent", &GameState::coinChance, 0, 100, 10},
        {"ShowGradeScore", &GameState::gradeScoreThreshold, 0, GameState::kMaxScore, 1000},
        {"BuyItemNum", &GameState::buyItemNum, 1, 99, 1},
        {"RwdAddCoinNum", &GameState::rewardAddCoinNum, 0, GameState::kMaxCoins, 1000},
    };
    GameState* state = GameState::getInstance();
    for (const auto& remote : kRemote) {
        const int value = getRomoteCfg(remote.key);
        // Both ends of the range count as sane. A CoinPercent of 150 is above 100, so 10 is
        // stored; 0 is inside the range and is kept. A BuyItemNum of 0 is below 1 and becomes 1.
        const bool sane = value >= remote.low && value <= remote.high;
        if (!sane)
            LOG_WARN("remote value %s = %d is outside %d..%d; %d serves", remote.key, value, remote.low,
                     remote.high, remote.fallback);
        // The field is written in either case, so a bad value also replaces a good one from an
        // earlier read.
        state->*remote.field = sane ? value : remote.fallback;
    }
}

void GameHallLayer::startCustonListener() {
    eng::EventDispatcher& dispatcher = eng::Director::getInstance()->getEventDispatcher();
    // A hall made again must not answer twice.
    for (const HallEvent& event : kHallEvents) dispatcher.removeCustomEventListeners(event.name);
    listeners_.clear();
    // Adding waits until all names are cleared. "stopAnimation" is in the table twice, and
    // clearing inside this loop would remove its first registration when the second came round.
    for (const HallEvent& event : kHallEvents) listenTo(event.name, event.handle);
    // Saving is allowed from here on, with the listener for "saveToFile" in place.
    GameState::getInstance()->setSaving(true, "the hall is set up");
}

// The listener is kept so that the destructor can remove exactly this one. Its callback holds a
// bare pointer to the hall and must not outlast it.
void GameHallLayer::listenTo(const char* name, void (*handle)(GameHallLayer&, eng::EventCustom*)) {
    listeners_.push_back(eng::Director::getInstance()->getEventDispatcher().addCustomEventListener(
        name, [this, handle](eng::EventCustom* e) { handle(*this, e); }));
}

void GameHallLayer::initUI() {
    GameState* state = GameState::getInstance();
    // The lists live in the shared state and may still hold an earlier hall's stations and dice.
    state->stations.clear();
    state->boardDice.clear();
    // Member names and node names are separate, so these nodes are named here to be found by name
    // as well. The tray's two names differ: member "nShape", node "nodeShape".
    if (eng::Node* duck = member("bigDuck")) duck->setName("bigDuck");
    if (eng::Node* tray = member("nShape")) tray->setName("nodeShape");
    if (eng::Node* dimmer = member("bgcolor")) {
        dimmer->runAction(eng::FadeTo::create(0.3f, 0));
        // The dimmer lies at 1000 and the setup panel at 1001, so the panel stays bright while the
        // hall behind it is dimmed.
        dimmer->setLocalZOrder(1000);
    }
    if (eng::Node* setup = member("setup")) setup->setLocalZOrder(1001);
    duck().initBar();
    // The bar slides whatever holds the icons; the shop flies bought items to where they sit.
    if (eng::Node* icon = member("item1")) itemSlide_ = icon->getParent();
    if (FrameBackdrop* bands = FrameBackdrop::create("hall_bg.png")) {
        addChild(bands, FrameBackdrop::kOnTop);
        // The bars along the design's edges go on to the frame's edges.
        for (eng::Node* bar : {getChildByName("topBar"), getChildByName("banner"), itemSlide_.get()})
            bands->reach(dynamic_cast<eng::Sprite*>(bar));
        bands->dimWith(member("bgcolor"));
    }
    // Member names count from 1 and positions from 0: "item1" fills entry 0. A missing icon leaves
    // its entry unchanged.
    for (int i = 0; i < 3; ++i)
        if (eng::Node* icon = member("item" + std::to_string(i + 1))) state->itemIconPos[i] = worldOf(icon);
    // Starts from zero, so a count left by an earlier hall plays no part when the stored one is
    // set.
    state->coinNum = 0;
    state->setCoinNum(readSetting(SettingsKeys::coinNum));
    state->abandonMove();  // a move left unsettled by an earlier hall is over
    // Slots count from 1 up to and including kCount, unlike the icon positions above.
    for (int slot = 1; slot <= ItemInfo::kCount; ++slot) ItemInfo::ofSlot(slot).readCount();
}
