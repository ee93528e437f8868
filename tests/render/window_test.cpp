/*
 * Feeds hand-made SDL events to the window and compares the log of touches, life-cycle callbacks
 * and keys with the expected sequence. Each event is pushed and polled at once, so its effects are
 * logged before the next is sent. Because the whole log is compared, events that should do nothing
 * are checked too: an extra entry fails the test.
 */
#include <SDL.h>

#include <string>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "render/GLTestFixture.h"

using namespace eng;

namespace {

// Positions are window pixels with y down from the top, while the log shows design points with y
// up. The which field names the mouse device, so a test can pass the one SDL uses for touch-made
// events.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Finger positions are fractions of the window, not pixels: x = 0.25 on a 640 wide window is 160.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event keyDown(SDL_Keycode key, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

}  // namespace

// Window input and life-cycle events, fed as SDL events to the offscreen window (640 x 1388 pixels).
class WindowEvents : public GLTest {
  protected:
    void SetUp() override {
        GLTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        auto* listener = EventListenerTouchOneByOne::create();
        // The comma operator logs first and then yields true, which claims the touch for this
        // listener.
        listener->onTouchBegan = [this](Touch* t, Event*) { return record("began", t), true; };
        listener->onTouchMoved = [this](Touch* t, Event*) { record("moved", t); };
        listener->onTouchEnded = [this](Touch* t, Event*) { record("ended", t); };
        listener->onTouchCancelled = [this](Touch* t, Event*) { record("cancelled", t); };
        Director::getInstance()->getEventDispatcher().addEventListenerWithFixedPriority(listener, 1);
        // The callbacks are matched by position: background, foreground, quit, key.
        window().setCallbacks({[this] { log_.push_back("background"); },
                               [this] { log_.push_back("foreground"); }, [this] { log_.push_back("quit"); },
                               [this](const eng::KeyPress& key) { log_.push_back("key " + key.text()); }});
    }
    void record(const char* phase, Touch* t) {
        // The casts cut off fractions, so the tests use positions that come out as whole design
        // points.
        log_.push_back(std::string(phase) + " " + std::to_string(int(t->getLocation().x)) + "," +
                       std::to_string(int(t->getLocation().y)));
    }
    void send(SDL_Event e) {
        // SDL copies the event into its queue, so passing the local's address is fine.
        SDL_PushEvent(&e);
        window().pollEvents();
    }
    std::vector<std::string> log_;
};

TEST_F(WindowEvents, TheLeftButtonIsTheFingerInDesignPoints) {
    // Half the design on this frame: one design point is two pixels, y up from the bottom.
    Director::getInstance()->setDesignResolutionSize(320, 694);
    // x is 100 / 2 = 50 and y is (1388 - 388) / 2 = 500.
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 388));
    send(mouseMotion(120, 368));
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT));  // other buttons do nothing
    send(mouseButton(SDL_MOUSEBUTTONUP, 140, 348));
    send(mouseMotion(150, 300));  // no finger down: no touch
    EXPECT_EQ(log_, (std::vector<std::string>{"began 50,500", "moved 60,510", "ended 70,520"}));
}

TEST_F(WindowEvents, OnlyTheFirstFingerCountsAndTouchMadeMouseEventsAreIgnored) {
    send(finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f));
    // Lies at the same point as finger 7, as a mouse event made from that touch would; if it
    // counted, a second "began" would be logged.
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 160, 694, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    send(finger(SDL_FINGERDOWN, 8, 0.75f, 0.5f));
    send(finger(SDL_FINGERMOTION, 8, 0.75f, 0.25f));
    send(finger(SDL_FINGERUP, 8, 0.75f, 0.25f));
    send(finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f));
    // 0.75 of 1388 is 1041 from the top, which is 1388 - 1041 = 347 from the bottom.
    send(finger(SDL_FINGERUP, 7, 0.5f, 0.75f));
    EXPECT_EQ(log_, (std::vector<std::string>{"began 160,694", "moved 320,694", "ended 320,347"}));
}

TEST_F(WindowEvents, MinimiseAndRestoreMoveTheAppBetweenBackgroundAndForeground) {
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100));
    // The finger is still down, so its touch is cancelled before the background callback runs. The
    // repeated event adds nothing.
    send(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    send(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_TRUE(window().isInBackground());
    send(windowEvent(SDL_WINDOWEVENT_RESTORED));
    send(windowEvent(SDL_WINDOWEVENT_RESTORED));  // e.g. leaving maximised: not a return
    EXPECT_FALSE(window().isInBackground());
    EXPECT_EQ(log_,
              (std::vector<std::string>{"began 100,1288", "cancelled 100,1288", "background", "foreground"}));
}

TEST_F(WindowEvents, ClosingGoesToTheBackgroundFirstAndOnlyOnce) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    send(quit);
    EXPECT_TRUE(window().isQuitRequested());
    EXPECT_EQ(log_, (std::vector<std::string>{"background", "quit"}));
    log_.clear();
    // The first quit already left the app in the background, so neither this nor the next quit
    // logs "background" again.
    send(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    send(quit);
    EXPECT_EQ(log_, (std::vector<std::string>{"quit"}));
}

TEST_F(WindowEvents, LosingFocusCancelsTheFinger) {
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100));
    send(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    // The cancel ended the touch, so this motion and the release find no finger to report.
    send(mouseMotion(110, 110));
    send(mouseButton(SDL_MOUSEBUTTONUP, 110, 110));
    EXPECT_EQ(log_, (std::vector<std::string>{"began 100,1288", "cancelled 100,1288"}));
}

TEST_F(WindowEvents, AResizeFitsTheDesignAgainAndTheBandsBesideItTakeNoTouch) {
    SDL_Window* sdl = SDL_GL_GetCurrentWindow();
    ASSERT_NE(sdl, nullptr);
    // The scale is the smaller of 800 / 640 = 1.25 and 694 / 1388 = 0.5. The design is then 320
    // pixels wide, leaving (800 - 320) / 2 = 240 on each side.
    SDL_SetWindowSize(sdl, 800, 694);
    window().pollEvents();
    // Sent explicitly, so the test does not depend on the resize call having queued such an event
    // itself.
    send(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED));
    Director* director = Director::getInstance();
    EXPECT_EQ(director->getFrameSize(), Size(800, 694));
    // The design height fills the frame; bands of 240 pixels lie beside it.
    EXPECT_FLOAT_EQ(director->getContentScale(), 0.5f);
    EXPECT_EQ(director->getWinSize(), Size(640, 1388));
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100));  // in the left band
    send(mouseButton(SDL_MOUSEBUTTONUP, 100, 100));
    // x is (250 - 240) / 0.5 = 20 and y is (694 - 100) / 0.5 = 1188.
    send(mouseButton(SDL_MOUSEBUTTONDOWN, 250, 100));  // the design's left edge is at 240
    send(mouseButton(SDL_MOUSEBUTTONUP, 250, 100));
    EXPECT_EQ(log_, (std::vector<std::string>{"began 20,1188", "ended 20,1188"}));
}

TEST_F(WindowEvents, KeysArriveByTheirNamesAndOnlyArrowsRepeat) {
    send(keyDown(SDLK_F1));
    // Shift is folded into the character, giving "?", whereas ctrl and alt below stay as prefixes.
    // The keypad's Enter shares the name Return.
    send(keyDown(SDLK_SLASH, KMOD_LSHIFT));
    send(keyDown(SDLK_q, KMOD_LCTRL));
    send(keyDown(SDLK_KP_ENTER, KMOD_LALT));
    send(keyDown(SDLK_RETURN, KMOD_NONE, 1));  // held down: once is enough
    send(keyDown(SDLK_LEFT, KMOD_NONE, 1));    // held down: the cursor walks on
    EXPECT_EQ(log_,
              (std::vector<std::string>{"key F1", "key ?", "key ctrl+Q", "key alt+Return", "key Left"}));
}
