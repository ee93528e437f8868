/*
 * Runs the command scripts that drive the app through each stage, from text to exit status. The
 * first tests parse text into numbered command lines and check that one bad line rejects the whole
 * script; the next execute parsed lines against a context that only records calls, then against a
 * live scene whose listeners log touches. The last group hands lines to the real app object with a
 * recording delegate and checks launch order, saved settings and the status returned. Parsing and
 * running are separate calls that need the same command table, because a line is checked against
 * that table first and executed through it later.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "app/App.h"
#include "app/ScriptRunner.h"
#include "engine/core/Director.h"
#include "engine/events/EventListener.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Random.h"
#include "engine/platform/Settings.h"
#include "engine/ui/Control.h"
#include "support/EngineTest.h"

namespace {

using dj::CommandTable;
using dj::ParsedScript;
using dj::ScriptCommand;

// The defaults give the built-in commands and a default run configuration. Pass a table when the
// script uses extra commands, and a configuration when a command's check depends on it, since
// those checks happen here and not at run time.
ParsedScript parse(const std::string& text, const CommandTable& table = CommandTable::withBuiltins(),
                   eng::RunConfig config = {}) {
    return dj::parseScript(text, table, config);
}

TEST(ScriptParseTest, ReadsCommandsSkippingCommentsAndBlanks) {
    ParsedScript s = parse(
        "# a comment\n"
        "\n"
        "wait 1.5\n"
        "   tap 10 20   # after a command\r\n"
        "\tdrag 1 2 3 4 0.5\n"
        "drag 1 2 3 4\n"
        "background\n"
        "foreground\n"
        "quit");
    ASSERT_FALSE(s.error) << s.error->text();
    ASSERT_EQ(s.lines.size(), 7u);
    EXPECT_EQ(s.lines[0].number, 3);
    EXPECT_EQ(s.lines[0].name, "wait");
    EXPECT_EQ(s.lines[0].args, (std::vector<std::string>{"1.5"}));
    EXPECT_EQ(s.lines[1].number, 4);
    EXPECT_EQ(s.lines[1].args, (std::vector<std::string>{"10", "20"}));
    EXPECT_EQ(s.lines[2].args.size(), 5u);
    // An omitted optional argument stays omitted: the parser does not fill in the default
    // duration, so the command sees four arguments and has to choose it when it runs.
    EXPECT_EQ(s.lines[3].args.size(), 4u);
    EXPECT_EQ(s.lines[6].number, 9);
    EXPECT_EQ(s.lines[6].name, "quit");
}

TEST(ScriptParseTest, FirstBadLineStopsTheWholeScript) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"wait 1\nwait 1\njump 3\n", "script:3: unknown command 'jump'"},
        {"Wait 1", "script:1: unknown command 'Wait'"},
        {"wait", "script:1: wait takes 1 argument: wait S"},
        {"wait 1 2", "script:1: wait takes 1 argument: wait S"},
        {"wait soon", "script:1: wait: 'soon' is not a number of seconds"},
        {"wait -1", "script:1: wait: seconds must be 0 or more, not '-1'"},
        {"wait nan", "script:1: wait: 'nan' is not a number of seconds"},
        {"wait 1e18", "script:1: wait: '1e18' is not a number of seconds"},
        {"wait 86400.5", "script:1: wait: at most a day (86400 seconds), not '86400.5'"},
        {"drag 1 2 3 4 86401", "script:1: drag: at most a day"},
        {"tap 1", "script:1: tap takes 2 arguments: tap X Y"},
        {"tap 1 2 3", "script:1: tap takes 2 arguments: tap X Y"},
        {"down x 2", "script:1: down: 'x' is not a number"},
        {"move 1 inf", "script:1: move: 'inf' is not a number"},
        {"up 1 2px", "script:1: up: '2px' is not a number"},
        {"drag 1 2 3", "script:1: drag takes 4 or 5 arguments: drag X1 Y1 X2 Y2 [S]"},
        {"drag 1 2 3 4 5 6", "script:1: drag takes 4 or 5 arguments"},
        {"drag 1 2 3 4 -0.1", "script:1: drag: seconds must be 0 or more"},
        {"background now", "script:1: background takes no arguments"},
        {"quit 0", "script:1: quit takes no arguments"},
        {"background\nwait 1\ntap 1 1", "script:3: tap: the app is in the background"},
        {"background\nforeground\nbackground\ndrag 1 1 2 2", "script:4: drag: the app is in the background"},
    };
    for (const Case& c : cases) {
        ParsedScript s = parse(c.text);
        ASSERT_TRUE(s.error) << c.text;
        // rfind with position 0 can match only at the start, so this is a prefix test. It lets a
        // case give just the beginning of a long message, such as "script:1: drag: at most a day".
        EXPECT_EQ(s.error->text().rfind(c.error, 0), 0u) << c.text << " -> " << s.error->text();
        // Even the good lines before the bad one are dropped, as with the two waits ahead of "jump
        // 3", so a caller can't run half of a rejected script.
        EXPECT_TRUE(s.lines.empty()) << c.text;
    }
    // The counterpart to the background cases: once foreground has been seen, touches are accepted
    // again.
    EXPECT_FALSE(parse("background\nforeground\ntap 1 1\nquit\n").error);
}

// Accepted text is an optional minus, digits and at most one point, with at least one digit, and a
// size of at most 1e9. Exponents, hex, a leading plus, commas and named values are refused. A
// string of 308 nines would still fit a double and falls to the limit, while 309 nines would
// overflow one. A tiny fraction with 400 zeros after the point is valid and reads as 0. The
// "1\0garbage" case is built with an explicit length of 9, as otherwise the string would end at
// the null and be a plain "1".
TEST(ScriptParseTest, NumbersArePlainDecimalWithinALimit) {
    const struct {
        std::string text;
        bool ok;
        double value;
    } cases[] = {
        {"-12.5", true, -12.5},
        {"0.25", true, 0.25},
        {"3.", true, 3},
        {".5", true, 0.5},
        {"1000000000", true, 1e9},
        {"1000000000.5", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {".", false, 0},
        {"1.2.3", false, 0},
        {"inf", false, 0},
        {"-nan", false, 0},
        {"1,5", false, 0},
        {"--1", false, 0},
        {"+1", false, 0},
        {"1e2", false, 0},
        {"1e18", false, 0},
        {"0x1p1", false, 0},
        {std::string("1\0garbage", 9), false, 0},
        // Past the range of a double: refused, never read as 0 or as infinity.
        {std::string(308, '9'), false, 0},
        {std::string(309, '9'), false, 0},
        {"-" + std::string(400, '9'), false, 0},
        {"0." + std::string(400, '0') + "1", true, 0},
    };
    for (const auto& c : cases) {
        // No case expects -7, so finding it afterwards proves that a refused number leaves the
        // output untouched.
        double v = -7;
        EXPECT_EQ(dj::parseScriptNumber(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : -7) << c.text;
    }
}

// A context that records what the commands asked of the app.
struct RecordingContext : dj::ScriptContext {
    // A real driver, so touch and press commands act on the running engine. Only the lifecycle
    // calls below are replaced by recording, which means background does not pause anything in
    // tests that use this context.
    dj::Driver drv;
    eng::RunConfig cfg;
    std::vector<std::string> calls;
    dj::Driver& driver() override { return drv; }
    const eng::RunConfig& config() const override { return cfg; }
    void enterBackground() override { calls.push_back("background"); }
    void enterForeground() override { calls.push_back("foreground"); }
};

// A table with extra game-level commands registered beside the built-ins.
CommandTable tableWith(std::vector<std::string>& seen) {
    CommandTable table = CommandTable::withBuiltins();
    ScriptCommand place;
    place.usage = "place TAG";
    place.args = {ScriptCommand::Arg::Word};
    place.required = 1;
    place.lifecycle = ScriptCommand::Lifecycle::NeedsForeground;
    // A command reports failure by returning a message, and an empty string means success. The
    // call is recorded before the result is chosen, so a failing "place 99" still appears in the
    // list.
    place.run = [&seen](const ScriptCommand::Args& a, dj::ScriptContext&) {
        seen.push_back("place " + a[0]);
        return a[0] == "99" ? std::string("no station 99") : std::string();
    };
    table.add("place", place);
    ScriptCommand shot;
    shot.usage = "screenshot FILE.png";
    shot.args = {ScriptCommand::Arg::Word};
    shot.required = 1;
    // Called while parsing, with the run configuration, so a script that could never work in this
    // mode is refused before its first command runs.
    shot.check = [](const ScriptCommand::Args&, const eng::RunConfig& config) {
        return config.renderMode == eng::RunConfig::RenderMode::NoRender ? std::string("not with --no-render")
                                                                         : std::string();
    };
    shot.run = [&seen](const ScriptCommand::Args& a, dj::ScriptContext&) {
        seen.push_back("screenshot " + a[0]);
        return std::string();
    };
    table.add("screenshot", shot);
    return table;
}

TEST(ScriptRunTest, RegisteredCommandsAreCheckedAndRun) {
    std::vector<std::string> seen;
    CommandTable table = tableWith(seen);
    EXPECT_EQ(parse("place", table).error->text(), "script:1: place takes 1 argument: place TAG");
    eng::RunConfig logicOnly;
    logicOnly.renderMode = eng::RunConfig::RenderMode::NoRender;
    EXPECT_EQ(parse("wait 0\nscreenshot a.png", table, logicOnly).error->text(),
              "script:2: screenshot: not with --no-render");

    // Every line is valid as text. "place 99" fails only when it runs, which separates run-time
    // errors from parse errors.
    ParsedScript s = parse("place 12\nbackground\nscreenshot a.png\nforeground\nplace 99\nplace 13\n", table);
    ASSERT_FALSE(s.error) << s.error->text();
    RecordingContext ctx;
    std::optional<dj::ScriptError> error = dj::runScript(s.lines, table, ctx);
    ASSERT_TRUE(error);
    // The runner adds the line number and command name to the bare message "no station 99", giving
    // run-time errors the same shape as parse errors.
    EXPECT_EQ(error->text(), "script:5: place: no station 99");
    EXPECT_EQ(seen, (std::vector<std::string>{"place 12", "screenshot a.png", "place 99"}))
        << "stops at the failure";
    // Both lifecycle calls came from script lines before the failure; stopping on an error does
    // not send the app to the background by itself.
    EXPECT_EQ(ctx.calls, (std::vector<std::string>{"background", "foreground"}));
}

TEST(ScriptRunTest, QuitGoesToBackgroundAndEndsTheScript) {
    std::vector<std::string> seen;
    CommandTable table = tableWith(seen);
    ParsedScript s = parse("place 1\nquit\nplace 2\n", table);
    ASSERT_FALSE(s.error) << s.error->text();
    EXPECT_EQ(parse("quit\nplace\n", table).error->text().rfind("script:2:", 0), 0u) << "still checked";
    RecordingContext ctx;
    // No error comes back, so quit counts as a normal end even though "place 2" is left
    // unexecuted.
    EXPECT_FALSE(dj::runScript(s.lines, table, ctx));
    EXPECT_EQ(seen, (std::vector<std::string>{"place 1"}));
    EXPECT_EQ(ctx.calls, (std::vector<std::string>{"background"}));
}

// Touches as a listener on the running scene sees them.
class ScriptEngineTest : public EngineTest {
  protected:
    void SetUp() override {
        // The base set-up has to come first, because the listener below is attached to the scene
        // it provides.
        EngineTest::SetUp();
        auto* listener = eng::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](eng::Touch* t, eng::Event*) { return record("began", t); };
        listener->onTouchMoved = [this](eng::Touch* t, eng::Event*) { record("moved", t); };
        listener->onTouchEnded = [this](eng::Touch* t, eng::Event*) { record("ended", t); };
        listener->onTouchCancelled = [this](eng::Touch* t, eng::Event*) { record("cancelled", t); };
        eng::Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener,
                                                                                                  scene());
    }
    // Stamps each touch with the frame count at delivery, which is how the drag test can tell one
    // move per frame from several in the same frame. Only the began handler passes the returned
    // true on to the engine; the other three discard it.
    bool record(const char* phase, eng::Touch* t) {
        events.push_back({phase, t->getLocation(), eng::Director::getInstance()->getTotalFrames()});
        return true;
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller's own
    // expectations still run afterwards.
    void runText(const std::string& text) {
        CommandTable table = CommandTable::withBuiltins();
        ParsedScript s = parse(text, table);
        ASSERT_FALSE(s.error) << s.error->text();
        ASSERT_FALSE(dj::runScript(s.lines, table, ctx));
    }
    struct Seen {
        std::string phase;
        eng::Vec2 at;
        unsigned long frame;
    };
    std::vector<Seen> events;
    RecordingContext ctx;
};

TEST_F(ScriptEngineTest, WaitAdvancesWholeFrames) {
    // Durations round to the nearest frame at 60 per second: 0.2 s is 12 frames, 0.0083 s is 0.498
    // and gives none, 0.009 s is 0.54 and gives one, and 0 gives none, 13 in total.
    runText("wait 0.2\nwait 0.0083\nwait 0.009\nwait 0");
    EXPECT_EQ(eng::Director::getInstance()->getTotalFrames(), 13u);
    EXPECT_NEAR(eng::Director::getInstance()->getTotalTime(), 13.0 / 60, 1e-5);
}

TEST_F(ScriptEngineTest, TouchCommandsReachListeners) {
    runText("down 10 20\nmove 11 21\nup 12 22\ntap 100 200\n");
    // Exactly five events: one each for down, move and up, and two for tap. So up at (12, 22) ends
    // the touch there directly, without an extra move from (11, 21).
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].phase, "began");
    EXPECT_EQ(events[1].phase, "moved");
    EXPECT_EQ(events[1].at, eng::Vec2(11, 21));
    EXPECT_EQ(events[2].phase, "ended");
    EXPECT_EQ(events[2].at, eng::Vec2(12, 22));
    EXPECT_EQ(events[3].phase, "began");
    EXPECT_EQ(events[4].phase, "ended");
    EXPECT_EQ(events[4].at, eng::Vec2(100, 200));
    EXPECT_EQ(eng::Director::getInstance()->getTotalFrames(), 0u) << "touches take no game time";
}

TEST_F(ScriptEngineTest, DragMovesOncePerFrameOverItsTime) {
    runText("drag 0 0 120 60 0.1\ndrag 5 5 9 9\ndrag 1 1 2 2 0");
    // 0.1 s = 6 frames and 6 moves; the default 0.3 s = 18; a zero-length drag still moves once.
    std::vector<Seen> first(events.begin(), events.begin() + 8);
    EXPECT_EQ(first.front().phase, "began");
    EXPECT_EQ(first.front().at, eng::Vec2(0, 0));
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(first[i].phase, "moved");
        EXPECT_EQ(first[i].frame, static_cast<unsigned long>(i));
        // The path is divided evenly, 120/6 = 20 across and 60/6 = 10 up per frame. At frame 3 the
        // touch is at (60, 30), and the sixth move already reaches the end point before the touch
        // is released.
        EXPECT_NEAR(first[i].at.x, 20 * i, 1e-4);
        EXPECT_NEAR(first[i].at.y, 10 * i, 1e-4);
    }
    EXPECT_EQ(first[7].phase, "ended");
    EXPECT_EQ(first[7].at, eng::Vec2(120, 60));
    // Each drag adds a began and an ended to its moves: 6 + 2 = 8, 18 + 2 = 20 and 1 + 2 = 3.
    // Index 27 is therefore the last event of the second drag, its release at (9, 9).
    ASSERT_EQ(events.size(), 8u + 20u + 3u);
    EXPECT_EQ(events[27].at, eng::Vec2(9, 9));
    // The zero-length drag still costs one frame, the one in which its single move happens.
    EXPECT_EQ(eng::Director::getInstance()->getTotalFrames(), 6u + 18u + 1u);
}

// Buttons on the running scene, each recording its own name when a tap presses it.
class PressFirstTest : public EngineTest {
  protected:
    // Adds a 100 by 50 button to the given parent, or to the scene when none is given. The
    // selector is what a press looks up, while the name is only the label written to the list, so
    // two buttons can share a selector and still be told apart. The control is returned so that a
    // case can go on to disable it.
    eng::Control* button(const std::string& name, const std::string& selector, eng::Vec2 at,
                         eng::Node* parent = nullptr) {
        eng::Control* control = eng::Control::create();
        control->setContentSize({100, 50});
        control->setPosition(at);
        control->addHandler(
            eng::Control::EventType::TouchUpInside,
            [this, name](eng::Ref*, auto) { pressed.push_back(name); }, selector);
        (parent ? parent : scene())->addChild(control);
        return control;
    }
    std::vector<std::string> pressed;
    RecordingContext ctx;
};

// Checks pressFirst against a plain loop that presses one name after another and stops at the
// first success. The order of the names decides before the order of drawing: "okBtn" wins over
// "xbtn" even when its button was added later. Within one name the button added last wins.
TEST_F(PressFirstTest, OneWalkPressesWhatPressingEachNameInTurnWould) {
    const std::vector<std::string> names = {"okBtn", "xbtn", "Restart1"};
    struct Case {
        const char* what;
        std::function<void()> build;
        std::vector<std::string> expected;  // the button pressed, if any
    };
    // Each case spoils a button in one way only. At x = -500 a button 100 wide lies entirely left
    // of 0 wherever its anchor is, and "jili" is not among the names searched for.
    const Case cases[] = {
        {"only the last name",
         [this] {
             button("restart", "Restart1", {300, 300});
         },
         {"restart"}},
        {"the first name before the others",
         [this] {
             button("close", "xbtn", {300, 300});
             button("ok", "okBtn", {300, 500});
         },
         {"ok"}},
        {"a hidden one passed over",
         [this] {
             eng::Node* shut = eng::Node::create();
             shut->setVisible(false);
             scene()->addChild(shut);
             button("ok", "okBtn", {300, 500}, shut);
             button("close", "xbtn", {300, 300});
         },
         {"close"}},
        {"a disabled one passed over",
         [this] {
             button("ok", "okBtn", {300, 500})->setEnabled(false);
             button("restart", "Restart1", {300, 300});
         },
         {"restart"}},
        {"one outside the frame passed over",
         [this] {
             button("ok", "okBtn", {-500, 300});
             button("close", "xbtn", {300, 300});
         },
         {"close"}},
        {"the last drawn of one name",
         [this] {
             button("under", "xbtn", {100, 300});
             button("over", "xbtn", {400, 300});
         },
         {"over"}},
        {"none",
         [this] {
             button("other", "jili", {300, 300});
         },
         {}},
    };
    const CommandTable table = CommandTable::withBuiltins();
    for (const Case& c : cases) {
        // Clears the buttons of the previous case, which would otherwise still answer to the same
        // names.
        scene()->removeAllChildren();
        c.build();
        pressed.clear();
        for (const std::string& name : names)
            if (table.find("press")->run({name}, ctx).empty()) break;
        EXPECT_EQ(pressed, c.expected) << c.what;
        pressed.clear();
        // The same buttons serve both ways of pressing, since their handlers only record. The list
        // is emptied in between so that the first result can't pass for the second.
        const std::optional<size_t> at = dj::pressFirst(names, ctx);
        EXPECT_EQ(pressed, c.expected) << c.what;
        EXPECT_EQ(at.has_value(), !c.expected.empty()) << c.what;
    }
}

// Records the order in which the app calls its delegate, doing the engine's part as the game does.
struct RecordingApp : eng::AppDelegate {
    std::vector<std::string> calls;
    // Set to false before a run to make the app refuse to start.
    bool starts = true;
    bool didFinishLaunching() override {
        calls.push_back("launch");
        eng::Director::getInstance()->runWithScene(eng::Scene::create());
        return starts;
    }
    void didEnterBackground() override {
        calls.push_back("background");
        eng::Director::getInstance()->stopAnimation();
        // Saves the frame count at each move to the background, overwriting the last one. Tests
        // read the key to see how much game time had passed, or check that it is missing to prove
        // that this handler never ran.
        eng::Settings::getInstance().setIntegerForKey("frames",
                                                      eng::Director::getInstance()->getTotalFrames());
    }
    void willEnterForeground() override {
        calls.push_back("foreground");
        eng::Director::getInstance()->startAnimation();
    }
};

// Runs whole scripts through the app. The tests together pin down the exit statuses: 0 for a
// normal end, 1 when the app can't or won't start or ends itself with that status, 2 for an
// unusable data folder and 3 for a command that fails while running. The delegate belongs to the
// fixture, so its calls can still be read after the app object is gone.
class AppRunTest : public EngineTest {
  protected:
    int run(const std::string& text) {
        dj::Options options;
        options.config.renderMode = eng::RunConfig::RenderMode::NoRender;
        options.config.dataDir = dataDir() + "data";
        options.config.resourcesDir = DJ_RESOURCES;
        options.config.mute = true;
        options.now = 1'234'567;
        options.seed = 42;
        CommandTable table = dj::makeCommandTable();
        // Parsed with the same options the app gets, so checks that depend on the configuration
        // match the run that follows.
        ParsedScript s = dj::parseScript(text, table, options.config);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and can't be
        // used in a function that returns int.
        EXPECT_FALSE(s.error) << s.error->text();
        dj::App app(delegate, options);
        return app.run(s.lines, table);
    }
    RecordingApp delegate;
};

TEST_F(AppRunTest, BackgroundPausesGameTimeAndQuitSavesOnce) {
    EXPECT_EQ(run("wait 1\nbackground\nbackground\nwait 2\nforeground\nforeground\nwait 0.5\nquit\nwait 9"),
              0);
    // A repeated background or foreground line is accepted but reaches the delegate once. The
    // final background comes from quit.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"launch", "background", "foreground", "background"}));
    // The settings store lives in the data folder and was flushed when the app went away.
    eng::Settings::getInstance().open(dataDir() + "data");
    // One second gives 60 frames, the wait of 2 in the background gives none, and the half second
    // after it gives 30. The value is the one stored at quit, replacing the 60 saved at the first
    // background.
    EXPECT_EQ(eng::Settings::getInstance().getIntegerForKey("frames"), 90);
}

TEST_F(AppRunTest, EndOfScriptActsAsQuit) {
    EXPECT_EQ(run("wait 0.1"), 0);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"launch", "background"}));
    // The run was given 1,234,567 as its time, far below this bound, so a clock still fixed when
    // run() returned would fail here.
    EXPECT_EQ(eng::WallClock::get().nowSeconds() > 1'600'000'000, true)
        << "the fixed clock is undone at the end";
}

TEST_F(AppRunTest, AppliesClockAndSeed) {
    int64_t seenNow = 0;
    uint32_t seenDraw = 0;
    // Reads the clock and draws a random number before calling the base, so the values show what
    // the app sees at the very start of launch, and no earlier launch code of the delegate has
    // used up a draw.
    struct Probe : RecordingApp {
        int64_t* now;
        uint32_t* draw;
        bool didFinishLaunching() override {
            *now = eng::WallClock::get().nowSeconds();
            *draw = eng::Random::engine()();
            return RecordingApp::didFinishLaunching();
        }
    } probe;
    // The pointers have no initial value and are written through during launch, so they must be
    // set before the app runs.
    probe.now = &seenNow;
    probe.draw = &seenDraw;
    dj::Options options;
    options.config.renderMode = eng::RunConfig::RenderMode::NoRender;
    options.config.dataDir = dataDir() + "data";
    options.config.mute = true;
    options.now = 1'234'567;
    options.seed = 42;
    dj::App app(probe, options);
    EXPECT_EQ(app.run({}, dj::makeCommandTable()), 0);
    EXPECT_EQ(seenNow, 1'234'567);
    // The draw must equal the first output of a fresh generator with the same seed. One number
    // taken from the engine between seeding and launch would shift the sequence and fail the
    // comparison.
    std::mt19937 expected(42);
    EXPECT_EQ(seenDraw, expected());
    EXPECT_EQ(eng::RunConfig::getInstance().dataDir, dataDir() + "data");
}

TEST_F(AppRunTest, RefusedStartExitsWithoutRunning) {
    delegate.starts = false;
    EXPECT_EQ(run("wait 1"), 1);
    // A refused start gets no background call either, so nothing is saved for a game that never
    // began.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"launch"}));
}

TEST_F(AppRunTest, ACommandFailingWhileRunningExitsThree) {
    // Nothing is on screen to press; the lines before it have run (and may have written data).
    EXPECT_EQ(run("wait 0.5\npress setbtn\nwait 1"), 3);
    // A failing command ends the run without the background call that quit or the end of the
    // script would make.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"launch"}));
}

TEST_F(AppRunTest, AnAppThatCannotGoOnEndsTheRunWithItsStatusAndNoSave) {
    struct Ending : RecordingApp {
        bool didFinishLaunching() override {
            RecordingApp::didFinishLaunching();
            // Fires after 0.1 s of game time, inside the first wait. That wait would otherwise
            // last 3600 x 60 = 216,000 frames, so the run has to be cut short in the middle of a
            // command and not just between two lines.
            eng::Director::getInstance()->getScheduler().scheduleOnce(
                [](float) { eng::Director::getInstance()->end(eng::kExitCannotStart); }, this, 0.1f, "end");
            return true;
        }
    } ending;
    dj::Options options;
    options.config.renderMode = eng::RunConfig::RenderMode::NoRender;
    options.config.dataDir = dataDir() + "data";
    options.config.mute = true;
    dj::App app(ending, options);
    CommandTable table = dj::makeCommandTable();
    ParsedScript s = dj::parseScript("wait 3600\ntap 1 1\nwait 1\n", table, options.config);
    EXPECT_EQ(app.run(s.lines, table), 1);
    // Frames stopped at once, and the background handler (which saves the game) did not run.
    EXPECT_EQ(ending.calls, (std::vector<std::string>{"launch"}));
    EXPECT_EQ(eng::Settings::getInstance().hasKey("frames"), false);
}

TEST_F(AppRunTest, AFileThatCannotBeSetAsideStopsTheStartWithoutWriting) {
    const std::string data = dataDir() + "data/";
    std::filesystem::create_directories(data);
    // The closing brace is left out on purpose, so the settings file exists but is not valid JSON.
    eng::FileUtils::getInstance().writeStringToFile("{\"coinNum\": 1", data + "settings.json");
    // Takes all 100 names, from "settings.json.bad" and "settings.json.bad.1" up to
    // "settings.json.bad.99", which leaves the damaged file none of them to be moved to.
    for (int n = 0; n < 100; ++n)
        eng::FileUtils::getInstance().writeStringToFile(
            "", data + "settings.json.bad" + (n ? "." + std::to_string(n) : ""));
    EXPECT_EQ(run("wait 1"), 1);
    EXPECT_TRUE(delegate.calls.empty());
    // The damaged text must still be there unchanged, as it may be the only copy of the player's
    // data.
    EXPECT_EQ(eng::FileUtils::getInstance().getStringFromFile(data + "settings.json"), "{\"coinNum\": 1");
}

TEST_F(AppRunTest, UnusableDataFolderExitsTwo) {
    // A file where the folder should be.
    ASSERT_TRUE(eng::FileUtils::getInstance().writeStringToFile("x", dataDir() + "data"));
    EXPECT_EQ(run("wait 1"), 2);
    EXPECT_TRUE(delegate.calls.empty());
}

}  // namespace
