/*
 * Draws shapes with a draw node, records the resulting triangles and checks them by area, colour
 * and number of draw commands. Each recording replaces the one before, so a node can be changed
 * and recorded again within one test. Comparing areas checks a shape's size without tying the test
 * to how it is cut into triangles.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "engine/nodes/DrawNode.h"
#include "recording_renderer.h"
#include "support/EngineTest.h"

using namespace eng;

namespace {
constexpr Color4F kRed(1, 0, 0, 1);
constexpr double kPi = std::numbers::pi;

// A fresh node with its own recorder. The node is held by a counted reference, so it does not
// depend on the autorelease pool to stay alive.
struct Drawn {
    RefPtr<DrawNode> node = DrawNode::create();
    RecordingRenderer renderer;
    double area() {
        renderer.record(*node);
        return renderer.area();
    }
};
// The engine fixture empties the autorelease pool the nodes start in.
class DrawNodeTest : public EngineTest {};

}  // namespace

TEST_F(DrawNodeTest, ShapesCoverTheirArea) {
    struct Case {
        const char* shape;
        std::function<void(DrawNode&)> draw;
        double area;
        double tolerance;
    };
    // Straight shapes must match almost exactly. Round ones are built from triangles and only come
    // near the true circle, so they get a wider margin, such as 1% for the disc. Areas are summed
    // per triangle, so overlapping parts count twice.
    const Case cases[] = {
        {"solid rect",
         [](DrawNode& n) {
             n.drawSolidRect({10, 10}, {30, 20}, kRed);
         },
         200, 1e-3},
        {"rect outline",
         [](DrawNode& n) {
             // 100 - 64 = 36, the area of a border 1 wide inside the 10 x 10 rectangle.
             n.drawRect({0, 0}, {10, 10}, kRed);
         },
         10 * 10 - 8 * 8, 1e-3},
        {"triangle",
         [](DrawNode& n) {
             n.drawTriangle({0, 0}, {4, 0}, {0, 3}, kRed);
         },
         6, 1e-3},
        {"polygon with border",
         [](DrawNode& n) {
             n.drawPolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, kRed, 2, kRed);
         },
         100 + 4 * 12 * 2, 1e-3},  // fill, plus four bands 2 wide and 10 + 2 long
        {"disc",
         [](DrawNode& n) {
             n.drawDot({0, 0}, 50, kRed);
         },
         kPi * 2500, kPi * 2500 * 0.01},
        {"ring",
         [](DrawNode& n) {
             // A ring 4 wide around radius 20 reaches from 18 to 22.
             n.drawCircle({0, 0}, 20, 64, 4, kRed);
         },
         kPi * (22 * 22 - 18 * 18), 6},
        {"segment",
         [](DrawNode& n) {
             n.drawSegment({0, 0}, {100, 0}, 5, kRed);
         },
         100 * 10 + 2 * kPi * 25, 2 * kPi * 25 * 0.1},  // band plus two (overlapping) end discs
        {"line",
         [](DrawNode& n) {
             // The area of 11 is that of a band 1 wide and 10 + 1 long.
             n.drawLine({0, 0}, {0, 10}, kRed);
         },
         11, 1e-3},
    };
    for (const Case& c : cases) {
        Drawn d;
        c.draw(*d.node);
        EXPECT_NEAR(d.area(), c.area, c.tolerance) << c.shape;
    }
}

TEST_F(DrawNodeTest, ColoursArePremultipliedAndTintedByTheNode) {
    Drawn d;
    d.node->drawSolidRect({0, 0}, {1, 1}, Color4F(1, 0.5f, 0, 0.5f));
    d.node->setPosition(100, 50);
    d.renderer.record(*d.node);
    ASSERT_EQ(d.renderer.draws.size(), 1u);
    EXPECT_EQ(d.renderer.draws[0].texture, nullptr);
    const Vertex& v = d.renderer.draws[0].vertices[0];
    EXPECT_EQ(v.position, Vec2(100, 50));
    // Alpha 0.5 becomes 128 of 255. Red is 1 x 0.5, also 128, and green is 0.5 x 0.5 = 0.25, which
    // gives 64.
    EXPECT_EQ(v.color, Color4B(128, 64, 0, 128));

    d.node->setOpacity(128);
    d.node->setColor(Color3B(0, 255, 255));
    d.renderer.record(*d.node);
    // Opacity 128 is about half, so alpha falls from 128 to 64 and green from 64 to 32. The node's
    // colour has no red, which removes the red part.
    EXPECT_EQ(d.renderer.draws[0].vertices[0].color, Color4B(0, 32, 0, 64));
}

TEST_F(DrawNodeTest, ClearDropsEverythingAndLargeDrawingsSplit) {
    Drawn d;
    for (int i = 0; i < 30000; ++i) d.node->drawTriangle({0, 0}, {1, 0}, {0, 1}, kRed);
    d.renderer.record(*d.node);
    ASSERT_EQ(d.renderer.draws.size(), 2u);  // 90000 vertices over two commands
    // The split must not lose or repeat a triangle: 30000 x 3 vertices in total.
    EXPECT_EQ(d.renderer.draws[0].vertices.size() + d.renderer.draws[1].vertices.size(), 90000u);
    d.node->clear();
    EXPECT_TRUE(d.node->getTriangles().empty());
    d.renderer.record(*d.node);
    EXPECT_TRUE(d.renderer.draws.empty());
}
