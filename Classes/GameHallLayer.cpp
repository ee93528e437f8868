#include "Classes/GameHallLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Classes/AdUtil.h"
#include "Classes/AudioCtrl.h"
#include "Classes/DiceShape.h"
#include "Classes/GameState.h"
#include "Classes/HostBridge.h"
#include "Classes/LoadlytInstance.h"
#include "Classes/NewPlayerLead.h"
#include "Classes/NumberScroller.h"
#include "Classes/PieceTurn.h"
#include "Classes/SettingLayer.h"
#include "Classes/SettingsKeys.h"
#include "Classes/SpecialEfficiency.h"
#include "Classes/Station.h"
#include "Classes/UserBehaviorReport.h"
#include "Classes/UserReplayTool.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/platform/audio/AudioEngine.h"
#include "engine/platform/Plist.h"
#include "engine/scene/SceneAnimationManager.h"
#include "engine/ui/LoadingBar.h"

namespace {


// Custom events the hall answers, in registration order. The handlers of the other screens' events
// join this table with their screens.
struct HallEvent {
    const char* name;
    void (*handle)(GameHallLayer& hall, eng::EventCustom* event);
};
const HallEvent kHallEvents[] = {
    {"reCreate", [](GameHallLayer& hall, eng::EventCustom* e) { GameHallLayer::getRoCfg(); hall.recreateFunc(e->getText()); }},
    {"saveToFile", [](GameHallLayer&, eng::EventCustom*) { GameState::getInstance()->saveInfoToFile(); }},
    {"alldiceRemove", [](GameHallLayer& hall, eng::EventCustom*) { hall.alldiceRemove(); }},
    {"startRota", [](GameHallLayer& hall, eng::EventCustom*) { hall.allDiceMove(); }},
    {"shockNodes", [](GameHallLayer& hall, eng::EventCustom*) { hall.shockNodes(); }},
    {"resue", [](GameHallLayer& hall, eng::EventCustom*) { hall.clearAndRescue(); }},
    {"closeSetup", [](GameHallLayer& hall, eng::EventCustom*) { hall.closeSetup(); }},
    {"refreshCoin", [](GameHallLayer& hall, eng::EventCustom*) { hall.refreshCoin(); }},
    {"changePercent", [](GameHallLayer& hall, eng::EventCustom* e) { hall.changePercent(std::atoi(e->getText().c_str())); }},
    {"downAndOver", [](GameHallLayer& hall, eng::EventCustom*) { hall.downAndOverEvent(); }},
};

// Button handlers of the hall's scene file, by selector name. Other selectors resolve to nothing.
struct HallSelector {
    const char* name;
    void (GameHallLayer::*handle)(eng::Ref* sender, eng::Control::EventType event);
};
const HallSelector kHallSelectors[] = {
    {"addbtn", &GameHallLayer::buyCoin},
    {"setbtn", &GameHallLayer::btnPauseCloseCallFunc},
};

constexpr int kPieceZ = 104;
constexpr int kPromptZ = 4;
constexpr int kStationZ = 2;
// A landed die's draw order is this minus its station tag, so lower rows draw over upper ones.
constexpr int kLandedZBase = 55;
constexpr float kLandHalfWidth = 46;
constexpr float kLandHalfHeight = 52;
constexpr float kLandLift = 15;  // the landing window sits this much below the station centre
constexpr float kDragStep = 5;   // a single move step longer than this makes the touch a drag
constexpr float kLiftStep = 20;  // raised twice on the first drag step
constexpr float kTopBand = 100;  // below the jar: the piece no longer follows the finger up
constexpr float kFarAbove = 60;  // finger this far above the piece: the piece jumps to it
constexpr float kTrayDrop = -5;
constexpr float kFlySeconds = 0.1f;
constexpr float kFlyLift = 10;
constexpr float kMergeDelay = 0.3f;
constexpr float kNextPieceDelay = 0.4f;
constexpr float kBackToTraySeconds = 0.2f;
constexpr int kBackToTrayTag = 7301;  // the flight back to the tray, stopped when the piece is taken again
// Fewer empty stations than this and pairs come more often.
constexpr int kLowSpace = 7;

eng::Vec2 worldOf(const eng::Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}

bool hasCoin(const eng::Node* die) {
    return die && die->getChildByName("hasCoin") != nullptr;
}

}  // namespace

GameHallLayer* GameHallLayer::create() {
    return eng::createAutoreleased<GameHallLayer>();
}

GameHallLayer::~GameHallLayer() {
    if (eng::Director* director = eng::Director::peekInstance())
        for (auto& listener : listeners_) director->getEventDispatcher().removeEventListener(listener.get());
}

// Scene members of the hall file; the hall keeps a reference to each one it is given. Made on first
// use, so other files' start-up code can read it.
const std::vector<std::string>& GameHallLayer::memberNames() {
    static const std::vector<std::string> names = {
        "shockNode",    "nShape",        "boardBK",       "bigDuck",         "trash",        "quan",
        "trashleft",    "trashright",    "leftParent",    "rightParent",     "leftIcon",     "rightIcon",
        "leftNum",      "rightNum",      "remainNum",     "bestScore",       "ge",           "shi",
        "bai",          "qian",          "bar",           "item1",           "item2",        "item3",
        "lb1",          "lb2",           "lb3",           "itemBar",         "BtnSp",        "coinPos",
        "CoinLogo",     "coinNumParent", "plusTop",       "plusDown",        "nodeTopNode",  "nodeTopNodeTask",
        "taskcloseUp",  "taskcloseDown", "taskrefreshUp", "taskrefreshDown", "calendarData", "calendarUp",
        "calendarDown", "bgcolor",       "setup",         "pauseUp",         "pauseDown",    "nodePause"};
    return names;
}

bool GameHallLayer::init() {
    return eng::Layer::init();
}

bool GameHallLayer::assignMember(eng::Ref*, const std::string& name, eng::Node* node) {
    return members_.assign(name, node);
}

eng::Node* GameHallLayer::member(const std::string& name) const {
    return members_.get(name);
}

bool GameHallLayer::isMember(const eng::Node* node) const {
    return members_.contains(node);
}

eng::Control::Handler GameHallLayer::resolveSelector(eng::Ref*, const std::string& name) {
    for (const HallSelector& selector : kHallSelectors)
        if (name == selector.name) {
            auto handle = selector.handle;
            return [this, handle](eng::Ref* sender, eng::Control::EventType event) {
                (this->*handle)(sender, event);
            };
        }
    return nullptr;
}

void GameHallLayer::onNodeLoaded(eng::Node*) {
    GameState* state = GameState::getInstance();
    for (const char* needed : {"shockNode", "nShape", "boardBK", "trash"})
        if (!member(needed)) LOG_WARN("hall: the scene file has no member \"%s\"", needed);
    showBanner();
    loadInter();
    loadVideo();
    state->boardNode = this;
    if (eng::Node* shock = member("shockNode")) state->boardOrigin = shock->getPosition();
    startCustonListener();
    initUI();
    AudioCtrl::applySoundSwitch();
    loadStations();
    initScore();
    // The item bar joins here, around the coin counter, once it is written.
    initCoin();
    refreshCoin();
    initNewLead();
    loadFromFile();
    createRandomChoice(0, 0);
    // A restored full meter brings the duck back (-2 adds nothing); otherwise only the display refreshes.
    scoreChangeFunc(state->duckPercent == 100 ? -2 : 0);
    // The task calendar joins here once it is written.
    getRoCfg();
    if (eng::Node* coinLogo = member("CoinLogo"); coinLogo && !state->coinsEnabled)
        coinLogo->setVisible(false);
    UserBehaviorReport::getInstance()->FirebaseLogCommon("game_start", "coin_num", std::to_string(state->coinNum));
    state->restartSchedule();
    state->restartTimerSchedule();
}

// ------------ remote values

void GameHallLayer::getRoCfg() {
    GameState* state = GameState::getInstance();
    state->coinChance = getRomoteCfg("CoinPercent");
    state->gradeScoreThreshold = getRomoteCfg("ShowGradeScore");
    state->buyItemNum = getRomoteCfg("BuyItemNum");
    state->rewardAddCoinNum = getRomoteCfg("RwdAddCoinNum");
}

void GameHallLayer::startCustonListener() {
    eng::EventDispatcher& dispatcher = eng::Director::getInstance()->getEventDispatcher();
    // A hall made again must not answer twice.
    for (const HallEvent& event : kHallEvents) dispatcher.removeCustomEventListeners(event.name);
    listeners_.clear();
    for (const HallEvent& event : kHallEvents) listenTo(event.name, event.handle);
}

void GameHallLayer::listenTo(const char* name, void (*handle)(GameHallLayer&, eng::EventCustom*)) {
    listeners_.push_back(eng::Director::getInstance()->getEventDispatcher().addCustomEventListener(
        name, [this, handle](eng::EventCustom* e) { handle(*this, e); }));
}

void GameHallLayer::initUI() {
    GameState* state = GameState::getInstance();
    state->stations.clear();
    state->boardDice.clear();
    if (eng::Node* duck = member("bigDuck")) duck->setName("bigDuck");
    if (eng::Node* tray = member("nShape")) tray->setName("nodeShape");
    if (eng::Node* dimmer = member("bgcolor")) {
        dimmer->runAction(eng::FadeTo::create(0.3f, 0));
        dimmer->setLocalZOrder(1000);
    }
    if (eng::Node* setup = member("setup")) setup->setLocalZOrder(1001);
    initDuckBar();
    // The item slots are set up here once they are written.
    state->coinNum = 0;
    state->setCoinNum(readSetting(SettingsKeys::coinNum));
    for (int i = 0; i < 3; ++i) state->itemCounts[i] = readSetting(SettingsKeys::itemNum[i]);
}

// ---------------------------------------------------------------- board and stations

void GameHallLayer::loadStations() {
    GameState* state = GameState::getInstance();
    std::optional<eng::PlistValue> layout = eng::Plist::load("stationPoints.plist");
    if (!layout) {
        LOG_WARN("hall: stationPoints.plist is missing or malformed; the board has no stations");
        return;
    }
    const eng::PlistValue::Array& rows = layout->asArray();
    for (size_t i = 0; i < rows.size(); ++i) {
        const eng::PlistValue::Array& cells = rows[i].asArray();
        for (size_t j = 0; j < cells.size(); ++j) {
            const eng::PlistValue& cell = cells[j];
            const eng::Vec2 point(static_cast<float>(cell["x"].asDouble()),
                                  static_cast<float>(cell["y"].asDouble()));
            Station* station = Station::create(point, false, true);
            if (!station) continue;
            station->setStationType(false);
            char key[32];
            std::snprintf(key, sizeof key, "%i%i", static_cast<int>(i), static_cast<int>(j));
            station->setKey(key);
            station->setTag(std::atoi(key));
            state->stations.push_back(station);
            addChild(station, kStationZ);
        }
    }
}

Station* GameHallLayer::getStationByTag(int tag) const {
    for (Station* station : GameState::getInstance()->stations)
        if (station->getTag() == tag) return station;
    return nullptr;
}

bool GameHallLayer::isfind(int n) const {
    const std::string key = Station::keyOf(n);
    for (const Station* station : GameState::getInstance()->stations)
        if (station->getmKey() == key) return !station->getStationType();
    return false;
}

void GameHallLayer::setHasFriendKey() {
    for (Station* station : GameState::getInstance()->stations) {
        const int v = std::atoi(station->getmKey().c_str());
        if (station->getStationType()) {
            station->setHasFriend(false);
            continue;
        }
        station->setHasFriend((v % 10 != 0 && isfind(v - 1)) || (v % 10 != 4 && isfind(v + 1)) ||
                              (!(v >= 40 && v <= 49) && isfind(v + 10)) ||
                              (!(v >= -9 && v <= 9) && isfind(v - 10)));
    }
}

int GameHallLayer::checkBlankStation() {
    const GameState* state = GameState::getInstance();
    setHasFriendKey();
    int empty = 0, withFriend = 0;
    for (const Station* station : state->stations) {
        if (!station->getStationType()) ++empty;
        if (station->getHasFriend()) ++withFriend;
    }
    if (state->stations.empty()) {
        lowSpaceFlag = true;
        return 0;
    }
    if (empty < kLowSpace) {
        lowSpaceFlag = true;
        if (empty == 0) return 0;
    }
    if (withFriend > 0) return 2;
    if (getChildByName("DuckAlive"))
        if (eng::Node* duck = member("bigDuck"))
            NewPlayerLead::create()->clickAction(duck->getPosition() + eng::Vec2(-30, 30), true, 105);
    if (assistLeft > 0) {
        findCanAliveNum();
        --assistLeft;
    }
    return 1;
}

// ---------------------------------------------------------------- dealing

void GameHallLayer::createRandomChoice(int kind, int entry) {
    if (eng::Node* old = getChildByName("choiceNodeExit")) old->removeFromParent(true);
    DiceShape* piece = DiceShape::create(getDiceShapetype(kind));
    if (!piece) return;
    AudioCtrl::playEffect("diushaizi.mp3");
    piece->initChoiceWithType(entry);
    piece->setName("choiceNodeExit");
    addChild(piece, kPieceZ);
    piece->setPosition(trayPosition());

    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this, piece](eng::Touch* t, eng::Event*) {
        return onPieceTouchBegan(t, piece);
    };
    listener->onTouchMoved = [this, piece](eng::Touch* t, eng::Event*) { onPieceTouchMoved(t, piece); };
    listener->onTouchEnded = [this, piece](eng::Touch* t, eng::Event*) { onPieceTouchEnded(t, piece); };
    // The system took the finger away: no drop and no turn, the piece goes back to the tray.
    listener->onTouchCancelled = [this, piece](eng::Touch*, eng::Event*) {
        GameState::getInstance()->inputLocked = false;
        clearPrompt();
        hasDragged = liftedFirst = liftedSecond = false;
        sendBackToTray(piece);
    };
    eng::Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener,
                                                                                              piece);
}

void GameHallLayer::removeChoiceAndSaveInfo(int kind, int entry) {
    if (eng::Node* old = getChildByName("choiceNodeExit")) old->removeFromParent(true);
    createRandomChoice(kind, entry);
}

int GameHallLayer::getDiceShapetype(int kind) {
    const int space = checkBlankStation();
    if (space == 0) {
        // The caller still builds a single die: a rescue leaves it to play next.
        toGameOver();
        return 0;
    }
    int chosen = DiceShape::kSingle;
    if (space == 2) {
        const int score = GameState::getInstance()->score;
        auto singleBelow = [](int percent) {
            return std::rand() % 100 < percent ? DiceShape::kSingle : DiceShape::kPair;
        };
        if (score <= 300) {
            DiceShape::reseed();
            chosen = std::rand() % 2 + 1;
        } else if (score <= 900) {
            chosen = singleBelow(40);
        } else {
            chosen = singleBelow(30);
        }
        if (lowSpaceFlag) {
            lowSpaceFlag = false;
            chosen = singleBelow(30);
        }
    }
    return kind != 0 ? kind : chosen;
}

int GameHallLayer::boardValueAt(int tag) const {
    const std::string name = Station::keyOf(tag);
    for (const auto& die : GameState::getInstance()->boardDice)
        if (die->getName() == name) return die->getTag();
    return 0;
}

void GameHallLayer::findCanAliveNum() {
    GameState* state = GameState::getInstance();
    auto isValue = [](int v) { return v >= 1 && v <= DiceShape::kMagicBox; };
    for (const Station* station : state->stations) {
        if (station->getStationType()) continue;
        const int t = station->getTag();
        const int above = boardValueAt(t + 10), below = boardValueAt(t - 10);
        const int right = boardValueAt(t + 1), left = boardValueAt(t - 1);
        int found = 0;
        if (above == below || above == right || above == left) {
            if (!isValue(above)) continue;
            found = above;
        } else if (left == right || left == below) {
            if (isValue(left)) found = left;
        } else if (isValue(below) && below == right) {
            found = below;
        }
        if (found) {
            state->forcedSingleValue = found;
            return;
        }
    }
}

eng::Vec2 GameHallLayer::trayPosition() const {
    const eng::Node* tray = member("nShape");
    return (tray ? tray->getPosition() : eng::Vec2()) + eng::Vec2(0, kTrayDrop);
}

DiceShape* GameHallLayer::getPiece() const {
    return getChildByName<DiceShape*>("choiceNodeExit");
}

// ---------------------------------------------------------------- landing

bool GameHallLayer::indectInclude(const Station* station, const eng::Vec2& p) const {
    const eng::Vec2& s = station->getPosition();
    return std::fabs(p.x - s.x) <= kLandHalfWidth && std::fabs(p.y + kLandLift - s.y) <= kLandHalfHeight &&
           !station->getStationType();
}

bool GameHallLayer::indectIncludeTwo(const Station* station, const eng::Vec2& first, const eng::Vec2& second,
                                     const std::string& orientation) const {
    const int partnerTag = station->getTag() + convertType(orientation);
    if (partnerTag < 0 || partnerTag > 44) return false;
    const Station* partner = getStationByTag(partnerTag);
    return partner && !station->getStationType() && !partner->getStationType() &&
           indectInclude(station, first) && indectInclude(partner, second);
}

int GameHallLayer::convertType(const std::string& orientation) {
    return PieceTurn::offsetOf(orientation);
}

void GameHallLayer::clearPrompt() {
    for (const char* name : {"promptTop", "promptDown", "prompt"}) removeChildByName(name);
}

void GameHallLayer::addPrompt(const char* name, const Station* station) {
    eng::Sprite* prompt = eng::Sprite::create("tishi.png");
    prompt->setPosition(station->getPosition() - eng::Vec2(0, 3));
    addChild(prompt, kPromptZ, name);
}

void GameHallLayer::showMagicBox(eng::Node* die) {
    die->removeChildByName("shadow");
    die->runAction(eng::Sequence::create(
        SpecialEfficiency::instance()->magicBoxRota(), eng::CallFunc::create([die] {
            die->runAction(eng::RepeatForever::create(SpecialEfficiency::instance()->magicBoxRepeat()));
        })));
}

eng::Sprite* GameHallLayer::dropDie(int value, const eng::Vec2& p, const Station* s, bool landingSound) {
    eng::Sprite* die = SpecialEfficiency::instance()->createDiceWithShadow(value);
    die->setPosition(p);
    const int z = kLandedZBase - s->getTag();
    die->runAction(
        eng::Sequence::create(eng::MoveTo::create(kFlySeconds, s->getPosition() + eng::Vec2(0, kFlyLift)),
                              eng::CallFunc::create([die, z, landingSound] {
                                  die->setLocalZOrder(z);
                                  if (landingSound) AudioCtrl::playEffect("shaizifangxia.mp3");
                              }),
                              eng::MoveBy::create(kFlySeconds, {0, -kFlyLift})));
    die->setTag(value);
    if (value == DiceShape::kMagicBox) showMagicBox(die);
    die->setName(Station::keyOf(s->getTag()));
    return die;
}

bool GameHallLayer::canLayOn(DiceShape* piece, const eng::Vec2& first, const eng::Vec2& second) {
    // A single or item piece has no second point.
    return second.x == 0 ? layOnSingle(piece, first) : layOnPair(piece, first, second);
}

bool GameHallLayer::layOnSingle(DiceShape* piece, const eng::Vec2& first) {
    GameState* state = GameState::getInstance();
    UserReplayTool* replay = UserReplayTool::getInstance();
    replay->BrokenArr.clear();
    Station* station = nullptr;
    for (Station* s : state->stations)
        if (indectInclude(s, first)) {
            station = s;
            break;
        }
    if (!station) return false;

    const int value = piece->getTopColorType();
    eng::Sprite* die = dropDie(value, first, station, true);
    const bool coin = hasCoin(piece->getTopDice());
    if (coin) SpecialEfficiency::instance()->addDiceCoin(die);
    addChild(die, piece->getLocalZOrder());
    station->setStationType(true);
    state->boardDice.push_back(die);
    replay->setSingleStep(value, station->getTag(), coin);

    if (value < DiceShape::kFirstItem) {
        die->setContentSize({Station::kWidth, Station::kHeight});
        eng::RefPtr<eng::Node> placed(die);
        runAction(
            eng::Sequence::create(eng::DelayTime::create(kMergeDelay), eng::CallFunc::create([this, placed] {
                                      deleteVec.push_back(placed);
                                      searchedVec.push_back(placed);
                                      firstResolveDie = placed;
                                      clearOne();
                                  })));
        replay->nowStepUpload();
    } else {
        // The item's effect locks input until it is done, and sends the move record itself.
        state->inputLocked = true;
        effectsIdle = false;
        // The item's effect (checkItemEffect) starts here once it is written.
    }
    afterPlacement();
    piece->removeFromParent();
    return true;
}

bool GameHallLayer::layOnPair(DiceShape* piece, const eng::Vec2& first, const eng::Vec2& second) {
    GameState* state = GameState::getInstance();
    UserReplayTool* replay = UserReplayTool::getInstance();
    replay->BrokenArr.clear();
    const std::string orientation = piece->getNowRotiType();
    Station* station = nullptr;
    for (Station* s : state->stations)
        if (indectIncludeTwo(s, first, second, orientation)) {
            station = s;
            break;
        }
    if (!station) return false;
    const int partnerTag = station->getTag() + convertType(orientation);
    Station* partner = getStationByTag(partnerTag);

    const int topValue = piece->getTopColorType(), downValue = piece->getDownColorType();
    eng::Sprite* top = dropDie(topValue, first, station, false);
    const bool topCoin = hasCoin(piece->getTopDice());
    if (topCoin) SpecialEfficiency::instance()->addDiceCoin(top);
    addChild(top);
    top->setContentSize({Station::kWidth, Station::kHeight});
    station->setStationType(true);

    eng::Sprite* down = dropDie(downValue, second, partner, true);
    addChild(down);
    down->setContentSize({Station::kWidth, Station::kHeight});
    const bool downCoin = hasCoin(piece->getDownDice());
    if (downCoin) SpecialEfficiency::instance()->addDiceCoin(down);
    partner->setStationType(true);
    // Until they land, the die lower on the screen is drawn over the other.
    const bool topLower = top->getPositionY() <= down->getPositionY();
    top->setLocalZOrder(topLower ? kPieceZ + 1 : kPieceZ);
    down->setLocalZOrder(topLower ? kPieceZ : kPieceZ + 1);

    eng::RefPtr<eng::Node> placedTop(top), placedDown(down);
    runAction(eng::Sequence::create(eng::DelayTime::create(kMergeDelay),
                                    eng::CallFunc::create([this, placedTop, placedDown] {
                                        GameState::getInstance()->boardDice.push_back(placedTop);
                                        GameState::getInstance()->boardDice.push_back(placedDown);
                                        secondDone = false;
                                        // The smaller value is checked first; on equal values the second die.
                                        const bool topFirst = placedTop->getTag() < placedDown->getTag();
                                        firstResolveDie = topFirst ? placedTop : placedDown;
                                        secondResolveDie = topFirst ? placedDown : placedTop;
                                        deleteVec.push_back(firstResolveDie);
                                        searchedVec.push_back(firstResolveDie);
                                        clearTwo();
                                    })));
    afterPlacement();
    replay->setPairStep(topValue, downValue, station->getTag(), orientation, topCoin, downCoin);
    replay->nowStepUpload();
    piece->removeFromParent();
    return true;
}

void GameHallLayer::afterPlacement() {
    if (GameState::getInstance()->tutorialStep < 0) {
        removeChildByName("hand");
        removeChildByName("newone");
    } else {
        runNewLead();
    }
}

// ---------------------------------------------------------------- touches

bool GameHallLayer::onPieceTouchBegan(eng::Touch* touch, DiceShape* piece) {
    GameState* state = GameState::getInstance();
    if (state->inputLocked) return false;
    const eng::Vec2 local = piece->convertToNodeSpace(touch->getLocation());
    const eng::Size& size = piece->getContentSize();
    if (local.x < 0 || local.y < 0 || local.x > size.width || local.y > size.height) return false;
    state->inputLocked = true;
    // Taken again on its way back: it stays with the finger instead of landing in the tray mid-drag.
    piece->stopActionByTag(kBackToTrayTag);
    return true;
}

void GameHallLayer::onPieceTouchMoved(eng::Touch* touch, DiceShape* piece) {
    if (getChildByName("hand")) removeChildByName("hand");
    const eng::Vec2 at = touch->getLocation();
    const eng::Vec2 delta = touch->getDelta();
    const eng::Node* jar = member("trash");
    const float bandStart = jar ? jar->getPositionY() - kTopBand : std::numeric_limits<float>::infinity();
    if (at.y >= bandStart)
        piece->setPositionX(piece->getPositionX() + delta.x);
    else if (at.y - piece->getPositionY() > kFarAbove)
        piece->setPosition(at + delta);
    else
        piece->setPosition(piece->getPosition() + delta);

    if (std::fabs(delta.x) > kDragStep || std::fabs(delta.y) > kDragStep) {
        hasDragged = true;
        if (!liftedFirst) {
            piece->setPositionY(piece->getPositionY() + kLiftStep);
            liftedFirst = true;
        }
        if (!liftedSecond) {
            piece->setPositionY(piece->getPositionY() + kLiftStep);
            liftedSecond = true;
        }
    }

    const eng::Node* top = piece->getTopDice();
    if (!top) return;
    const eng::Vec2 first = worldOf(top);
    const std::vector<Station*>& stations = GameState::getInstance()->stations;
    if (!piece->isPair()) {
        for (const Station* s : stations) {
            clearPrompt();
            if (indectInclude(s, first)) {
                addPrompt("prompt", s);
                return;
            }
        }
        return;
    }
    const eng::Node* down = piece->getDownDice();
    if (!down) return;
    const eng::Vec2 second = worldOf(down);
    const std::string orientation = piece->getNowRotiType();
    for (const Station* s : stations) {
        clearPrompt();
        if (indectIncludeTwo(s, first, second, orientation)) {
            addPrompt("promptTop", s);
            addPrompt("promptDown", getStationByTag(s->getTag() + convertType(orientation)));
            return;
        }
    }
}

void GameHallLayer::onPieceTouchEnded(eng::Touch*, DiceShape* piece) {
    eng::RefPtr<DiceShape> keep(piece);  // placing removes the piece while this runs
    GameState::getInstance()->inputLocked = false;
    clearPrompt();
    liftedSecond = false;
    deleteVec.clear();
    searchedVec.clear();
    liftedFirst = false;
    if (!hasDragged) piece->roTaMove();
    hasDragged = false;

    const eng::Node* top = piece->getTopDice();
    if (!top) return;
    const eng::Vec2 first = worldOf(top);
    bool placed = false;
    if (!piece->isPair()) {
        // Handing an item back to the open item bar joins here with the item bar.
        placed = canLayOn(piece, first, {0, 0});
    } else if (const eng::Node* down = piece->getDownDice()) {
        placed = canLayOn(piece, first, worldOf(down));
    }
    if (placed) {
        eng::Node* timerNode = member("boardBK");
        (timerNode ? timerNode : this)
            ->runAction(eng::Sequence::create(eng::DelayTime::create(kNextPieceDelay),
                                              eng::CallFunc::create([this] { createRandomChoice(0, 0); })));
        return;
    }
    sendBackToTray(piece);
}

void GameHallLayer::sendBackToTray(DiceShape* piece) {
    eng::Action* back = eng::Sequence::create(eng::MoveTo::create(kBackToTraySeconds, trayPosition()),
                                              eng::Place::create(trayPosition()));
    back->setTag(kBackToTrayTag);
    piece->runAction(back);
}

// ---------------------------------------------------------------- saved game

void GameHallLayer::loadFromFile() {
    GameState* state = GameState::getInstance();
    for (const SaveRecord::Dice& saved : state->restoreSavedCounters()) {
        eng::Sprite* die = placeRestoredDice(saved.tag, saved.value);
        if (die && saved.hasCoin) SpecialEfficiency::instance()->addDiceCoin(die);
    }
    state->boardInfoToReplaySv();
}

eng::Sprite* GameHallLayer::placeRestoredDice(int t, int v) {
    Station* station = getStationByTag(t);
    if (!station) {
        LOG_WARN("hall: no station %02d for a restored die of value %d; left out", t, v);
        return nullptr;
    }
    eng::Sprite* die = SpecialEfficiency::instance()->createDiceWithShadow(v);
    die->setContentSize({Station::kWidth, Station::kHeight});
    die->setPosition(station->getPosition());
    die->setTag(v);
    if (v == DiceShape::kMagicBox) showMagicBox(die);
    die->setName(Station::keyOf(t));
    addChild(die, kLandedZBase - t);
    station->setStationType(true);
    GameState::getInstance()->boardDice.push_back(die);
    return die;
}

// ---------------------------------------------------------------- coins

namespace {
constexpr int kCoinDigits = 5;
constexpr float kCoinRedrawDelay = 0.2f;
constexpr float kCoinCreditDelay = 1.2f;  // the flight's length: the count moves as the coins arrive
constexpr int kCoinOfferZ = 20000;
}  // namespace

void GameHallLayer::initCoin() {
    eng::Node* parent = member("coinNumParent");
    if (!parent) {
        LOG_WARN("hall: the scene file has no member \"coinNumParent\"; no coin counter");
        return;
    }
    coinDigits.clear();
    const eng::Size size = parent->getContentSize();
    const eng::Vec2 at(size.width / 2 - 25, size.height / 2 - 21);
    for (int k = 0; k < kCoinDigits; ++k) {
        NumberScroller* digit = NumberScroller::create(1, 22, 34, 0, eng::Color3B::white());
        if (!digit) {
            LOG_WARN("hall: cannot build the coin counter");
            coinDigits.clear();
            return;
        }
        digit->setScale(1.1f);
        digit->setNumber(0);
        digit->setTime(0.3f);
        digit->setPosition(at);
        coinDigits.push_back(digit);
    }
    // Highest weight first, so child i of coinNumParent is the digit of weight 10^(4 - i).
    for (int k = kCoinDigits - 1; k >= 0; --k) parent->addChild(coinDigits[k]);
}

void GameHallLayer::refreshCoin() {
    coinLater(kCoinRedrawDelay, [this] { showCoinCount(); });
}

void GameHallLayer::showCoinCount() {
    if (coinDigits.size() != kCoinDigits) return;
    const int n = GameState::getInstance()->coinNum;
    for (int k = 0, weight = 1; k < kCoinDigits; ++k, weight *= 10) coinDigits[k]->setNumber(n / weight % 10);
    // Leading zeros are hidden and the shown digits stay centred: 11.5 points left per extra digit.
    const int length = static_cast<int>(std::to_string(n).size());
    for (int i = 0; i < kCoinDigits; ++i) {
        NumberScroller* digit = coinDigits[kCoinDigits - 1 - i];
        const bool shown = i >= kCoinDigits - length;
        digit->setVisible(shown);
        if (shown) digit->setPositionX(static_cast<float>(-101 + 21 * i + (23 * length - 23) / 2));
    }
}

void GameHallLayer::addCoinAction(const eng::Vec2& from, int amount) {
    if (eng::Node* target = member("coinPos"))
        SpecialEfficiency::instance()->flyCoinAction(from, convertToNodeSpace(worldOf(target)));
    coinLater(kCoinCreditDelay, [amount] { GameState::getInstance()->setCoinNum(amount); });
}

void GameHallLayer::coinLater(float seconds, std::function<void()> call) {
    // A key of its own per call, so a later call never replaces one still waiting.
    scheduleOnce([call = std::move(call)](float) { call(); }, seconds, "coin" + std::to_string(++coinCalls_));
}

void GameHallLayer::buyCoin(eng::Ref*, eng::Control::EventType event) {
    if (GameState::getInstance()->inputLocked) return;
    SpecialEfficiency::instance()->BtnEffect(event, member("plusTop"), member("plusDown"), [this] {
        if (getChildByName("RewardCoinLayer")) return;
        eng::Node* offer = LoadlytInstance::getInstance()->load("RewardCoinLayer", nullptr);
        if (!offer) {
            LOG_WARN("hall: the coin offer's scene file RewardCoinLayer could not be read");
            return;
        }
        GameState::getInstance()->inputLocked = true;
        offer->setName("RewardCoinLayer");
        offer->setPosition(0, 0);
        addChild(offer, kCoinOfferZ);
        SpecialEfficiency::instance()->addSpriteBlurer(kCoinOfferZ - 1);
    });
}

// ---------------------------------------------------------------- score, merge debris, jar figure and board shake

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

constexpr int kDuckFull = 100;
constexpr int kDuckBarZ = 2;
const eng::Vec2 kDuckBarOffset(23, 4);  // from the centre of the "bar" member
const eng::Size kDuckBarSize(228, 28);
const eng::Rect kDuckBarCaps(50, 12, 50, 12);
constexpr float kDuckFillStep = 0.05f;
constexpr unsigned kDuckFillSteps = 10;

// Debris: where a fragment's curve bends (second control point) and ends, from the jar.
struct DebrisPath {
    eng::Vec2 control, end;
};
const DebrisPath kDebrisPaths[] = {
    {{100, -100}, {20, -20}}, {{-100, -100}, {-20, -20}}, {{100, -150}, {10, -10}},
    {{-100, -150}, {-10, -10}}, {{100, -120}, {20, -20}}, {{-100, -120}, {20, -20}},
};
constexpr float kDebrisStagger = 0.2f;     // between fragments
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

constexpr int kJarEmptyTag = -999;
constexpr int kJarStartScore = 100;  // up to this the jar is empty in normal play
constexpr int kJarStep = 50, kJarFigures = 6;

// The board's jolt: each point held 0.07 s, smaller each time, back to rest at the end.
const eng::Vec2 kShakePath[] = {{0, 30}, {30, 0}, {0, 24}, {24, 0}, {0, 16}, {16, 0},
                                {0, 8},  {8, 0},  {0, 2},  {2, 0},  {0, 0}};
constexpr float kShakeStep = 0.07f;
constexpr int kShakeActionTag = 0x5ac;  // a new jolt replaces one still running

std::string printed(const char* format, int n) {
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}
}  // namespace

void GameHallLayer::initScore() {
    scoreDigits.clear();
    if (auto* best = dynamic_cast<eng::Label*>(member("bestScore")))
        best->setString(printed("%d", readSetting(SettingsKeys::BestScore)));
    for (const char* name : kScoreMembers)
        if (!member(name) || !member(name)->getParent()) {
            LOG_WARN("hall: the scene file has no score digit member \"%s\"; the score is not shown", name);
            return;
        }
    for (const char* name : kScoreMembers) {
        eng::Node* place = member(name);
        NumberScroller* digit =
            NumberScroller::create(1, kScoreDigitWidth, kScoreDigitHeight, 0, eng::Color3B(255, 255, 255));
        digit->setScale(kScoreDigitScale);
        digit->setNumber(0);
        digit->setPosition(place->getPosition() + kScoreDigitOffset);
        place->getParent()->addChild(digit);
        scoreDigits.push_back(digit);
    }
}

void GameHallLayer::scoreChangeFunc(int delta) {
    GameState* state = GameState::getInstance();
    addScore();
    if (state->gameModel == GAME_MODEL::Normal) {
        state->duckPercent = std::trunc(state->duckPercent + static_cast<float>(delta / 3));
        showDuckPercent();
    }
    if (state->duckPercent >= kDuckFull) state->duckPercent = kDuckFull;
    // The duck's arrival (duckFullCall, then showDuckHelper) joins here, when the meter is full and
    // no "DuckAlive" child is on the board, once the duck is written.
}

void GameHallLayer::addScore() {
    // Task play shows its own counters; the mode is read when the redraw runs.
    runAction(eng::Sequence::create(eng::DelayTime::create(kScoreRedrawDelay), eng::CallFunc::create([this] {
                                        const GameState* state = GameState::getInstance();
                                        if (state->gameModel == GAME_MODEL::Normal) showScoreDigits(state->score);
                                    })));
}

void GameHallLayer::showScoreDigits(int score) {
    eng::Node* place = member(kScoreMembers[0]);
    eng::Node* top = place ? place->getParent() : nullptr;
    if (!top || scoreDigits.size() != std::size(kScoreMembers)) return;
    if (score < kScoreCap) {
        top->removeChildByName("lighting");
        for (size_t i = 0; i < scoreDigits.size(); ++i) {
            scoreDigits[i]->stopAllActions();
            scoreDigits[i]->setPosition(member(kScoreMembers[i])->getPosition() + kScoreDigitOffset);
        }
        int rest = score;
        for (NumberScroller* digit : scoreDigits) {
            digit->setNumber(rest % 10);
            rest /= 10;
        }
        return;
    }
    for (NumberScroller* digit : scoreDigits) digit->setNumber(9);
    if (top->getChildByName("lighting")) return;
    if (eng::ParticleSystem* fire = eng::ParticleSystem::create("fire.plist")) {
        fire->setScale(kFireScale);
        fire->setPosition(member("bai")->getPosition() + kFireOffset);
        top->addChild(fire, kFireZ, "lighting");
        fire->schedule([fire](float) { fire->resetSystem(); }, kFireRestart, "parlighting1");
    }
    for (size_t i = 0; i < scoreDigits.size(); ++i) {
        NumberScroller* digit = scoreDigits[i];
        if (digit->getNumberOfRunningActions() > 0) continue;  // already bobbing
        digit->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::MoveBy::create(kBobMove[i], {0, kBobHeight}), eng::DelayTime::create(kBobPause[i]),
            eng::MoveBy::create(kBobMove[i], {0, -kBobHeight}), eng::DelayTime::create(kBobPause[i]))));
    }
}

void GameHallLayer::initDuckBar() {
    GameState* state = GameState::getInstance();
    state->duckPercent = 0;
    eng::Node* holder = member("bar");
    if (!holder) {
        LOG_WARN("hall: no \"bar\" member; the duck meter is not shown");
        duckBar.reset();
        return;
    }
    eng::LoadingBar* bar = eng::LoadingBar::create("progress2.png", kDuckBarCaps);
    bar->setContentSize(kDuckBarSize);
    const eng::Size& size = holder->getContentSize();
    bar->setPosition(eng::Vec2(size.width / 2, size.height / 2) + kDuckBarOffset);
    holder->addChild(bar, kDuckBarZ);
    duckBar = bar;
    showDuckPercent();
    state->duckBarPos = holder->convertToWorldSpace(bar->getPosition());
}

void GameHallLayer::showDuckPercent() {
    if (duckBar) duckBar->setPercent(GameState::getInstance()->duckPercent);
}

void GameHallLayer::changePercent(int amount) {
    const int step = amount / static_cast<int>(kDuckFillSteps);
    schedule(
        [this, step](float) {
            GameState* state = GameState::getInstance();
            state->duckPercent += static_cast<float>(step);
            showDuckPercent();
            if (state->duckPercent > kDuckFull) state->duckPercent = kDuckFull;
        },
        kDuckFillStep, kDuckFillSteps - 1, 0, "percent1");
}

void GameHallLayer::moveDiceToTrash(const eng::Vec2& point, int n, int value) {
    GameState* state = GameState::getInstance();
    scoreChangeFunc(state->score - scoreBeforeMerge);
    eng::Node* jar = member("trash");
    if (eng::Node* halo = member("quan")) halo->setLocalZOrder(mergeZ);
    if (jar) jar->setLocalZOrder(mergeZ);
    runAction(eng::Sequence::create(eng::DelayTime::create(kDebrisSoundDelay),
                                    eng::CallFunc::create([] { AudioCtrl::playEffect("music/jindong.mp3"); })));
    if (!jar) return;  // warned at set-up: no jar to fly into
    const eng::Vec2 jarAt = convertToNodeSpace(worldOf(jar));
    const std::string picture = printed("ui1/fei%d.png", value);
    for (int i = 0; i < n; ++i) {
        eng::Sprite* fragment = eng::Sprite::create(picture);
        fragment->setPosition(point);
        addChild(fragment, mergeZ + 1, printed("copyDice%d", i));
        const float start = static_cast<float>(i) * kDebrisStagger;

        eng::Sprite* shadow = eng::Sprite::create("ui1/jintouying.png");
        shadow->setOpacity(0);
        shadow->setPosition(eng::Vec2(fragment->getContentSize().width / 2, 0) + kDebrisShadowOffset);
        fragment->addChild(shadow, kDebrisShadowZ);
        shadow->runAction(eng::Sequence::create(eng::DelayTime::create(start + kDebrisFlightStart),
                                                eng::FadeIn::create(kDebrisShadowFade), eng::RemoveSelf::create()));

        const DebrisPath& path = kDebrisPaths[eng::Random::uniformInt(0, static_cast<int>(std::size(kDebrisPaths)) - 1)];
        // Across, then down: two statements, since the order of a call's arguments is unspecified.
        const int driftX = eng::Random::uniformInt(-15, 15);
        const int driftY = eng::Random::uniformInt(-75, -60);
        const eng::Vec2 drift(static_cast<float>(driftX), static_cast<float>(driftY));
        // Offering the fragment to the task's targets (taskCollectMove) joins here with task play.
        const float flight =
            static_cast<float>(eng::Random::uniformReal(kDebrisFlightMin, kDebrisFlightMax));
        const bool last = i == n - 1;
        fragment->runAction(eng::Sequence::create(
            eng::DelayTime::create(start + kDebrisFlightStart),
            eng::EaseExponentialOut::create(eng::BezierTo::create(flight, {jarAt + path.end, point, jarAt + path.control})),
            eng::CallFunc::create([this, last] {
                if (last) manFunc();
            })));
        fragment->runAction(eng::Sequence::create(
            eng::DelayTime::create(static_cast<float>(i) * kDebrisDropStagger + kDebrisDropStart),
            SpecialEfficiency::instance()->dropFunc(value)));
        fragment->runAction(eng::Sequence::create(eng::DelayTime::create(start + kDebrisShrinkStart),
                                                  eng::ScaleTo::create(kDebrisShrinkSeconds, kDebrisShrinkScale)));
        const int behind = mergeZ - 1;
        fragment->runAction(eng::Sequence::create(
            eng::DelayTime::create(start + kDebrisBehindStart),
            eng::CallFunc::create([fragment, behind] { fragment->setLocalZOrder(behind); }),
            eng::Spawn::create(eng::MoveBy::create(kDebrisDriftSeconds, drift), eng::FadeOut::create(kDebrisFadeSeconds))));
        // Gone once faded, but never before its flight is over: the last one's arrival updates the jar.
        const float gone = start + std::max(kDebrisBehindStart + kDebrisFadeSeconds, kDebrisFlightStart + flight);
        fragment->runAction(eng::Sequence::create(eng::DelayTime::create(gone), eng::RemoveSelf::create()));
    }
}

void GameHallLayer::manFunc() {
    auto* jar = dynamic_cast<eng::Sprite*>(member("trash"));
    if (!jar) return;
    const GameState* state = GameState::getInstance();
    const bool task = state->gameModel == GAME_MODEL::Task;
    const int score = state->score;
    auto empty = [jar] {
        jar->setTexture("yuan.png");
        jar->setTag(kJarEmptyTag);
    };
    if (score <= kJarStartScore || (task && score == state->taskStartScore)) {
        empty();
        return;
    }
    const int counted = score - (task ? state->taskStartScore : kJarStartScore);
    // Figures 1..5 step up every 50 points; the sixth step (0) is the celebration, once.
    const int figure = (counted / kJarStep + 1) % kJarFigures;
    if (figure == 0 && jar->getTag() != kJarEmptyTag) {
        AudioCtrl::playEffect("huang.mp3");
        jar->runAction(eng::Sequence::create(SpecialEfficiency::instance()->manFunc(), eng::CallFunc::create(empty)));
        return;
    }
    if (figure >= 1) {
        jar->setTexture(printed("man%d.png", figure));
        jar->setTag(figure);
    }
}

void GameHallLayer::shockNodes() {
    stopActionByTag(kShakeActionTag);
    std::vector<eng::FiniteTimeAction*> steps;
    for (const eng::Vec2& at : kShakePath) steps.push_back(eng::MoveTo::create(kShakeStep, at));
    eng::Action* shake = eng::Sequence::create(steps);
    shake->setTag(kShakeActionTag);
    runAction(shake);
}

// ---------------------------------------------------------------- end of a game, rescue and new game

namespace {
constexpr float kEndFailDelay = 0.8f;
constexpr int kEndScreenZ = 200;
constexpr int kEndBlurZ = kEndScreenZ - 1;
constexpr float kEndScreenDelay = 2.5f;
constexpr float kNewBestShakeDelay = 6;
constexpr float kEndShakeMove = 0.02f;
constexpr unsigned kEndShakeRounds = 15;
constexpr float kBlowAwayAfter = 1;
constexpr int kBlownZRaise = 999;
constexpr double kBlowWaitMin = 0.3, kBlowWaitMax = 0.5;
constexpr float kBlowFlight = 0.7f;
constexpr float kNewGameScoreRefresh = 0.6f;
constexpr float kNewGameSignIn = 0.7f;
// 10 coins for every full 50 points of the game just lost.
constexpr int kBonusStep = 50;
constexpr int kBonusPerStep = 10;
constexpr int kBonusLabelZ = 500;
constexpr int kBonusCoinZ = 200;
constexpr float kBonusCoinGap = 0.15f;
constexpr float kBonusLabelAt = 2.2f, kBonusLabelTween = 0.3f, kBonusLabelHold = 1;
constexpr float kBonusDealAt = 4;
constexpr float kRescueStep = 0.1f;

// The two rounds of the end shake; each sums to zero, so a die ends where it began.
const eng::Vec2 kEndShakeMoves[2][8] = {
    {{4, -5}, {-3, 2}, {-3, 3}, {2, -4}, {-4, 3}, {1, -2}, {1, 2}, {2, 1}},
    {{-5, -2}, {3, 4}, {-2, -1}, {4, 2}, {-3, -4}, {2, 2}, {-1, -1}, {2, 0}},
};

// A rescue pattern: its stations in clearing order, and the 0.1 s step at which the i-th one goes.
struct RescuePattern {
    std::vector<int> tags;
    int (*step)(int tag, int i);
};
const RescuePattern kRescue[GameHallLayer::kRescuePatterns] = {
    // the four 2 x 2 corners, all at once
    {{0, 1, 3, 4, 10, 11, 13, 14, 30, 31, 33, 34, 40, 41, 43, 44}, [](int, int) { return 0; }},
    // the lower, then the upper three rows, column by column from the left
    {{0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 20, 21, 22, 23, 24}, [](int tag, int) { return tag % 10; }},
    {{20, 21, 22, 23, 24, 30, 31, 32, 33, 34, 40, 41, 42, 43, 44}, [](int tag, int) { return tag % 10; }},
    // the triangle right of the rising diagonal, diagonal by diagonal from the lower right corner
    {{4, 3, 14, 2, 13, 24, 1, 12, 23, 34, 0, 11, 22, 33, 44},
     [](int tag, int) { return 5 - (tag % 10 - tag / 10); }},
    // the triangle left of it, diagonal by diagonal from the upper left corner
    {{40, 30, 41, 20, 31, 42, 10, 21, 32, 43, 0, 11, 22, 33, 44},
     [](int tag, int) { return 5 - (tag / 10 - tag % 10); }},
    // the border ring, clockwise from the upper left, one station a step
    {{40, 41, 42, 43, 44, 34, 24, 14, 4, 3, 2, 1, 0, 10, 20, 30}, [](int, int i) { return i; }},
};

void playTimeline(eng::Node* root, const char* name) {
    if (eng::SceneAnimationManager* timelines = eng::SceneAnimationManager::of(root))
        timelines->runAnimationsForSequenceNamed(name);
}
}  // namespace

void GameHallLayer::toGameOver() {
    GameState* state = GameState::getInstance();
    removeChildByName("DuckAlive");
    state->inputLocked = true;
    // A task keeps the normal game it saved when it started; a lost normal game must never come back.
    // Saving stops first, then the record goes, durably: after a crash, even of the machine, the
    // store holds no saved game rather than the lost one.
    if (state->gameModel == GAME_MODEL::Normal) {
        eng::Director::getInstance()->getEventDispatcher().removeCustomEventListeners("saveToFile");
        writeSetting(SettingsKeys::DiceInfo, std::string());
        eng::Settings::getInstance().flush();
    }
    state->isNewBest = readSetting(SettingsKeys::BestScore) < state->score;
    scheduleOnce(
        [this](float) {
            GameState* state = GameState::getInstance();
            if (state->gameModel == GAME_MODEL::Task) {
                if (eng::Node* lost = openScreen("TaskLose", "taskLoseLayer", kEndScreenZ)) {
                    UserBehaviorReport::getInstance()->FirebaseLogS("task" + std::to_string(state->taskNumber) +
                                                                    "_fail");
                    SpecialEfficiency::instance()->addSpriteBlurer(kEndBlurZ);
                    playTimeline(lost, "in");
                }
            } else if (state->rescueUsed) {
                allDiceMove();
                downAndOver();
            } else {
                showContinueOffer();
            }
        },
        kEndFailDelay, "fail");
}

void GameHallLayer::showContinueOffer() {
    GameState* state = GameState::getInstance();
    state->rescueUsed = true;
    AudioCtrl::playEffect("daojishi.mp3");
    eng::Node* offer = LoadlytInstance::getInstance()->load("CountDownLayer", nullptr);
    if (!offer) {
        // Without the offer the game ends as if it had been declined.
        LOG_WARN("hall: the continue offer's scene file CountDownLayer could not be read");
        allDiceMove();
        downAndOver();
        return;
    }
    offer->setName("countDownLayer");
    SpecialEfficiency::instance()->addSpriteBlurer(kEndBlurZ);
    addChild(offer, kEndScreenZ);
    state->inputLocked = true;
    removeChildByName("DuckAlive");
    playTimeline(offer, "playin");
    unschedule("fail1");
}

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

void GameHallLayer::downAndOver() {
    showInter();
    scheduleOnce(
        [this](float) {
            GameState* state = GameState::getInstance();
            eng::Node* screen = openScreen("GameOverLayer", "gameOverLayer", kEndScreenZ);
            if (!screen) return;
            state->popupAnimation = eng::SceneAnimationManager::of(screen);
            playTimeline(screen, state->isNewBest ? "in1" : "in");
        },
        kEndScreenDelay, "Success");
}

void GameHallLayer::downAndOverEvent() {
    downAndOver();
    if (GameState::getInstance()->isNewBest)
        scheduleOnce([this](float) { shockNodes(); }, kNewBestShakeDelay, "newBestShake");
}

eng::FiniteTimeAction* GameHallLayer::myActionDrop(int pattern) {
    std::vector<eng::FiniteTimeAction*> moves;
    for (const eng::Vec2& by : kEndShakeMoves[pattern % 2]) moves.push_back(eng::MoveBy::create(kEndShakeMove, by));
    return eng::Sequence::create(moves);
}

void GameHallLayer::allDiceMove() {
    const std::vector<eng::RefPtr<eng::Node>>& dice = GameState::getInstance()->boardDice;
    for (size_t i = 0; i < dice.size(); ++i)
        dice[i]->runAction(eng::Repeat::create(myActionDrop(static_cast<int>(i % 2)), kEndShakeRounds));
    AudioCtrl::playEffect("hechengdiaoluo.mp3");
    scheduleOnce([this](float) { diceDropFunc(GameState::getInstance()->boardDice); }, kBlowAwayAfter,
                 "diceDrop");
}

void GameHallLayer::diceDropFunc(std::vector<eng::RefPtr<eng::Node>> dice) {
    SpecialEfficiency* effects = SpecialEfficiency::instance();
    for (const eng::RefPtr<eng::Node>& held : dice) {
        eng::Node* die = held.get();
        die->setLocalZOrder(die->getLocalZOrder() + kBlownZRaise);
        const auto wait = static_cast<float>(eng::Random::uniformReal(kBlowWaitMin, kBlowWaitMax));
        die->runAction(eng::Sequence::create(
            eng::DelayTime::create(wait), eng::CallFunc::create([die] {
                die->removeChildByName("shadow");
                die->removeChildByName("hasCoin");
            }),
            eng::Spawn::create(effects->baozhaFunc(die->getTag()),
                               eng::BezierTo::create(kBlowFlight, effects->tileBz(die->getPosition()))),
            eng::RemoveSelf::create()));
    }
    GameState::getInstance()->boardDice.clear();
}

void GameHallLayer::alldiceRemove() {
    diceDropFunc(GameState::getInstance()->boardDice);
}

void GameHallLayer::recreateFunc(const std::string& mode) {
    GameState* state = GameState::getInstance();
    const int lostScore = state->score;
    state->sevenAllowed = false;
    state->duckPercent = 0;
    state->score = 0;
    // Taking the duck away, with its meter draining (removeDuck), joins here once the duck is written.
    if (auto* jar = dynamic_cast<eng::Sprite*>(member("trash"))) jar->setTexture("yuan.png");
    if (auto* best = dynamic_cast<eng::Label*>(member("bestScore")))
        best->setString(std::to_string(readSetting(SettingsKeys::BestScore)));
    removeChildByName("swallow");
    scheduleOnce([this](float) { scoreChangeFunc(0); }, kNewGameScoreRefresh, "recreateScore");

    if (mode == "restart") {
        state->reportGameRecord("game_restart");
        state->boardInfoToReplaySv();
        startNewGame(true);
        state->restartSchedule();
    } else if (lostScore >= kBonusStep) {
        payNewGameBonus(lostScore / kBonusStep * kBonusPerStep);
    } else {
        // The piece left in the tray by the lost game opens the new one.
        startNewGame(false);
    }

    scheduleOnce(
        [this](float) {
            // The game after the first-run tutorial offers the weekly sign-in (addSignLayer, joining
            // here with the sign-in) and leaves the task calendar shut; later games may open it.
            if (tutorialRan) {
                tutorialRan = false;
                return;
            }
            GameState::getInstance()->taskAutoOpenReady = true;
        },
        kNewGameSignIn, "addSignLayer");
    // The task calendar's first opening by itself (1.3 s later, under "task") joins here with the calendar.
}

void GameHallLayer::payNewGameBonus(int bonus) {
    GameState* state = GameState::getInstance();
    const eng::Vec2 centre(getContentSize().width / 2, getContentSize().height / 2);
    if (eng::Label* label = eng::Label::createWithBMFont("overyellow.fnt", "+" + std::to_string(bonus))) {
        label->setVisible(false);
        label->setScale(0);
        label->setAnchorPoint({0, 0.5f});
        label->setPosition(centre + eng::Vec2(50, 60));
        addChild(label, kBonusLabelZ, "bonusLabel");
        label->runAction(eng::Sequence::create(eng::DelayTime::create(kBonusLabelAt), eng::Show::create(),
                                               eng::ScaleTo::create(kBonusLabelTween, 1),
                                               eng::DelayTime::create(kBonusLabelHold),
                                               eng::ScaleTo::create(kBonusLabelTween, 0), eng::RemoveSelf::create()));
    }

    removeChildByName("choiceNodeExit");
    state->inputLocked = true;
    const eng::Node* digit = member("bai");
    const eng::Node* counter = member("coinPos");
    const eng::Vec2 from = digit ? convertToNodeSpace(worldOf(digit)) : centre;
    const eng::Vec2 to = counter ? convertToNodeSpace(worldOf(counter)) : centre;
    const eng::Vec2 via = centre + eng::Vec2(0, 100);
    auto fly = [from, via, to](int z) { SpecialEfficiency::instance()->flyCoinAction(from, via, to, z); };
    fly(kBonusCoinZ);
    scheduleOnce([fly](float) { fly(kBonusCoinZ - 1); }, kBonusCoinGap, "bonusCoin2");
    scheduleOnce(
        [fly](float) {
            fly(kBonusCoinZ - 2);
            GameState::getInstance()->inputLocked = false;
        },
        2 * kBonusCoinGap, "bonusCoin3");
    scheduleOnce(
        [this, bonus](float) {
            GameState* state = GameState::getInstance();
            // A restart from the settings meanwhile began the game with its own record and piece;
            // replacing that piece could take it from under the player's finger and keep input locked.
            if (getPiece()) {
                state->setCoinNum(bonus);
                return;
            }
            state->boardInfoToReplaySv();
            state->setCoinNum(bonus);
            startNewGame(true);
        },
        kBonusDealAt, "bonusDeal");
}

void GameHallLayer::startNewGame(bool deal) {
    if (deal) createRandomChoice(0, 0);
    resumeSaving();
    // Saved at once, so that a crash before the next background never brings back the game it replaced.
    GameState::getInstance()->saveInfoToFile();
}

void GameHallLayer::resumeSaving() {
    for (const HallEvent& event : kHallEvents)
        if (std::string_view(event.name) == "saveToFile") {
            eng::Director::getInstance()->getEventDispatcher().removeCustomEventListeners(event.name);
            listenTo(event.name, event.handle);
        }
}

void GameHallLayer::clearAndRescue() {
    clearAndRescue(eng::Random::uniformInt(0, kRescuePatterns - 1));
}

void GameHallLayer::clearAndRescue(int pattern) {
    if (pattern < 0 || pattern >= kRescuePatterns) {
        LOG_WARN("hall: no rescue pattern %d; nothing is cleared", pattern);
        return;
    }
    UserReplayTool::getInstance()->uploadRescue(pattern);
    eng::AudioEngine::stopAll();
    const RescuePattern& cleared = kRescue[pattern];
    for (int i = 0; i < static_cast<int>(cleared.tags.size()); ++i) {
        const int tag = cleared.tags[i];
        const int step = cleared.step(tag, i);
        if (step == 0)
            clearOneDiceEffect(tag);
        else
            runAction(eng::Sequence::create(eng::DelayTime::create(step * kRescueStep),
                                            eng::CallFunc::create([this, tag] { clearOneDiceEffect(tag); })));
    }
    GameState::getInstance()->inputLocked = false;
    removeChildByName("countDownLayer");
    removeChildByName("swallow");
}

void GameHallLayer::closeSetup() {
    playTimeline(this, "setout");
}

// ---------------------------------------------------------------- first-run tutorial

void GameHallLayer::initNewLead() {
    if (GameState::getInstance()->tutorialStep == 4) {
        tutorialRan = true;
        runNewLead();
        return;
    }
    // The weekly sign-in offer joins here once it is written.
}

void GameHallLayer::runNewLead() {
    NewPlayerLead::create()->newOneLead(member("nShape"), duckBar.get());
}

// ---------------------------------------------------------------- settings panel

namespace {
constexpr int kSettingsBlurZ = 999;  // under the dimmer (1000) and the panel (1001)
}  // namespace

void GameHallLayer::btnPauseCloseCallFunc(eng::Ref*, eng::Control::EventType event) {
    // Refused while a popup is up; the open panel holds the lock itself.
    if (GameState::getInstance()->inputLocked) return;
    SpecialEfficiency::instance()->BtnEffect(event, member("pauseUp"), member("pauseDown"), [this] {
        GameState* state = GameState::getInstance();
        if (state->inputLocked) return;
        state->inputLocked = true;
        if (auto* panel = dynamic_cast<SettingLayer*>(member("setup"))) panel->initUI();
        playTimeline(this, "setin");
        SpecialEfficiency::instance()->addSpriteBlurer(kSettingsBlurZ);
    });
}

// ---------------------------------------------------------------- merge resolution

namespace {
constexpr size_t kMinGroup = 3;
constexpr size_t kBigGroup = 4;  // a group this big counts as three merges of the chain
constexpr int kBigGroupBonus = 2;
constexpr float kMergeFlight = 0.15f;
constexpr float kMergedTail = 0.6f;  // merged dice stay in the scene, hidden, this much longer
constexpr int kDieCoin = 10;

// The new die's drop-in: a glow under it and a copy falling 60 points onto it while it shines.
constexpr int kNewShadowZ = 99, kNewCopyZ = 100;
constexpr float kNewShadowScale = 1.1f;
constexpr float kNewCopyRise = 60;
constexpr float kNewCopyWait = 0.1f, kNewCopyDrop = 0.2f;
constexpr unsigned kNewCopyShines = 2;
constexpr float kNewCopyTailPerDie = 0.05f;

// The magic box: the blast starts 0.15 s after the merge; its effect bangs at 2 s and ends at 3 s.
constexpr float kBlastDelay = 0.15f;
constexpr int kBlastEffectZ = 100, kBlastSmokeZ = 99;
constexpr float kBlastEffectDrop = 7;
constexpr float kBlastBang = 2, kBlastAfterBang = 1;
constexpr long long kBlastVibration = 200;  // ms
// The blast's victims around the box, in the order they are struck.
constexpr int kBlastOffsets[] = {11, -9, -11, 9, -1, 1, 10, -10};
constexpr float kVictimWait = 0.3f, kVictimGlowWait = 0.5f;
constexpr unsigned kVictimGlows = 5;
constexpr int kBlastShardZ = 101;
constexpr float kBlastShardDelay = 2;  // the victims have finished glowing by then

// A die's break: nine shards, 0.02 s apart, hop off the board.
constexpr int kShards = 9;
constexpr int kShardZ = 60;
constexpr float kShardStagger = 0.02f, kShardHop = 0.7f, kShardLinger = 1;
// Where a shard sits over the die, from the die's bottom-left corner.
const eng::Vec2 kShardCorners[] = {{20, 20}, {80, 20}, {80, 80}, {50, 80}};
constexpr float kBreakSoundPause = 0.5f;

// Praise for a chain of 2, 3, 4, and 5 or more merges.
struct Praise {
    const char* word;
    int coins;
};
constexpr Praise kPraise[] = {{"lianxiao_good.png", 10},
                              {"lianxiao_cool.png", 20},
                              {"lianxiao_fancy.png", 30},
                              {"lianxiao_awesome.png", 40}};
constexpr int kFirstPraisedChain = 2;
constexpr int kWordZ = 1000;
constexpr float kWordFlight = 1, kWordTurn = 0.2f, kWordScale = 1.7f;
const eng::Vec2 kWordFall(0, -1200);

constexpr float kMagicHelpDelay = 0.5f;
constexpr int kMagicHelpZ = 9999;

// A board die's station number: its name read as an integer.
int stationNumber(const eng::Node* die) {
    return std::atoi(die->getName().c_str());
}
}  // namespace

void GameHallLayer::clearOne() {
    resolveMerge(false);
}

void GameHallLayer::clearTwo() {
    resolveMerge(true);
}

void GameHallLayer::resolveMerge(bool pair) {
    if (!firstResolveDie) return;
    const eng::RefPtr<eng::Node> start = firstResolveDie;
    checkDeleteStation(start.get());
    if (deleteVec.size() < kMinGroup) {
        if (pair) {
            deleteVec.clear();
            searchedVec.clear();
            if (!secondDone && secondResolveDie) {
                secondDone = true;
                firstResolveDie = secondResolveDie;
                deleteVec.push_back(firstResolveDie);
                searchedVec.push_back(firstResolveDie);
                clearTwo();
                return;
            }
        }
        createIncentiveWord(start->getPosition(), start->getParent() ? start->getParent() : this);
        return;
    }
    clearDeleteVec(start.get());
    runAction(eng::Sequence::create(eng::DelayTime::create(kMergeDelay), eng::CallFunc::create([this, pair] {
                                        if (pair)
                                            clearTwo();
                                        else
                                            clearOne();
                                    })));
}

void GameHallLayer::checkDeleteStation(eng::Node* die) {
    const int v = stationNumber(die);
    const int value = die->getTag();
    // Left, right, above, below; numbers that are no station name no die.
    const struct {
        int offset;
        bool allowed;
    } steps[] = {{-1, v % 10 != 0}, {1, true}, {10, true}, {-10, v >= 10}};
    for (const auto& step : steps) {
        if (!step.allowed) continue;
        eng::Node* next = getDiceByName(Station::keyOf(v + step.offset));
        if (!next || isSearched(next)) continue;
        searchedVec.push_back(next);
        if (next->getTag() != value) continue;
        deleteVec.push_back(next);
        checkDeleteStation(next);
    }
}

bool GameHallLayer::isSearched(const eng::Node* die) const {
    return std::any_of(searchedVec.begin(), searchedVec.end(),
                       [die](const eng::RefPtr<eng::Node>& seen) { return seen.get() == die; });
}

eng::Node* GameHallLayer::getDiceByName(const std::string& name) const {
    for (const auto& die : GameState::getInstance()->boardDice)
        if (die->getName() == name) return die.get();
    return nullptr;
}

void GameHallLayer::removeFromDiceVec(const std::vector<eng::RefPtr<eng::Node>>& dice) {
    std::vector<eng::RefPtr<eng::Node>>& board = GameState::getInstance()->boardDice;
    std::vector<eng::RefPtr<eng::Node>> kept;
    for (const auto& die : board) {
        const bool listed = std::any_of(dice.begin(), dice.end(),
                                        [&die](const eng::RefPtr<eng::Node>& gone) { return gone.get() == die.get(); });
        if (!listed) kept.push_back(die);
    }
    board = std::move(kept);
}

void GameHallLayer::flyIntoMerge(eng::Node* die, const eng::Vec2& to) {
    die->runAction(eng::Sequence::create(eng::MoveTo::create(kMergeFlight, to), eng::Hide::create(),
                                         eng::DelayTime::create(kMergedTail), eng::RemoveSelf::create()));
}

void GameHallLayer::clearDeleteVec(eng::Node* startDie) {
    const eng::RefPtr<eng::Node> start(startDie);  // it may leave the board below
    GameState* state = GameState::getInstance();
    const int value = start->getTag();
    const size_t n = deleteVec.size();
    ++chainCount;
    Station* station = getStationByTag(stationNumber(start.get()));
    mergePoint = station ? station->getPosition() : start->getPosition();
    mergeZ = start->getLocalZOrder();
    scoreBeforeMerge = state->score;
    if (n < kMinGroup) {
        deleteVec.clear();
        searchedVec.clear();
        return;
    }
    if (n >= kBigGroup) chainCount += kBigGroupBonus;
    const std::vector<eng::RefPtr<eng::Node>> group = deleteVec;
    removeFromDiceVec(group);
    for (const auto& die : group)
        if (die.get() == secondResolveDie.get()) secondResolveDie.reset();
    if (value == DiceShape::kMagicBox) {
        mergeMagicBoxes(start.get(), group);
        return;
    }

    for (const auto& die : group) {
        state->score += value;
        if (Station* home = getStationByTag(stationNumber(die.get()))) home->setStationType(false);
        flyIntoMerge(die.get(), start->getPosition());
        if (hasCoin(die.get())) addCoinAction(die->getPosition(), kDieCoin);
    }
    moveDiceToTrash(mergePoint, static_cast<int>(n), value);
    if (station) station->setStationType(true);
    eng::Node* made = addMergedDie(start.get(), value + 1, n);
    deleteVec = {made};
    searchedVec = {made};
    firstResolveDie = made;
}

eng::Node* GameHallLayer::addMergedDie(eng::Node* start, int value, size_t groupSize) {
    GameState* state = GameState::getInstance();
    SpecialEfficiency* effects = SpecialEfficiency::instance();
    eng::Sprite* die = effects->createDiceWithShadow(value);
    if (value == DiceShape::kMagicBox) {
        state->sevenAllowed = true;
        if (!readSetting(SettingsKeys::newOneMGC) && !state->duckGuideShowing) {
            playMagicHelp();
            writeSetting(SettingsKeys::newOneMGC, true);
        }
        showMagicBox(die);
    }
    die->setTag(value);
    die->setName(start->getName());
    die->setContentSize({Station::kWidth, Station::kHeight});
    die->setPosition(mergePoint);
    addChild(die, kLandedZBase - stationNumber(start));
    state->boardDice.push_back(die);

    eng::Sprite* glow = eng::Sprite::create(printed("luminescence%d_1.png", value));
    glow->setPosition(mergePoint);
    glow->setScale(kNewShadowScale);
    addChild(glow, kNewShadowZ, "newShadow");
    eng::Sprite* copy = eng::Sprite::create(SpecialEfficiency::diePicture(value));
    copy->setPosition(mergePoint + eng::Vec2(0, kNewCopyRise));
    addChild(copy, kNewCopyZ, "newSpCopy");
    copy->runAction(eng::Sequence::create(
        eng::DelayTime::create(kNewCopyWait),
        eng::Spawn::create(eng::MoveBy::create(kNewCopyDrop, {0, -kNewCopyRise}),
                           eng::Repeat::create(effects->huangFunc(value), kNewCopyShines)),
        eng::TargetedAction::create(glow, eng::RemoveSelf::create()),
        // The shine's frames leave their own picture; the copy shows the die again for its last moment.
        eng::CallFunc::create([copy, value] { copy->setTexture(SpecialEfficiency::diePicture(value)); }),
        eng::DelayTime::create(static_cast<float>(groupSize) * kNewCopyTailPerDie), eng::RemoveSelf::create()));
    return die;
}

void GameHallLayer::mergeMagicBoxes(eng::Node* box, const std::vector<eng::RefPtr<eng::Node>>& group) {
    GameState* state = GameState::getInstance();
    for (const auto& die : group) {
        state->score += DiceShape::kMagicBox;
        // In task play each die advances the task's merge counter here (with a display refresh 2 s
        // later under "refresh") once task play is written.
        if (die.get() == box) continue;
        if (Station* home = getStationByTag(stationNumber(die.get()))) home->setStationType(false);
        flyIntoMerge(die.get(), box->getPosition());
    }
    deleteVec.clear();
    searchedVec.clear();
    // No debris carries these points to the digits, so they are shown at once (the duck is not fed).
    addScore();

    const eng::RefPtr<eng::Node> keep(box);  // off boardDice, it waits on its station for the blast
    const eng::Vec2 at = mergePoint;
    runAction(eng::Sequence::create(eng::DelayTime::create(kBlastDelay), eng::CallFunc::create([this, keep, at] {
        AudioCtrl::playEffect("music/mofangbaozha.mp3");
        // Without its picture (the reader logs it) the blast still locks, shakes and unlocks on time.
        eng::Node* effect = LoadlytInstance::getInstance()->load("MagicBoxRota", nullptr);
        if (!effect) effect = eng::Node::create();
        effect->setPosition(at - eng::Vec2(0, kBlastEffectDrop));
        addChild(effect, kBlastEffectZ);
        GameState::getInstance()->inputLocked = true;
        effect->runAction(eng::Sequence::create(
            eng::DelayTime::create(kBlastBang), eng::CallFunc::create([this, effect] {
                doVibrate(kBlastVibration);
                shockNodes();
                if (eng::ParticleSystem* smoke = eng::ParticleSystem::create("RocketStartSmoke.plist")) {
                    smoke->setAutoRemoveOnFinish(true);
                    smoke->setPosition(effect->getPosition());
                    addChild(smoke, kBlastSmokeZ);
                }
            }),
            eng::DelayTime::create(kBlastAfterBang),
            // Unlocked before the removal: removing the node ends this sequence.
            eng::CallFunc::create([] { GameState::getInstance()->inputLocked = false; }), eng::RemoveSelf::create()));
        if (Station* home = getStationByTag(stationNumber(keep.get()))) home->setStationType(true);
        clearMagicFunc(at, keep.get());
    })));
}

std::vector<eng::RefPtr<eng::Node>> GameHallLayer::boomSpriteVec(eng::Node* box) {
    std::vector<eng::RefPtr<eng::Node>> victims{box};
    const int at = stationNumber(box);
    for (int offset : kBlastOffsets)
        if (eng::Node* die = getDiceByName(Station::keyOf(at + offset))) victims.push_back(die);
    return victims;
}

void GameHallLayer::clearMagicFunc(const eng::Vec2& from, eng::Node* box) {
    const std::vector<eng::RefPtr<eng::Node>> victims = boomSpriteVec(box);
    AudioCtrl::playEffect("shaizipolie.mp3");
    removeFromDiceVec(victims);
    SpecialEfficiency* effects = SpecialEfficiency::instance();
    for (const auto& victim : victims) {
        eng::Node* die = victim.get();
        effects->linkTwoBoxParticle(from, die->getPosition());
        shatter(die, kBlastShardZ, kBlastShardDelay);
        if (Station* home = getStationByTag(stationNumber(die))) home->setStationType(false);
        // A box's own spin would fight the glow's frames; it rests on its still picture until then.
        die->stopAllActions();
        if (auto* sprite = dynamic_cast<eng::Sprite*>(die)) {
            const eng::Size size = sprite->getContentSize();
            sprite->setTexture(SpecialEfficiency::diePicture(die->getTag()));
            sprite->setContentSize(size);
        }
        die->runAction(eng::Sequence::create(
            eng::DelayTime::create(kVictimWait), eng::CallFunc::create([die] {
                die->removeChildByName("shadow");
                if (eng::Node* coin = die->getChildByName("hasCoin")) coin->setVisible(false);
            }),
            eng::DelayTime::create(kVictimGlowWait),
            eng::Repeat::create(effects->guangHuangFunc(die->getTag()), kVictimGlows), eng::RemoveSelf::create()));
    }
}

void GameHallLayer::clearOneDiceEffect(int tag) {
    const eng::RefPtr<eng::Node> die = getDiceByName(Station::keyOf(tag));
    if (!die) return;
    const int value = die->getTag();
    if (breakSoundReady && value < DiceShape::kFirstItem) {
        AudioCtrl::playEffect("shaizipolie.mp3");
        breakSoundReady = false;
        scheduleOnce([this](float) { breakSoundReady = true; }, kBreakSoundPause, "breakSoundReady");
    }
    if (hasCoin(die.get())) addCoinAction(die->getPosition(), kDieCoin);
    if (Station* station = getStationByTag(tag)) station->setStationType(false);
    removeFromDiceVec({die});
    if (value >= DiceShape::kFirstItem) {
        // An item piece plays its own animation here and removes itself at its end; those animations
        // come with the item effects, and until then the piece stays where it lies.
        return;
    }
    shatter(die.get(), kShardZ, 0);
    die->removeFromParent();
}

void GameHallLayer::shatter(const eng::Node* die, int z, float delay) {
    const int value = die->getTag();
    SpecialEfficiency* effects = SpecialEfficiency::instance();
    for (int i = 0; i < kShards; ++i) {
        eng::Animate* breaking = effects->suikuaiFunc(value);  // loads the shards' sheet
        eng::Sprite* shard = eng::Sprite::create();
        shard->setSpriteFrame(printed("suikuai%d_1.png", value));
        initSuikuai(shard, die);
        // Hidden until the burst starts, so a late burst does not lie over its die.
        shard->setVisible(delay <= 0);
        addChild(shard, z);
        shard->runAction(eng::Sequence::create(
            eng::DelayTime::create(delay), eng::Show::create(), eng::DelayTime::create(static_cast<float>(i) * kShardStagger),
            eng::Spawn::create(eng::BezierTo::create(kShardHop, effects->tileBz(shard->getPosition())), breaking),
            eng::DelayTime::create(kShardLinger), eng::RemoveSelf::create()));
    }
}

void GameHallLayer::initSuikuai(eng::Sprite* shard, const eng::Node* die) {
    // Three draws in this order: size, corner, turn.
    const int r1 = std::rand();
    const int r2 = std::rand();
    const int r3 = std::rand();
    shard->setScale(static_cast<float>(r1 % 3 + 2) / 3);
    shard->setRotation(static_cast<float>(r3 % 360));
    const eng::Size& size = die->getContentSize();
    shard->setPosition(die->getPosition() - eng::Vec2(size.width / 2, size.height / 2) + kShardCorners[r2 % 4]);
}

void GameHallLayer::createIncentiveWord(const eng::Vec2& p, eng::Node* parent) {
    const GameState* state = GameState::getInstance();
    if (chainCount < kFirstPraisedChain || state->gameModel != GAME_MODEL::Normal) {
        chainCount = 0;
        return;
    }
    const int last = static_cast<int>(std::size(kPraise)) - 1;
    const Praise& praise = kPraise[std::min(chainCount - kFirstPraisedChain, last)];
    eng::Sprite* word = eng::Sprite::create(praise.word);
    word->setPosition(p);
    word->setScale(0);
    parent->addChild(word, kWordZ);
    if (state->coinsEnabled) addCoinAction(p, praise.coins);
    chainCount = 0;
    const int height = eng::Random::uniformInt(500, 800);
    const int turn = eng::Random::uniformInt(4, 6);
    word->runAction(eng::Sequence::create(
        eng::Spawn::create(
            eng::BezierBy::create(kWordFlight, {kWordFall, {0, 0}, {0, static_cast<float>(height)}}),
            eng::RotateBy::create(kWordTurn, static_cast<float>(turn)), eng::ScaleTo::create(kWordTurn, kWordScale)),
        eng::RemoveSelf::create()));
}

void GameHallLayer::playMagicHelp() {
    if (GameState::getInstance()->gameModel != GAME_MODEL::Normal) return;
    runAction(eng::Sequence::create(eng::DelayTime::create(kMagicHelpDelay), eng::CallFunc::create([this] {
        eng::Node* help = LoadlytInstance::getInstance()->load("MagicBoxHelp", nullptr);
        if (!help) return;  // the reader has logged it
        addChild(help, kMagicHelpZ);
        const eng::Size& board = getContentSize();
        const eng::Size& own = help->getContentSize();
        help->setPosition((board.width + own.width) / 2, (board.height + own.height) / 2);
    })));
}
