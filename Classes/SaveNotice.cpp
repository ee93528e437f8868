#include "Classes/SaveNotice.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/events/EventListener.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"

namespace {

// Above the hall's top bar, clear of the board: on the 640 x 1388 design.
const eng::Vec2 kCentre{320, 1010};
const eng::Size kPanel{600, 110};
constexpr float kPanelInset = 40;  // the 9-slice picture's rounded corners
constexpr float kTextMargin = 36;

}  // namespace

SaveNotice* SaveNotice::create(const std::string& reason) {
    return eng::createAutoreleased<SaveNotice>(reason);
}

bool SaveNotice::init(const std::string& reason) {
    if (!eng::Layer::init()) return false;
    setName(kName);
    if (eng::Scale9Sprite* panel = eng::Scale9Sprite::create(
            "panel_9.png", eng::Rect(kPanelInset, kPanelInset, kPanelInset, kPanelInset))) {
        panel->setContentSize(kPanel);
        panel->setPosition(kCentre);
        addChild(panel);
    }
    if (eng::Label* text = eng::Label::createWithBMFont("fonts/label.fnt", kTextStart + reason,
                                                        eng::TextHAlignment::Center)) {
        // A long reason is drawn smaller rather than past the panel's edge.
        const float width = text->getContentSize().width;
        const float room = kPanel.width - 2 * kTextMargin;
        if (width > room) text->setScale(room / width);
        text->setPosition(kCentre);
        addChild(text, 1);
    }
    // Any tap closes it, and goes no further.
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    listener->onTouchEnded = [this](eng::Touch*, eng::Event*) { close(); };
    eng::Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, this);
    hold_ = InputHolds::getInstance()->take("save notice");
    return true;
}

void SaveNotice::close() {
    hold_.release();
    removeFromParent();
}
