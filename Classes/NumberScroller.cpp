/*
 * Shows a number as a row of digit columns that roll to their new values behind a clipping window.
 * The columns do the scrolling; this class places them, splits the number among them and passes on
 * the roll time.
 */
#include "Classes/NumberScroller.h"

#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"

NumberScroller* NumberScroller::create(int columns, int width, int height, int gap,
                                       const eng::Color3B& color) {
    return eng::createAutoreleased<NumberScroller>(columns, width, height, gap, color);
}

bool NumberScroller::init(int columns_, int width_, int height_, int gap_, const eng::Color3B& color) {
    columns = columns_;
    width = width_;
    height = height_;
    gap = gap_;
    container = eng::Node::create();
    for (int i = 0; i < columns; ++i) {
        NumberColumn* column = NumberColumn::create(height, color);
        column->setPosition(static_cast<float>(i * (width + gap)), 0);
        column->setTime(time);
        container->addChild(column);
        columnNodes.push_back(column);
    }
    // The window: one digit high, from where the scroller stands as it is built.
    const eng::Vec2 origin = getPosition();
    eng::DrawNode* window = eng::DrawNode::create();
    window->drawSolidRect(
        origin, origin + eng::Vec2(static_cast<float>(columns * height), static_cast<float>(height)),
        eng::Color4F(1, 1, 1, 1));
    eng::ClippingNode* clip = eng::ClippingNode::create(window);
    clip->addChild(container);
    addChild(clip);
    return true;
}

void NumberScroller::setNumber(int n) {
    number = n;
    // Fills from the right: with four columns, 305 gives 5, 0, 3 and a leading 0. Digits beyond
    // the columns are dropped, so 12345 shows 2345, while `number` keeps the full value.
    for (auto column = columnNodes.rbegin(); column != columnNodes.rend(); ++column) {
        (*column)->setNumber(n % 10);
        n /= 10;
    }
}

void NumberScroller::setTime(float seconds) {
    time = seconds;
    // A column works out its speed in setNumber, so a roll already under way keeps its old pace.
    for (NumberColumn* column : columnNodes) column->setTime(seconds);
}
