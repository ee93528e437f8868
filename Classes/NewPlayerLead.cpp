#include "Classes/NewPlayerLead.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "Classes/AudioCtrl.h"
#include "Classes/FrameBackdrop.h"
#include "Classes/GameState.h"
#include "Classes/SpecialEfficiency.h"
#include "Classes/Station.h"
#include "Classes/UserBehaviorReport.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/TextureCache.h"
#include "engine/platform/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/LoadingBar.h"

namespace {

constexpr int kCoverZ = 103;
constexpr int kTrayZ = 104;  // the tray stays over the cover
constexpr int kTipZ = 104;
constexpr int kHandZ = 106;
constexpr uint8_t kCoverOpacity = 175;
constexpr eng::Vec2 kTipFromCentre{0, 300};
constexpr int kTapTray = -1;      // the step's hand taps the tray instead of dragging to a station
constexpr int kFirstCounter = 4;  // the counter at the first start; each step lowers it by one

// What each scripted step shows, by counter value. The end (counter 0) is endLead.
struct LeadStep {
    int counter;
    int freeA, freeB;               // the only stations that take the piece
    int dragTo;                     // the station the hand drags to, or kTapTray
    const char* tip;                // the tip card's picture; null takes the card away
    std::optional<bool> turnPairs;  // rotationEnabled from this step on, when set
};
const LeadStep kLeadSteps[] = {
    {4, 22, 22, 22, "z1.png", std::nullopt},
    {3, 11, 12, 12, nullptr, false},
    {2, 13, 23, kTapTray, "z2.png", true},
    {1, 22, 12, 12, "z3.png", std::nullopt},
};
// The upright pair goes to the holes of step 2's cover (13 and 23); the hand points at the lower one.
constexpr int kTurnCover = 2, kTurnDragTo = 13;

// The duck lesson: the hole around the duck, then the card and the tap on the duck.
constexpr int kSpotlightZ = 9999;
constexpr int kDuckTipZ = 10000;
constexpr int kDuckTapZ = 105;
constexpr float kSpotlightDelay = 1.3f;
constexpr float kHoleScale = 1.2f;
constexpr eng::Vec2 kDuckTapFromDuck{-30, 30};

// The tap of clickAction: four strokes, each a move of 0.2 s with a scale over 0.3 s.
struct TapStroke {
    eng::Vec2 by;
    float scale;
};
constexpr TapStroke kTapStrokes[] = {{{-20, 20}, 0.8f}, {{20, -20}, 1}, {{-20, 10}, 0.8f}, {{20, -20}, 1}};

eng::Node* hall(const char* what) {
    eng::Node* board = GameState::getInstance()->boardNode.get();
    if (!board) LOG_WARN("tutorial: no hall for %s; left out", what);
    return board;
}

eng::Vec2 centreOf(const eng::Node* node) {
    const eng::Size& size = node->getContentSize();
    return {size.width / 2, size.height / 2};
}

const Station* stationAt(int tag) {
    for (const Station* station : GameState::getInstance()->stations)
        if (station->getTag() == tag) return station;
    return nullptr;
}

std::string coverPicture(int counter) {
    char name[40];
    std::snprintf(name, sizeof name, "board_blackBox%d.png", counter);
    return name;
}

}  // namespace

NewPlayerLead* NewPlayerLead::create() {
    return eng::createAutoreleased<NewPlayerLead>();
}

void NewPlayerLead::newOneLead(eng::Node* tray, eng::LoadingBar* duckBar) {
    eng::Node* board = hall("the tutorial step");
    if (!board) return;
    GameState* state = GameState::getInstance();
    const int counter = state->tutorialStep;

    board->removeChildByName("newone");
    eng::Button* cover = eng::Button::create(coverPicture(counter));
    cover->setOpacity(kCoverOpacity);
    cover->setEnabled(false);  // touches go through to the piece and the board
    cover->setPosition(centreOf(board));
    board->addChild(cover, kCoverZ, "newone");
    if (tray) tray->setLocalZOrder(kTrayZ);

    if (counter == 0) {
        endLead();
        return;
    }
    const LeadStep* step = nullptr;
    for (const LeadStep& s : kLeadSteps)
        if (s.counter == counter) step = &s;
    if (!step) return;

    leadPutLim(step->freeA, step->freeB);
    if (step->dragTo == kTapTray) {
        SpecialEfficiency::instance()->loadHandClick(handPre());
    } else if (const Station* target = stationAt(step->dragTo)) {
        SpecialEfficiency::instance()->leadMoveFunc(handPre(), target->getPosition());
    }
    if (step->tip)
        addTip(step->tip, kTipZ, centreOf(board) + kTipFromCentre);
    else
        board->removeChildByName("Tipparent");
    if (step->turnPairs) state->rotationEnabled = *step->turnPairs;

    if (counter == kFirstCounter) {
        UserBehaviorReport::getInstance()->FirebaseLogS("start_lead");
        state->duckPercent = 0;
        if (duckBar) duckBar->setPercent(0);
    }
}

void NewPlayerLead::turnLead() {
    eng::Node* board = hall("the tutorial turn");
    if (!board) return;
    if (auto* cover = board->getChildByName<eng::Button*>("newone")) {
        cover->setBackground(eng::Button::State::Normal, coverPicture(kTurnCover));
        cover->setBackground(eng::Button::State::Pressed, coverPicture(kTurnCover));
    }
    if (const Station* target = stationAt(kTurnDragTo))
        SpecialEfficiency::instance()->leadMoveFunc(handPre(), target->getPosition());
    board->removeChildByName("tap");
    board->removeChildByName("Tipparent");
}

void NewPlayerLead::endLead() {
    eng::Node* board = GameState::getInstance()->boardNode.get();
    board->removeChildByName("newone");
    board->removeChildByName("hand");
    clearNewLead();
    board->removeChildByName("Tipparent");
    // The covers are full-screen pictures the lesson alone shows (the duck's spotlight loads its own
    // again when it comes): the texture cache lets them go.
    if (eng::TextureCache* cache = eng::TextureCache::peekInstance())
        for (int counter = 0; counter <= kFirstCounter; ++counter)
            cache->removeTextureForKey(coverPicture(counter));
    GameState::getInstance()->tutorialStep = -1;
    UserBehaviorReport::getInstance()->FirebaseLogS("end_lead");
}

void NewPlayerLead::leadPutLim(int a, int b) {
    GameState* state = GameState::getInstance();
    for (const Station* station : state->stations) {
        const int tag = station->getTag();
        state->boardDice.setTaken(tag, tag != a && tag != b);
    }
}

void NewPlayerLead::clearNewLead() {
    const eng::Node* board = hall("freeing the stations");
    if (!board) return;
    // A die still on its way (a pair landing, a merged die flying) keeps its station as it is.
    GameState* state = GameState::getInstance();
    for (const Station* station : state->stations)
        if (!board->getChildByName(Station::keyOf(station->getTag())))
            state->boardDice.setTaken(station->getTag(), false);
}

eng::Sprite* NewPlayerLead::handPre() {
    eng::Node* board = hall("the tutorial hand");
    if (!board) return nullptr;
    board->removeChildByName("hand");
    eng::Sprite* hand = eng::Sprite::create("zhi.png");
    hand->setAnchorPoint({0, 1});
    board->addChild(hand, kHandZ, "hand");
    return hand;
}

void NewPlayerLead::addTip(const std::string& picture, int z, const eng::Vec2& position) {
    eng::Node* board = hall("the tip card");
    if (!board) return;
    board->removeChildByName("Tipparent");
    eng::Sprite* card = eng::Sprite::create("xinshou1.png");
    card->setPosition(position);
    board->addChild(card, z, "Tipparent");
    const eng::Vec2 centre = centreOf(card);
    eng::Sprite* header = eng::Sprite::create("z5.png");
    header->setPosition(centre + eng::Vec2(0, 65));
    card->addChild(header, 2);
    eng::Sprite* text = eng::Sprite::create(picture);
    text->setPosition(centre - eng::Vec2(0, 15));
    card->addChild(text, 2);
    card->setScale(0);
    card->runAction(eng::Sequence::create(eng::ScaleTo::create(0.3f, 1.2f), eng::ScaleTo::create(0.1f, 1)));
}

void NewPlayerLead::clickAction(const eng::Vec2& position, bool withSound, int z) {
    eng::Node* board = hall("the tap hint");
    if (!board) return;
    if (withSound) AudioCtrl::playEffect("music/xiaoyazichuxian.mp3");
    board->removeChildByName("hand");
    eng::Sprite* hand = eng::Sprite::create("zhi.png");
    hand->setPosition(position);
    hand->setAnchorPoint({0, 1});
    hand->setOpacity(0);
    board->addChild(hand, z, "hand");
    std::vector<eng::FiniteTimeAction*> steps;
    steps.push_back(eng::FadeIn::create(0.1f));
    for (const TapStroke& stroke : kTapStrokes)
        steps.push_back(eng::Spawn::create(eng::MoveBy::create(0.2f, stroke.by),
                                           eng::ScaleTo::create(0.3f, stroke.scale)));
    steps.push_back(eng::FadeOut::create(0.1f));
    hand->runAction(eng::Sequence::create(steps));
}

void NewPlayerLead::newOneLeadDuck(eng::Node* duck) {
    eng::Node* board = hall("the duck lesson");
    if (!board || !duck) return;
    GameState::getInstance()->duckLessonHold = InputHolds::getInstance()->take("duck lesson");
    const eng::Vec2 duckAt =
        duck->getParent()
            ? board->convertToNodeSpace(duck->getParent()->convertToWorldSpace(duck->getPosition()))
            : duck->getPosition();

    eng::Node* hole = eng::Node::create();
    hole->setPosition(duckAt);
    hole->setScale(kHoleScale);
    hole->addChild(eng::Sprite::create("yuan1.png"));
    eng::ClippingNode* clipper = eng::ClippingNode::create(hole);
    clipper->setInverted(true);
    clipper->setAlphaThreshold(0.5f);
    board->addChild(clipper, kSpotlightZ, "holesClipper");
    eng::Sprite* shade = eng::Sprite::create("board_blackBox0.png");
    shade->setPosition(centreOf(board));
    shade->setOpacity(0);
    clipper->addChild(shade, -1, FrameBackdrop::kDimmerName);
    // The stencil's edge is hard; the rim darkens the hole's edge to the shade, so it fades softly.
    eng::Sprite* rim = eng::Sprite::create("yuan1_rim.png");
    rim->setPosition(duckAt);
    rim->setScale(kHoleScale);
    rim->setOpacity(0);
    board->addChild(rim, kSpotlightZ, kHoleRimName);

    // On the spotlight itself, so a duck tapped before it darkens leaves no card or hand behind.
    clipper->runAction(eng::Sequence::create(
        eng::DelayTime::create(kSpotlightDelay), eng::CallFunc::create([shade, rim, board, duckAt] {
            shade->setOpacity(kCoverOpacity);
            rim->setOpacity(kCoverOpacity);
            NewPlayerLead* lead = NewPlayerLead::create();
            lead->addTip("z4.png", kDuckTipZ, centreOf(board));
            lead->clickAction(duckAt + kDuckTapFromDuck, true, kDuckTapZ);
        })));
}
