#include "Classes/NumberColumn.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/nodes/Label.h"

NumberColumn* NumberColumn::create(int spacing, const eng::Color3B& color) {
    return eng::createAutoreleased<NumberColumn>(spacing, color);
}

bool NumberColumn::init(int spacing_, const eng::Color3B& color) {
    spacing = spacing_;
    strip = eng::Node::create();
    addChild(strip);
    // A missing font leaves the glyphs out (the label logs it); the column still keeps count.
    for (int i = 0; i < kGlyphs; ++i) {
        eng::Label* glyph = eng::Label::createWithBMFont("fonts/white.fnt", std::to_string(i % 10));
        if (!glyph) continue;
        glyph->setAnchorPoint({0, 0});
        glyph->setPosition(0, static_cast<float>(i * spacing));
        if (!(color == eng::Color3B::white())) glyph->setColor(color);
        strip->addChild(glyph);
    }
    scheduleUpdate();
    return true;
}

void NumberColumn::setNumber(int digit) {
    // A change that comes mid-scroll starts from the glyph last reached.
    strip->setPositionY(static_cast<float>(-spacing * current));
    travelled = 0;
    target = std::clamp(digit, 0, kGlyphs - 1);
    if (target == current) return;
    if (time <= 0) {  // no time to scroll: show the digit at once
        current = target;
        strip->setPositionY(static_cast<float>(-spacing * current));
        return;
    }
    speed = static_cast<float>(spacing * std::abs(target - current)) / time;
}

void NumberColumn::update(float dt) {
    if (current == target) return;
    const float step = speed * dt;
    strip->setPositionY(strip->getPositionY() + (current < target ? -step : step));
    travelled += step;
    // A glyph is reached when the distance is covered, give or take rounding of the float sums.
    if (travelled >= static_cast<float>(spacing) * (1 - 1e-4f)) {
        current += current < target ? 1 : -1;
        strip->setPositionY(static_cast<float>(-spacing * current));
        travelled = 0;
    }
}
