/*
 * Checks how command-line arguments and a small environment become a run configuration. The tests
 * call the parser through one helper, look at the outcome first and then at the options or the
 * error text. They cover explicit values, the defaults that depend on the render mode and
 * environment, help and version, the bot's options, and a table of refused input. Nothing is read
 * from the real process environment, so results are the same on any machine.
 */
#include <gtest/gtest.h>

#include "app/Options.h"

namespace {

using dj::OptionEnvironment;
using dj::ParsedOptions;
using Outcome = ParsedOptions::Outcome;
using Mode = eng::RunConfig::RenderMode;
using Ads = eng::RunConfig::Ads;

// In order: the XDG data folder, the home folder and the folder of the binary. The default paths
// expected below are built from these.
const OptionEnvironment kEnv{"/xdg", "/home/player", "/opt/dicejar"};

// Takes the arguments without the program name. Tests about the environment pass their own.
ParsedOptions parse(std::vector<std::string> args, const OptionEnvironment& env = kEnv) {
    return dj::parseOptions(args, env);
}

TEST(OptionsTest, ReadsEveryOption) {
    // The seed is 2^32 - 1, the largest accepted; the table of bad input has the next number. A
    // script is given because a run without a window needs one, or the bot.
    ParsedOptions p = parse({"--data-dir", "/d",      "--resources",   "/r",          "--no-render",
                             "--script",   "s.txt",   "--size",        "320x694",     "--now",
                             "1700000123", "--seed",  "4294967295",    "--mute",      "--ads",
                             "noreward",   "--scene", "GameOverLayer", "--log-level", "debug"});
    ASSERT_EQ(p.outcome, Outcome::Run) << p.error;
    const dj::Options& o = p.options;
    EXPECT_EQ(o.config.dataDir, "/d");
    EXPECT_EQ(o.config.resourcesDir, "/r");
    EXPECT_EQ(o.config.renderMode, Mode::NoRender);
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.config.frameSize, eng::Size(320, 694));
    EXPECT_EQ(o.now, 1700000123);
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_TRUE(o.config.mute);
    EXPECT_EQ(o.config.ads, Ads::NoReward);
    EXPECT_EQ(o.config.scene, "GameOverLayer");
    EXPECT_EQ(o.logLevel, eng::LogLevel::Debug);
}

// Both spellings may be mixed for one option, and the later wins: 1, then 7. A lone dash after the
// equals sign is a plain value.
TEST(OptionsTest, EqualsFormAndLastValueWins) {
    ParsedOptions p = parse({"--headless", "--script=-", "--ads=off", "--seed", "1", "--seed=7"});
    ASSERT_EQ(p.outcome, Outcome::Run) << p.error;
    EXPECT_EQ(p.options.script, "-");
    EXPECT_EQ(p.options.config.ads, Ads::Off);
    EXPECT_EQ(p.options.seed, 7u);
}

// With no arguments the run opens a window, and no script is asked for.
TEST(OptionsTest, WindowDefaults) {
    ParsedOptions p = parse({});
    ASSERT_EQ(p.outcome, Outcome::Run) << p.error;
    const dj::Options& o = p.options;
    EXPECT_EQ(o.config.renderMode, Mode::Window);
    EXPECT_EQ(o.config.dataDir, "/xdg/dicejar");
    EXPECT_EQ(o.config.resourcesDir, "/opt/dicejar/Resources");
    // The second folder comes from the parent of the binary's folder: /opt/dicejar gives
    // /opt/share/dicejar, just as /usr/bin would give /usr/share/dicejar.
    EXPECT_EQ(o.resourceFolders, (std::vector<std::string>{"/opt/dicejar/Resources", "/opt/share/dicejar"}))
        << "beside the binary of a build, or where an installed game's bin/ has its share/";
    EXPECT_FALSE(o.config.ads.has_value()) << "in a window, ad cards wait for the player";
    // Time and seed stay unset rather than 0, since 0 is a time that could be asked for.
    EXPECT_FALSE(o.now.has_value());
    EXPECT_FALSE(o.seed.has_value());
    EXPECT_FALSE(o.config.mute);
    EXPECT_EQ(o.logLevel, eng::LogLevel::Warn);
}

// Both modes without a window share these defaults: ads pay their reward without a player, and the
// frame has a fixed size.
TEST(OptionsTest, VirtualTimeDefaults) {
    for (const char* mode : {"--headless", "--no-render"}) {
        ParsedOptions p = parse({mode, "--script", "x"});
        ASSERT_EQ(p.outcome, Outcome::Run) << mode << ": " << p.error;
        EXPECT_EQ(p.options.config.ads, Ads::Reward) << mode;
        EXPECT_EQ(p.options.config.frameSize, eng::Size(640, 1388)) << mode;
    }
    // The size comes before the mode here, so the mode's default must not overwrite a value
    // already read.
    ParsedOptions sized = parse({"--size", "100x200", "--headless", "--script", "x"});
    EXPECT_EQ(sized.options.config.frameSize, eng::Size(100, 200));
}

// A relative XDG path counts as not set, as the XDG convention wants, so the second row ends up
// under the home folder.
TEST(OptionsTest, DataFolderFallsBackToHome) {
    struct Case {
        OptionEnvironment env;
        std::string dataDir;  // "" = an error
    } cases[] = {
        {{"", "/home/p", "/bin"}, "/home/p/.local/share/dicejar"},
        {{"relative/xdg", "/home/p", "/bin"}, "/home/p/.local/share/dicejar"},
        {{"", "", "/bin"}, ""},
    };
    for (const Case& c : cases) {
        ParsedOptions p = parse({}, c.env);
        if (c.dataDir.empty()) {
            EXPECT_EQ(p.outcome, Outcome::Error);
            // The error has to name the option that gets the player out of it.
            EXPECT_NE(p.error.find("--data-dir"), std::string::npos) << p.error;
        } else {
            EXPECT_EQ(p.options.config.dataDir, c.dataDir) << "xdg=" << c.env.xdgDataHome;
        }
    }
    // An explicit folder wins before the environment is needed, so the same environment that fails
    // above is no error.
    EXPECT_EQ(parse({"--data-dir", "/given"}, {"", "", "/bin"}).options.config.dataDir, "/given");
}

// Arguments are read from left to right and reading ends at the first that settles the outcome. So
// --version hides a bad option after it, while a bad option before --help is the error.
TEST(OptionsTest, HelpAndVersionStopReading) {
    EXPECT_EQ(parse({"--help"}).outcome, Outcome::Help);
    EXPECT_EQ(parse({"-h"}).outcome, Outcome::Help);
    // Checks across options, such as a missing script, come too late to turn this into an error.
    EXPECT_EQ(parse({"--headless", "--help"}).outcome, Outcome::Help) << "no script needed for help";
    EXPECT_EQ(parse({"--version", "--bogus"}).outcome, Outcome::Version);
    EXPECT_EQ(parse({"--bogus", "--help"}).outcome, Outcome::Error);
    EXPECT_EQ(dj::versionText(), std::string("dicejar ") + DJ_VERSION + "\n");
    EXPECT_NE(dj::usageText().find("--log-level error|warn|info|debug"), std::string::npos);
}

TEST(OptionsTest, BotNeedsNoScriptAndPlaysEveryPolicyByDefault) {
    ParsedOptions p = parse({"--no-render", "--bot", "12", "--bot-check", "--report", "out"});
    ASSERT_EQ(p.outcome, Outcome::Run) << p.error;
    // Must hold before the bot's settings are read through it; it is set only when the bot was
    // asked for.
    ASSERT_TRUE(p.options.bot);
    EXPECT_EQ(p.options.bot->games, 12);
    EXPECT_TRUE(p.options.bot->check);
    EXPECT_EQ(p.options.bot->reportDir, "out");
    EXPECT_EQ(p.options.bot->policies, (std::vector<std::string>{"random", "greedy", "lookahead"}));
    p = parse(
        {"--headless", "--bot=3", "--bot-policy", "greedy,random", "--bot-jobs", "2", "--bot-for", "60"});
    ASSERT_EQ(p.outcome, Outcome::Run) << p.error;
    // A given list replaces the default and keeps its own order.
    EXPECT_EQ(p.options.bot->policies, (std::vector<std::string>{"greedy", "random"}));
    EXPECT_EQ(p.options.bot->jobs, 2);
    EXPECT_EQ(p.options.bot->forSeconds, 60);
}

// Each row must fail and say why. Several rows sit right at a limit: 4294967296 is one past the
// largest 32-bit seed, and 9007199254740993 is 2^53 + 1, the first whole number a double can't
// hold. Modes that exclude each other are refused in either order, and a negative number after an
// option is read as its bad value, not as another option.
TEST(OptionsTest, RejectsBadInput) {
    // Matching part of the message leaves the rest of its wording free. A longer part pins the
    // exact text once, and shorter ones cover the other ways to fail.
    struct Case {
        std::vector<std::string> args;
        const char* message;  // part of the error
    } cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"-x"}, "unknown option -x"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--data-dir"}, "--data-dir needs a value"},
        {{"--data-dir", ""}, "--data-dir needs a folder"},
        {{"--script="}, "--script needs a file"},
        {{"--mute=yes"}, "--mute takes no value"},
        {{"--seed", "abc"}, "--seed wants a whole number"},
        {{"--seed", "-1"}, "--seed wants"},
        {{"--seed", "4294967296"}, "--seed wants"},
        {{"--seed", "12x"}, "--seed wants"},
        {{"--seed", "+5"}, "--seed wants"},
        {{"--now", "soon"}, "--now wants UTC seconds"},
        {{"--now", "-5"}, "--now wants"},
        {{"--now", "1.5"}, "--now wants"},
        {{"--now", "99999999999999999999"}, "--now wants"},
        {{"--now", "9007199254740993"}, "--now wants UTC seconds (0 to 9007199254740992)"},
        {{"--size", "640"}, "--size wants WxH"},
        {{"--size", "640x"}, "--size wants WxH"},
        {{"--size", "x1388"}, "--size wants WxH"},
        {{"--size", "0x1388"}, "--size wants WxH"},
        {{"--size", "640x1388x2"}, "--size wants WxH"},
        {{"--size", "640X1388"}, "--size wants WxH"},
        {{"--size", "640x-1388"}, "--size wants WxH"},
        {{"--size", "99999x100"}, "--size wants WxH"},
        {{"--ads", "always"}, "--ads wants reward, noreward or off"},
        {{"--ads", "Reward"}, "--ads wants"},
        {{"--log-level", "loud"}, "--log-level wants error, warn, info or debug"},
        {{"--headless", "--no-render", "--script", "x"}, "cannot be used together"},
        {{"--no-render", "--script", "x", "--headless"}, "cannot be used together"},
        {{"--headless"}, "give --script"},
        {{"--no-render"}, "give --script"},
        {{"--bot", "0", "--no-render"}, "--bot wants a number of games"},
        {{"--bot", "5"}, "--bot plays headless"},
        {{"--bot", "5", "--no-render", "--script", "x"}, "takes no --script"},
        {{"--bot-check", "--no-render"}, "go with --bot N"},
        {{"--bot", "5", "--no-render", "--bot-policy", "smart"},
         "--bot-policy wants random, greedy or lookahead"},
        {{"--bot", "5", "--no-render", "--bot-policy", "greedy,"}, "--bot-policy wants"},
        {{"--bot", "5", "--no-render", "--bot-jobs", "0"}, "--bot-jobs wants"},
        {{"--bot", "5", "--no-render", "--bot-for", "1.5"}, "--bot-for wants whole seconds"},
    };
    for (const Case& c : cases) {
        ParsedOptions p = parse(c.args);
        // Rebuilds the command line for the failure message, as the rows have no names.
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        EXPECT_EQ(p.outcome, Outcome::Error) << shown;
        EXPECT_NE(p.error.find(c.message), std::string::npos) << shown << "-> " << p.error;
    }
}

}  // namespace
