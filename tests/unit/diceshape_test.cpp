// The piece in the tray: its dice, their drop in, item pieces and turning a pair.
#include "engine/actions/Actions.h"
#include "hall_fixture.h"

namespace {

// Dice positions here are in the piece's own space, which is 200 x 262, so a lone die rests at its
// centre, (100, 131). The dice of a pair rest 49 to either side of that point.
class DiceShapeTest : public HallTest {
  protected:
    // A piece on the scene, as the hall deals it (kind and entry as given).
    DiceShape* build(int kind, PieceEntry entry = PieceEntry::SlideIn) {
        DiceShape* piece = DiceShape::create(kind);
        piece->initChoiceWithType(entry);
        // 104 is the z-order on the scene here, not the item kind of the same number.
        scene()->addChild(piece, 104);
        return piece;
    }
    static eng::Vec2 at(const eng::Node* node) { return node->getPosition(); }
    // Finds a shadow that getChildByName cannot reach: a child at z-order -1 with an empty name.
    // Null when there is none.
    static const eng::Node* unnamedShadow(const eng::Node* die) {
        for (const eng::Node* child : die->getChildren())
            if (child->getLocalZOrder() == -1 && child->getName().empty()) return child;
        return nullptr;
    }
};

TEST_F(DiceShapeTest, SingleDieRisesIntoTheTrayAndSettles) {
    DiceShape* piece = build(DiceShape::kSingle);
    eng::Sprite* top = piece->getTopDice();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(piece->getDownDice(), nullptr);
    EXPECT_EQ(top->getTag(), piece->getTopColorType());
    EXPECT_EQ(top->getContentSize(), eng::Size(92, 104));
    EXPECT_EQ(top->getLocalZOrder(), 1);
    // The start is 100 right of and 300 below the resting place (100, 131).
    EXPECT_EQ(at(top), eng::Vec2(200, -169));
    EXPECT_FALSE(piece->getCanRoti());
    // The touch picture is invisible, its die is not.
    EXPECT_EQ(piece->getContentSize(), eng::Size(200, 262));
    // The piece's own opacity of 0 must not pass down to its children, or the die would vanish
    // with it.
    EXPECT_EQ(piece->getOpacity(), 0);
    EXPECT_EQ(top->getDisplayedOpacity(), 255);

    // At 0.15 s the die is still moving and has no shadow; at 0.25 s it has landed, and its shadow
    // lies behind it at -1.
    advance(0.15);
    EXPECT_FALSE(piece->isSettled());
    EXPECT_EQ(top->getChildByName("shadow"), nullptr);
    advance(0.1);
    EXPECT_TRUE(piece->isSettled());
    EXPECT_EQ(at(top), eng::Vec2(100, 131));
    ASSERT_NE(top->getChildByName("shadow"), nullptr);
    EXPECT_EQ(top->getChildByName("shadow")->getLocalZOrder(), -1);
}

TEST_F(DiceShapeTest, PairComesSideBySideAndSettlesWhenItsSecondDieLands) {
    DiceShape* piece = build(DiceShape::kPair);
    eng::Sprite* top = piece->getTopDice();
    eng::Sprite* down = piece->getDownDice();
    ASSERT_TRUE(top && down);
    EXPECT_TRUE(piece->getCanRoti());
    EXPECT_EQ(piece->getNowRotiType(), "Left");
    EXPECT_NE(piece->getTopColorType(), piece->getDownColorType());
    EXPECT_EQ(down->getTag(), piece->getDownColorType());
    EXPECT_EQ(down->getLocalZOrder(), 2);
    // Both dice start 100 right of and 300 below their slots: 151 leads to 51 and 249 to 149.
    EXPECT_EQ(at(top), eng::Vec2(151, -169));
    EXPECT_EQ(at(down), eng::Vec2(249, -169));

    // At 0.22 s the first die is down but the second is not, so the piece is unsettled. By 0.29 s
    // both are.
    advance(0.22);
    EXPECT_EQ(at(top), eng::Vec2(51, 131));
    EXPECT_FALSE(piece->isSettled());
    advance(0.07);
    EXPECT_TRUE(piece->isSettled());
    EXPECT_EQ(at(down), eng::Vec2(149, 131));
    // Only the second die's shadow has a name.
    EXPECT_EQ(top->getChildByName("shadow"), nullptr);
    EXPECT_NE(unnamedShadow(top), nullptr);
    EXPECT_NE(down->getChildByName("shadow"), nullptr);
}

TEST_F(DiceShapeTest, TutorialsLastScriptedPairComesUpright) {
    // Set before build(), because the piece takes its orientation while it is being built.
    state()->tutorialStep = 0;
    DiceShape* piece = build(DiceShape::kPair);
    EXPECT_EQ(piece->getNowRotiType(), "Top");
    advance(0.3);
    // Upright, the dice sit 49 above and below the centre: 131 + 49 = 180 and 131 - 49 = 82.
    EXPECT_EQ(at(piece->getTopDice()), eng::Vec2(100, 180));
    EXPECT_EQ(at(piece->getDownDice()), eng::Vec2(100, 82));
}

TEST_F(DiceShapeTest, KindsOtherThanTwoOrAnItemBuildOneDie) {
    // 99 and 106 are the neighbours of the item kinds 100 to 105, so they check both ends of that
    // range.
    for (int kind : {0, 1, 3, 99, 106}) {
        DiceShape* piece = build(kind);
        EXPECT_FALSE(piece->isPair()) << kind;
        EXPECT_EQ(piece->getDownDice(), nullptr) << kind;
        EXPECT_EQ(at(piece->getTopDice()), eng::Vec2(200, -169)) << kind;
    }
}

TEST_F(DiceShapeTest, ItemPiecesFallOrSlideToTheCentreAndNeverSettleOrTurn) {
    // Falling pieces start 300 above the centre. Sliding ones start 250 to its right, at heights
    // 90 apart. `shown` is the expected tag and colour type, which differs from the kind for 101
    // alone.
    const struct {
        int kind;
        PieceEntry entry;
        int shown;
        eng::Vec2 start;
    } cases[] = {
        {100, PieceEntry::FallIn, 100, {100, 431}},  {101, PieceEntry::FallIn, 7, {100, 431}},
        {102, PieceEntry::FallIn, 102, {100, 431}},  {103, PieceEntry::SlideIn, 103, {350, 221}},
        {104, PieceEntry::SlideIn, 104, {350, 131}}, {105, PieceEntry::SlideIn, 105, {350, 41}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        DiceShape* piece = build(c.kind, c.entry);
        eng::Sprite* top = piece->getTopDice();
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(piece->getTopColorType(), c.shown);
        EXPECT_EQ(top->getTag(), c.shown);
        EXPECT_EQ(at(top), c.start);
        advance(0.1);
        EXPECT_EQ(at(top), eng::Vec2(100, 131));
        // 0.4 s in all, longer than a single die needs to settle, so the piece is not merely late.
        advance(0.3);
        EXPECT_FALSE(piece->isSettled());
        EXPECT_FALSE(piece->getCanRoti());
        EXPECT_EQ(top->getChildByName("hasCoin"), nullptr);
        piece->roTaMove();
        // Longer than the 0.1 s of a pair's turn, so a turn wrongly begun would show in the
        // position.
        advance(0.2);
        EXPECT_EQ(at(top), eng::Vec2(100, 131));
    }
}

TEST_F(DiceShapeTest, EachTapTurnsThePairClockwiseAndFourComeBack) {
    DiceShape* piece = build(DiceShape::kPair);
    // The pair must have settled, or the first turn would be refused.
    advance(0.3);
    eng::Sprite* top = piece->getTopDice();
    eng::Sprite* down = piece->getDownDice();
    // The lower die is drawn in front with z-order 2, and side by side it is the left one. Four
    // turns restore the places but not the z-orders: a new pair has its second die at 2, while the
    // last row leaves it at 1.
    const struct {
        const char* turn;
        eng::Vec2 first, second;
        int firstZ, secondZ;
    } turns[] = {
        {"Top", {100, 180}, {100, 82}, 1, 2},
        {"Right", {149, 131}, {51, 131}, 1, 2},
        {"Down", {100, 82}, {100, 180}, 2, 1},
        {"Left", {51, 131}, {149, 131}, 2, 1},
    };
    for (const auto& t : turns) {
        SCOPED_TRACE(t.turn);
        piece->roTaMove();
        EXPECT_EQ(piece->getNowRotiType(), t.turn);
        // Lets the turn finish, since a tap in the middle of one is ignored.
        advance(0.1);
        EXPECT_EQ(at(top), t.first);
        EXPECT_EQ(at(down), t.second);
        EXPECT_EQ(top->getLocalZOrder(), t.firstZ);
        EXPECT_EQ(down->getLocalZOrder(), t.secondZ);
    }
}

TEST_F(DiceShapeTest, NoTurnBeforeSettlingMidTurnOrWhenTurningIsOff) {
    DiceShape* piece = build(DiceShape::kPair);
    advance(0.1);
    piece->roTaMove();  // still dropping in
    EXPECT_EQ(piece->getNowRotiType(), "Left");

    advance(0.2);
    piece->roTaMove();
    advance(0.05);
    piece->roTaMove();  // the first die is between slots
    EXPECT_EQ(piece->getNowRotiType(), "Top");
    // Ends the first turn. The die stops at the "Top" slot, so the tap in mid-turn was not added
    // to it.
    advance(0.05);
    EXPECT_EQ(at(piece->getTopDice()), eng::Vec2(100, 180));

    state()->rotationEnabled = false;
    piece->roTaMove();
    EXPECT_EQ(piece->getNowRotiType(), "Top");

    DiceShape* single = build(DiceShape::kSingle);
    advance(0.3);
    // Turning is allowed again, so it is the lone die itself that refuses.
    state()->rotationEnabled = true;
    single->roTaMove();
    EXPECT_EQ(at(single->getTopDice()), eng::Vec2(100, 131));
}

}  // namespace
