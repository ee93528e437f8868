/*
 * Sends touches through the scene to a small control and checks which events come out, in what
 * order, and when a touch is refused. SetUp registers one recording handler for every event type
 * named there, so a test touches the screen and then reads events_. That list grows until it is
 * cleared, so tests that judge several touches apart clear it between them. The last test sends no
 * touches: it sets a button's state directly and looks at which picture is visible.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Director.h"
#include "engine/events/EventListener.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/render/Image.h"
#include "engine/ui/Button.h"
#include "engine/ui/Control.h"
#include "support/EngineTest.h"

namespace {

using eng::Control;
using eng::Vec2;
using Event = Control::EventType;

// A 100 x 50 control centred at (200, 300) that records every event it sends.
class ControlTest : public EngineTest {
  protected:
    // The base SetUp runs first because scene() is used below to hold the control.
    void SetUp() override {
        EngineTest::SetUp();
        control_ = Control::create();
        control_->setContentSize({100, 50});
        control_->setPosition(200, 300);
        scene()->addChild(control_);
        for (Event e : {Event::TouchDown, Event::DragInside, Event::DragOutside, Event::DragEnter,
                        Event::DragExit, Event::TouchUpInside, Event::TouchUpOutside, Event::TouchCancel})
            control_->addHandler(e, [this](eng::Ref* sender, Event event) {
                EXPECT_EQ(sender, control_);
                events_.push_back(event);
            });
    }

    // The control spans x 150 to 250 and y 275 to 325, so this point is 20 right of and 10 above
    // its centre. kOutside has the same y, so x alone decides between them.
    static constexpr Vec2 kInside{220, 310};
    static constexpr Vec2 kOutside{400, 310};
    Control* control_ = nullptr;
    std::vector<Event> events_;
};

TEST_F(ControlTest, ReportsWhatTheFingerDoes) {
    struct Case {
        const char* what;
        // May be empty: the finger then goes straight from the press to the lift at `end`, with no
        // drag event in between.
        std::vector<Vec2> moves;
        Vec2 end;
        std::vector<Event> expected;
    };
    // In "out and back" the move to x 400 gives DragExit before DragOutside, and the move back
    // gives DragEnter before DragInside: the crossing is reported ahead of the drag. "up outside"
    // has no moves, so the place of the lift alone decides its last event.
    const Case cases[] = {
        {"tap", {}, kInside, {Event::TouchDown, Event::TouchUpInside}},
        {"up outside", {}, kOutside, {Event::TouchDown, Event::TouchUpOutside}},
        {"out and back",
         {kOutside, kInside},
         kInside,
         {Event::TouchDown, Event::DragExit, Event::DragOutside, Event::DragEnter, Event::DragInside,
          Event::TouchUpInside}},
    };
    for (const Case& c : cases) {
        events_.clear();
        touchDown(kInside);
        EXPECT_TRUE(control_->isHighlighted()) << c.what;
        for (const Vec2& m : c.moves) touchMove(m);
        touchUp(c.end);
        EXPECT_EQ(events_, c.expected) << c.what;
        EXPECT_FALSE(control_->isHighlighted()) << c.what;
    }
}

TEST_F(ControlTest, HighlightFollowsTheFingerAndATouchOutsideIsNotTaken) {
    touchDown(kInside);
    touchMove(kOutside);
    EXPECT_FALSE(control_->isHighlighted());
    touchMove(kInside);
    EXPECT_TRUE(control_->isHighlighted());
    touchUp(kInside);
    // Drops the first touch's events, so the empty list below speaks for the second touch alone.
    events_.clear();
    // A touch that begins outside is never the control's, so lifting it inside gives no
    // TouchUpInside.
    touchDown(kOutside);
    touchUp(kInside);
    EXPECT_TRUE(events_.empty());
}

TEST_F(ControlTest, TakesTouchesOnlyWhenEnabledAndShownWithAllItsAncestors) {
    eng::Node* parent = eng::Node::create();
    // Keeps a reference while the control has no parent; without it, leaving the scene could
    // destroy it before the new parent takes it.
    control_->retain();
    control_->removeFromParent(false);
    parent->addChild(control_);
    control_->release();
    // The parent stays at its default position, so kInside still hits the control.
    scene()->addChild(parent);

    struct Case {
        const char* what;
        bool enabled, visible, parentVisible, taken;
    };
    // Every refused case switches off a single flag, so a failure points to the one condition that
    // was ignored.
    for (const Case& c :
         {Case{"all on", true, true, true, true}, Case{"disabled", false, true, true, false},
          Case{"hidden", true, false, true, false}, Case{"parent hidden", true, true, false, false}}) {
        control_->setEnabled(c.enabled);
        control_->setVisible(c.visible);
        parent->setVisible(c.parentVisible);
        events_.clear();
        tap(kInside);
        EXPECT_EQ(!events_.empty(), c.taken) << c.what;
    }
}

TEST_F(ControlTest, SwallowsTheTouchItTakes) {
    int below = 0;
    auto* listener = eng::EventListenerTouchOneByOne::create();
    // Returns true so that this listener would claim the touch if it ever got it.
    listener->onTouchBegan = [&below](eng::Touch*, eng::Event*) {
        ++below;
        return true;
    };
    eng::Node* under = eng::Node::create();
    // With z-order -1 the node lies under the control, so the control is asked first.
    scene()->addChild(under, -1);
    eng::Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener,
                                                                                              under);

    tap(kInside);
    EXPECT_EQ(below, 0);
    // The control does not lie here, so the count goes to 1. This shows that the listener works
    // and that the 0 above came from swallowing.
    tap(kOutside);
    EXPECT_EQ(below, 1);
}

TEST_F(ControlTest, AHandlerMayRemoveTheControl) {
    control_->addHandler(Event::TouchUpInside, [this](eng::Ref*, Event) { control_->removeFromParent(); });
    int after = 0;
    // Added after the removing handler, so it shows that sending goes on to the remaining
    // handlers. The control may be gone after the tap, so the checks read the counter and the
    // scene, not control_.
    control_->addHandler(Event::TouchUpInside, [&after](eng::Ref*, Event) { ++after; });
    tap(kInside);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(scene()->getChildrenCount(), 0u);
}

TEST_F(ControlTest, AButtonShowsThePictureOfItsState) {
    auto& cache = eng::SpriteFrameCache::getInstance();
    for (const char* name : {"n.png", "p.png", "d.png"})
        cache.addSpriteFrame(
            eng::SpriteFrame::createWithTexture(eng::Texture2D::createWithImage(eng::Image(30, 10)),
                                                eng::Rect(0, 0, 30, 10)),
            name);
    using State = eng::Button::State;
    struct Case {
        const char* what;
        // An empty name gives the button no picture for that state, and a disabled button then
        // shows its normal one.
        const char* disabledPicture;
        bool enabled, highlighted;
        State shown;
    };
    for (const Case& c : {Case{"idle", "#d.png", true, false, State::Normal},
                          Case{"pressed", "#d.png", true, true, State::Pressed},
                          Case{"disabled", "#d.png", false, false, State::Disabled},
                          Case{"disabled, no picture for it", "", false, false, State::Normal}}) {
        eng::Button* button = eng::Button::create("#n.png", "#p.png", c.disabledPicture);
        button->setEnabled(c.enabled);
        button->setHighlighted(c.highlighted);
        EXPECT_EQ(button->getShownState(), c.shown) << c.what;
        for (State s : {State::Normal, State::Pressed, State::Disabled}) {
            // Null for a state without a picture, as in the last case, where Disabled has none.
            if (eng::Scale9Sprite* picture = button->getBackground(s)) {
                EXPECT_EQ(picture->isVisible(), s == c.shown) << c.what;
            }
        }
        // No size was set, so the button takes the 30 x 10 of its picture.
        EXPECT_EQ(button->getContentSize(), eng::Size(30, 10)) << c.what;
    }
    // A size of its own stretches every picture, centred.
    eng::Button* wide = eng::Button::create("#n.png", "#p.png");
    wide->setContentSize({90, 40});
    // The pressed picture is hidden at this moment, yet it must be stretched too, or the button
    // would change size when pressed. Its centre is half of 90 x 40, which is (45, 20).
    EXPECT_EQ(wide->getBackground(State::Pressed)->getContentSize(), eng::Size(90, 40));
    EXPECT_EQ(wide->getBackground(State::Pressed)->getPosition(), Vec2(45, 20));
    cache.removeSpriteFrames();
}

}  // namespace
