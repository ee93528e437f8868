#include "Classes/GameHallLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "Classes/AudioCtrl.h"
#include "Classes/DiceShape.h"
#include "Classes/GameState.h"
#include "Classes/LoadlytInstance.h"
#include "Classes/NumberScroller.h"
#include "Classes/PieceTurn.h"
#include "Classes/SettingsKeys.h"
#include "Classes/SpecialEfficiency.h"
#include "Classes/Station.h"
#include "Classes/UserReplayTool.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/platform/Log.h"
#include "engine/platform/Plist.h"
#include "engine/platform/Random.h"
#include "engine/ui/LoadingBar.h"

namespace {


// Custom events the hall answers, in registration order. The handlers of the other screens' events
// join this table with their screens.
struct HallEvent {
    const char* name;
    void (*handle)(GameHallLayer& hall, eng::EventCustom* event);
};
const HallEvent kHallEvents[] = {
    {"saveToFile", [](GameHallLayer&, eng::EventCustom*) { GameState::getInstance()->saveInfoToFile(); }},
    {"refreshCoin", [](GameHallLayer& hall, eng::EventCustom*) { hall.refreshCoin(); }},
    {"changePercent", [](GameHallLayer& hall, eng::EventCustom* e) { hall.changePercent(std::atoi(e->getText().c_str())); }},
};

// Button handlers of the hall's scene file, by selector name. Other selectors resolve to nothing.
struct HallSelector {
    const char* name;
    void (GameHallLayer::*handle)(eng::Ref* sender, eng::Control::EventType event);
};
const HallSelector kHallSelectors[] = {
    {"addbtn", &GameHallLayer::buyCoin},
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
    for (const std::string& known : memberNames())
        if (name == known) {
            members_[name] = node;
            return true;
        }
    return false;
}

eng::Node* GameHallLayer::member(const std::string& name) const {
    auto it = members_.find(name);
    return it == members_.end() ? nullptr : it->second.get();
}

bool GameHallLayer::isMember(const eng::Node* node) const {
    for (const auto& [name, bound] : members_)
        if (bound.get() == node) return true;
    return false;
}

eng::Control::Handler GameHallLayer::resolveSelector(eng::Ref*, const std::string& name) {
    for (const HallSelector& selector : kHallSelectors)
        if (name == selector.name) {
            auto handle = selector.handle;
            return [this, handle](eng::Ref* sender, eng::Control::EventType event) { (this->*handle)(sender, event); };
        }
    return nullptr;
}

void GameHallLayer::onNodeLoaded(eng::Node*) {
    GameState* state = GameState::getInstance();
    for (const char* needed : {"shockNode", "nShape", "boardBK", "trash"})
        if (!member(needed)) LOG_WARN("hall: the scene file has no member \"%s\"", needed);
    // The banner and the ad preloads join here with the ads.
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
    // The first-run tutorial, or else the weekly sign-in offer, joins here once it is written.
    loadFromFile();
    createRandomChoice(0, 0);
    // A restored full meter brings the duck back (-2 adds nothing); otherwise only the display refreshes.
    scoreChangeFunc(state->duckPercent == 100 ? -2 : 0);
    // The task calendar joins here once it is written, and so do the remote values and the
    // "game_start" report.
    if (eng::Node* coinLogo = member("CoinLogo"); coinLogo && !state->coinsEnabled)
        coinLogo->setVisible(false);
    state->restartSchedule();
    state->restartTimerSchedule();
}

void GameHallLayer::startCustonListener() {
    eng::EventDispatcher& dispatcher = eng::Director::getInstance()->getEventDispatcher();
    // A hall made again must not answer twice.
    for (const HallEvent& event : kHallEvents) dispatcher.removeCustomEventListeners(event.name);
    listeners_.clear();
    for (const HallEvent& event : kHallEvents) {
        auto handle = event.handle;
        listeners_.push_back(dispatcher.addCustomEventListener(
            event.name, [this, handle](eng::EventCustom* e) { handle(*this, e); }));
    }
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
    // The tap hint on the ready duck joins here with the tutorial's hints.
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
        piece->runAction(eng::Sequence::create(eng::MoveTo::create(kBackToTraySeconds, trayPosition()),
                                               eng::Place::create(trayPosition())));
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
        // The game-over sequence starts here once it is written; the caller still builds a single die.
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
                                      // The merge check (clearOne) starts here once it is written.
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
                                        // The smaller value is checked first; on equal values the second die.
                                        const bool topFirst = placedTop->getTag() < placedDown->getTag();
                                        firstResolveDie = topFirst ? placedTop : placedDown;
                                        secondResolveDie = topFirst ? placedDown : placedTop;
                                        deleteVec.push_back(firstResolveDie);
                                        searchedVec.push_back(firstResolveDie);
                                        // The merge check of both dice (clearTwo) starts here once it is
                                        // written.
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
    }
    // While the first-run tutorial runs, its next step starts here once it is written.
}

// ---------------------------------------------------------------- touches

bool GameHallLayer::onPieceTouchBegan(eng::Touch* touch, DiceShape* piece) {
    GameState* state = GameState::getInstance();
    if (state->inputLocked) return false;
    const eng::Vec2 local = piece->convertToNodeSpace(touch->getLocation());
    const eng::Size& size = piece->getContentSize();
    if (local.x < 0 || local.y < 0 || local.x > size.width || local.y > size.height) return false;
    state->inputLocked = true;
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
    piece->runAction(eng::Sequence::create(eng::MoveTo::create(kBackToTraySeconds, trayPosition()),
                                           eng::Place::create(trayPosition())));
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
    for (const char* name : kScoreMembers) {
        eng::Node* place = member(name);
        if (!place || !place->getParent()) {
            LOG_WARN("hall: no score digit member \"%s\"; the score shows without it", name);
            continue;
        }
        NumberScroller* digit =
            NumberScroller::create(1, kScoreDigitWidth, kScoreDigitHeight, 0, eng::Color3B(255, 255, 255));
        digit->setScale(kScoreDigitScale);
        digit->setNumber(0);
        digit->setPosition(place->getPosition() + kScoreDigitOffset);
        place->getParent()->addChild(digit);
        scoreDigits.push_back(digit);
    }
    if (auto* best = dynamic_cast<eng::Label*>(member("bestScore")))
        best->setString(printed("%d", readSetting(SettingsKeys::BestScore)));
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
    if (GameState::getInstance()->gameModel != GAME_MODEL::Normal) return;
    runAction(eng::Sequence::create(eng::DelayTime::create(kScoreRedrawDelay), eng::CallFunc::create([this] {
                                        showScoreDigits(GameState::getInstance()->score);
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
    if (auto* bar = static_cast<eng::LoadingBar*>(duckBar.get()))
        bar->setPercent(GameState::getInstance()->duckPercent);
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
        const eng::Vec2 drift(static_cast<float>(eng::Random::uniformInt(-15, 15)),
                              static_cast<float>(eng::Random::uniformInt(-75, -60)));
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
