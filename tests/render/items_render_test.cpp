// The breakers as drawn: the column breaker's rockets and blaze light up its column and leave the row
// alone, the row breaker's the other way round.
#include "Classes/Station.h"
#include "render/HallRenderFixture.h"

namespace {

class ItemsRender : public HallRenderTest {
  protected:
    // How far a point of the screen moved from its look before the effect, over the three channels.
    static int change(const eng::Image& before, const eng::Image& after, const eng::Vec2& p) {
        const eng::Color4B a = at(before, p.x, p.y), b = at(after, p.x, p.y);
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
};

TEST_F(ItemsRender, BreakersLightTheirOwnLine) {
    struct Case {
        int kind;
        int lit, dark;  // a station of the piece's line, and one of the crossing line
    };
    for (const Case c : {Case{100, 42, 20}, Case{102, 20, 42}}) {
        SCOPED_TRACE(c.kind);
        hall->createRandomChoice(c.kind);
        advance(0.4);
        const eng::Image before = capture();
        DiceShape* piece = hall->getPiece();
        ASSERT_NE(piece, nullptr);
        ASSERT_TRUE(hall->canLayOn(piece, hall->getStationByTag(22)->getPosition(), {0, 0}));
        advance(0.3);
        const eng::Image during = capture();
        const eng::Vec2 lit = hall->getStationByTag(c.lit)->getPosition();
        const eng::Vec2 dark = hall->getStationByTag(c.dark)->getPosition();
        EXPECT_GT(change(before, during, lit), 120);
        EXPECT_LT(change(before, during, dark), 30);
        advance(1.2);
        const eng::Image after = capture();
        EXPECT_LT(change(before, after, lit), 30) << "the effect has gone";
    }
}

}  // namespace
