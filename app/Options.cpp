/*
 * Turns the command line and a few facts about the process into Options, or into an error, a help
 * or a version outcome. parseOptions() walks the arguments from left to right, finds a rule for
 * the name in a table and lets that rule check and store the value. finish() then runs once, to
 * fill in defaults and refuse combinations that can be judged only when everything has been read.
 * Errors travel as plain strings with "" for success, and the first one ends the parse.
 */
#include "app/Options.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace dj {
namespace {

using Config = eng::RunConfig;

// A window of the design's shape that fits a 1080-line desktop with its title bar.
constexpr eng::Size kWindowFrame{440, 954};
constexpr eng::Size kHeadlessFrame{640, 1388};
constexpr long kMaxFrameSide = 16384;

bool parseInteger(const std::string& text, long long min, long long max, long long& out) {
    // strtoll would skip leading spaces and take a plus sign, so both are refused beforehand. A
    // minus sign is let through and left to the range check.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())) || text.front() == '+')
        return false;
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    // Three kinds of bad text end here: overflow through errno, trailing characters ("12x" stops
    // at the x) and text without digits (a lone "-" leaves `end` at its start). `out` is written
    // only on success.
    if (errno != 0 || *end != '\0' || value < min || value > max) return false;
    out = value;
    return true;
}

// "WxH" with two whole positive pixel counts.
bool parseSize(const std::string& text, eng::Size& out) {
    // The split is at the first x, and the number check does the rest: "640x" leaves an empty half
    // and "1x2x3" leaves "2x3", both refused.
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    long long w = 0, h = 0;
    if (!parseInteger(text.substr(0, x), 1, kMaxFrameSide, w) ||
        !parseInteger(text.substr(x + 1), 1, kMaxFrameSide, h))
        return false;
    // Whole numbers up to kMaxFrameSide are exact in a float, so the casts lose nothing.
    out = {static_cast<float>(w), static_cast<float>(h)};
    return true;
}

// The bound keeps the count well inside an int, to which the --bot rule casts it.
constexpr long long kMaxBotGames = 100'000'000;
constexpr long long kMaxBotJobs = 256;
constexpr long long kMaxBotSeconds = 7 * 24 * 3600;
// Serves both as the list of accepted names and, in this order, as the default when no policy is
// given.
constexpr const char* kBotPolicies[] = {"random", "greedy", "lookahead"};

// The bot's options, made by the first of them.
BotOptions& bot(Options& o) {
    // The bot's options may come in any order, so `--bot-jobs 4 --bot 10` works. The --bot rule
    // refuses 0, which lets finish() read a games count of 0 as --bot never having been given.
    if (!o.bot) o.bot.emplace();
    return *o.bot;
}

// Applies a value; returns an error message or "".
using Apply = std::function<std::string(Options&, const std::string&)>;
// `name` includes its dashes. `takesValue` decides whether parseOptions() may use up the next
// argument; a rule without a value is applied with an empty string.
struct OptionRule {
    const char* name;
    bool takesValue;
    Apply apply;
};

std::string needsText(const std::string& value, const char* what) {
    // The message is a sentence's end, as parseOptions() puts the option's name before it:
    // "--script needs a file or -". Callers may store the empty value first, since an error
    // discards the whole Options.
    return value.empty() ? std::string("needs ") + what : "";
}

const std::vector<OptionRule>& optionRules() {
    // Built at the first call and kept for the rest of the run, so the pointers findRule() hands
    // out stay good. The help in usageText() is written by hand: a new row here needs its line
    // there.
    static const std::vector<OptionRule> table = {
        {"--data-dir", true,
         [](Options& o, const std::string& v) {
             o.config.dataDir = v;
             return needsText(v, "a folder");
         }},
        {"--resources", true,
         [](Options& o, const std::string& v) {
             o.config.resourcesDir = v;
             return needsText(v, "a folder");
         }},
        {"--headless", false,
         [](Options& o, const std::string&) {
             // --headless and --no-render write the same field, so the second would silently
             // replace the first; parseOptions() notes both names to refuse the pair.
             o.config.renderMode = Config::RenderMode::Headless;
             return std::string();
         }},
        {"--no-render", false,
         [](Options& o, const std::string&) {
             o.config.renderMode = Config::RenderMode::NoRender;
             return std::string();
         }},
        {"--script", true,
         [](Options& o, const std::string& v) {
             o.script = v;
             return needsText(v, "a file or -");
         }},
        {"--size", true,
         [](Options& o, const std::string& v) {
             return parseSize(v, o.config.frameSize)
                        ? std::string()
                        : "wants WxH in whole pixels (1 to 16384), not '" + v + "'";
         }},
        {"--now", true,
         [](Options& o, const std::string& v) {
             long long t = 0;
             // Up to 2^53: times stay exact in a double and their sums cannot overflow.
             if (!parseInteger(v, 0, 1LL << 53, t))
                 return "wants UTC seconds (0 to 9007199254740992), not '" + v + "'";
             o.now = t;
             return std::string();
         }},
        {"--seed", true,
         [](Options& o, const std::string& v) {
             long long n = 0;
             // The upper bound is what makes the cast below exact: 4294967295 passes, 4294967296
             // is refused and not wrapped to 0.
             if (!parseInteger(v, 0, UINT32_MAX, n))
                 return "wants a whole number 0 to 4294967295, not '" + v + "'";
             o.seed = static_cast<uint32_t>(n);
             return std::string();
         }},
        {"--mute", false,
         [](Options& o, const std::string&) {
             o.config.mute = true;
             return std::string();
         }},
        {"--ads", true,
         [](Options& o, const std::string& v) {
             static const std::pair<const char*, Config::Ads> kModes[] = {{"reward", Config::Ads::Reward},
                                                                          {"noreward", Config::Ads::NoReward},
                                                                          {"off", Config::Ads::Off}};
             for (const auto& [name, mode] : kModes)
                 if (v == name) {
                     // Without this option `ads` stays unset, and finish() uses that to tell a
                     // missing choice from a given one.
                     o.config.ads = mode;
                     return std::string();
                 }
             return "wants reward, noreward or off, not '" + v + "'";
         }},
        {"--banner", false,
         [](Options& o, const std::string&) {
             o.config.banner = true;
             return std::string();
         }},
        {"--scene", true,
         [](Options& o, const std::string& v) {
             o.config.scene = v;
             return needsText(v, "a scene name");
         }},
        {"--bot", true,
         [](Options& o, const std::string& v) {
             long long n = 0;
             if (!parseInteger(v, 1, kMaxBotGames, n))
                 return "wants a number of games, 1 or more, not '" + v + "'";
             bot(o).games = static_cast<int>(n);
             return std::string();
         }},
        {"--bot-policy", true,
         [](Options& o, const std::string& v) {
             std::vector<std::string> names;
             // The `<=` lets an empty last part through to the name check, so "greedy," and an
             // empty value are refused. For "random,greedy" the comma at 6 sets start to 7; the
             // next find fails, min gives 13, and start 14 ends the loop.
             for (size_t start = 0; start <= v.size();) {
                 const size_t comma = std::min(v.find(',', start), v.size());
                 names.push_back(v.substr(start, comma - start));
                 start = comma + 1;
             }
             for (const std::string& name : names)
                 if (std::find(std::begin(kBotPolicies), std::end(kBotPolicies), name) ==
                     std::end(kBotPolicies))
                     return "wants random, greedy or lookahead (or a comma list of them), not '" + v + "'";
             // Stored after all names have passed. Order and repeats are kept, so
             // "greedy,greedy,random" gives three entries. A later --bot-policy replaces the list
             // and does not add to it.
             bot(o).policies = names;
             return std::string();
         }},
        {"--bot-jobs", true,
         [](Options& o, const std::string& v) {
             long long n = 0;
             if (!parseInteger(v, 1, kMaxBotJobs, n))
                 return "wants a number of processes, 1 to 256, not '" + v + "'";
             bot(o).jobs = static_cast<int>(n);
             return std::string();
         }},
        {"--bot-check", false,
         [](Options& o, const std::string&) {
             bot(o).check = true;
             return std::string();
         }},
        {"--bot-for", true,
         [](Options& o, const std::string& v) {
             long long n = 0;
             if (!parseInteger(v, 1, kMaxBotSeconds, n))
                 return "wants whole seconds, 1 or more, not '" + v + "'";
             bot(o).forSeconds = static_cast<double>(n);
             return std::string();
         }},
        {"--report", true,
         [](Options& o, const std::string& v) {
             bot(o).reportDir = v;
             return needsText(v, "a folder");
         }},
        {"--replay", true,
         [](Options& o, const std::string& v) {
             o.replay = v;
             return needsText(v, "a file");
         }},
        {"--verify", false,
         [](Options& o, const std::string&) {
             o.verify = true;
             return std::string();
         }},
        {"--log-level", true,
         [](Options& o, const std::string& v) {
             // parseLevel() writes the level itself, and its result only chooses the message.
             return eng::Log::parseLevel(v, o.logLevel) ? std::string()
                                                        : "wants error, warn, info or debug, not '" + v + "'";
         }},
    };
    return table;
}

const OptionRule* findRule(const std::string& name) {
    // Names must match in full, so a shortened option is unknown.
    for (const OptionRule& s : optionRules())
        if (name == s.name) return &s;
    return nullptr;
}

ParsedOptions failure(std::string message) {
    // Begins from a fresh result, so that options applied before the error do not reach the
    // caller.
    ParsedOptions result;
    result.outcome = ParsedOptions::Outcome::Error;
    result.error = std::move(message);
    return result;
}

// Fills what the command line left open; returns an error message or "".
std::string finish(Options& o, bool sizeGiven, const OptionEnvironment& env) {
    // Empty here means not given, as the --data-dir rule refuses an empty value. With
    // XDG_DATA_HOME as "/data" the folder is "/data/dicejar"; with "data" the choice falls to
    // HOME.
    if (o.config.dataDir.empty()) {
        // XDG says a relative $XDG_DATA_HOME is to be ignored.
        if (!env.xdgDataHome.empty() && env.xdgDataHome.front() == '/')
            o.config.dataDir = env.xdgDataHome + "/dicejar";
        else if (!env.home.empty())
            o.config.dataDir = env.home + "/.local/share/dicejar";
        else
            return "no data folder: $HOME is not set; give --data-dir";
    }
    if (o.config.resourcesDir.empty()) {
        const std::filesystem::path exe(env.executableDir);
        // Both candidates are kept for the caller, and the first is set for now. For a binary in
        // /opt/bin they are /opt/bin/Resources and /opt/share/dicejar. lexically_normal() folds
        // the ".." as text, without looking at the disk. With --resources given, the list is not
        // filled here.
        o.resourceFolders = {(exe / "Resources").string(),
                             (exe / "../share/dicejar").lexically_normal().string()};
        o.config.resourcesDir = o.resourceFolders.front();
    }
    if (o.bot) {
        if (o.bot->games == 0)
            return "--bot-policy, --bot-jobs, --bot-check, --bot-for and --report go with --bot N";
        // Tested before the --verify step below may change the render mode, so a bot run has to
        // name its mode itself.
        if (!o.config.isVirtualTime()) return "--bot plays headless: give --no-render or --headless";
        if (!o.script.empty()) return "--bot plays by itself and takes no --script";
        if (o.bot->policies.empty()) o.bot->policies.assign(std::begin(kBotPolicies), std::end(kBotPolicies));
    }
    // Must come before the virtual-time test below: a verify run given no mode is switched to
    // NoRender here, and so takes that branch's ads and frame size defaults.
    if (o.verify) {
        if (o.replay.empty()) return "--verify goes with --replay FILE";
        if (!o.script.empty()) return "--verify plays the replay by itself and takes no --script";
        // Checking needs no drawing: as fast as the rules run.
        if (o.config.renderMode == eng::RunConfig::RenderMode::Window)
            o.config.renderMode = eng::RunConfig::RenderMode::NoRender;
    }
    if (!o.replay.empty() && o.bot) return "--replay and --bot are runs of their own";
    if (o.config.isVirtualTime()) {
        // A replay without --verify is not excused: in virtual time it still needs a script, while
        // in a window it needs none.
        if (o.script.empty() && !o.bot && !o.verify)
            return "--headless and --no-render are driven by a script: give --script FILE (or - for stdin)";
        if (!o.config.ads) o.config.ads = Config::Ads::Reward;  // a script must never stall on an ad card
        if (!sizeGiven) o.config.frameSize = kHeadlessFrame;
    } else {
        if (!o.script.empty())
            return "--script drives --headless and --no-render runs; a window is played by hand";
        // Windowed runs leave `ads` unset when it was not given, unlike the branch above.
        if (!sizeGiven) o.config.frameSize = kWindowFrame;
        o.sizeGiven = sizeGiven;
    }
    return "";
}

}  // namespace

OptionEnvironment OptionEnvironment::ofProcess(const char* argv0) {
    OptionEnvironment env;
    // getenv gives null for an unset variable, which must not reach the string. The field then
    // stays empty, so finish() treats unset and empty alike.
    if (const char* v = std::getenv("XDG_DATA_HOME")) env.xdgDataHome = v;
    if (const char* v = std::getenv("HOME")) env.home = v;
    std::error_code error;
    // On Linux this link names the running binary whatever folder it was started from. The
    // error_code form reports failure without throwing, and argv[0], made absolute from the
    // current folder, is then used instead.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) exe = std::filesystem::absolute(argv0 ? argv0 : "", error);
    env.executableDir = exe.parent_path().string();
    return env;
}

ParsedOptions parseOptions(const std::vector<std::string>& args, const OptionEnvironment& env) {
    ParsedOptions result;
    Options& o = result.options;
    bool sizeGiven = false;
    bool headless = false, noRender = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Help and version return before finish(), so they work without a HOME and with options
        // that would clash. Arguments to their left have already been checked: `--bogus --help` is
        // an error, `--help --bogus` prints help.
        if (arg == "--help" || arg == "-h") {
            result.outcome = ParsedOptions::Outcome::Help;
            return result;
        }
        if (arg == "--version") {
            result.outcome = ParsedOptions::Outcome::Version;
            return result;
        }
        // Both "--name value" and "--name=value".
        size_t eq = arg.find('=');
        // Without an equals sign, eq is npos and the name is the whole argument. The first sign
        // splits, so "--data-dir=/a=b" gives the value "/a=b".
        std::string name = arg.substr(0, eq);
        // rfind with position 0 is a test for the prefix alone. An argument that does not start
        // with two dashes finds no rule, and the message then depends on whether it starts with
        // one.
        const OptionRule* rule = arg.rfind("--", 0) == 0 ? findRule(name) : nullptr;
        if (!rule)
            return failure(arg.rfind("-", 0) == 0 ? "unknown option " + name
                                                  : "unexpected argument '" + arg + "'");
        std::string value;
        if (rule->takesValue) {
            // An empty value after the sign, as in "--now=", is passed on for the rule to refuse.
            // In the other form the next argument is taken whatever it looks like, which `--script
            // -` needs; so `--script --mute` names a script "--mute".
            if (eq != std::string::npos)
                value = arg.substr(eq + 1);
            else if (i + 1 < args.size())
                value = args[++i];
            else
                return failure(name + " needs a value");
        } else if (eq != std::string::npos) {
            return failure(name + " takes no value");
        }
        // Rules are applied as they are met, so of `--seed 1 --seed 2` the 2 stands.
        if (std::string error = rule->apply(o, value); !error.empty()) return failure(name + " " + error);
        // Compares the split name, so both spellings count. The flag is needed because finish()
        // would otherwise overwrite a given size with its own default.
        sizeGiven = sizeGiven || name == "--size";
        headless = headless || name == "--headless";
        noRender = noRender || name == "--no-render";
    }
    if (headless && noRender) return failure("--headless and --no-render cannot be used together");
    // These messages name their options themselves, so no name is put before them.
    if (std::string error = finish(o, sizeGiven, env); !error.empty()) return failure(error);
    return result;
}

std::string usageText() {
    // Limits and defaults are typed out here, such as 640x1388 for kHeadlessFrame, and must be
    // changed along with their constants.
    return "usage: dicejar [--data-dir DIR] [--resources DIR] [--headless | --no-render] [--script FILE|-]\n"
           "               [--size WxH] [--now UTC_SECONDS] [--seed N] [--mute] [--ads reward|noreward|off]\n"
           "               [--banner] [--scene NAME] [--log-level error|warn|info|debug] [--version] "
           "[--help]\n"
           "               [--bot N [--bot-policy LIST] [--bot-jobs J] [--bot-check] [--bot-for S] [--report "
           "DIR]]\n"
           "               [--replay FILE [--verify]]\n"
           "\n"
           "  --data-dir DIR     writable folder (default $XDG_DATA_HOME/dicejar or ~/.local/share/dicejar)\n"
           "  --resources DIR    resources root (default: Resources beside the binary, or\n"
           "                     ../share/dicejar from it when installed)\n"
           "  --headless         draw offscreen in virtual time, driven by --script\n"
           "  --no-render        logic only, no drawing, virtual time, driven by --script\n"
           "  --script FILE|-    automation script to run (- reads standard input)\n"
           "  --size WxH         frame size in pixels (headless default 640x1388)\n"
           "  --now UTC_SECONDS  fix the wall clock's start; it then follows game time\n"
           "  --seed N           seed of the shared random engine and of the missile's targets\n"
           "  --mute             no sound\n"
           "  --ads MODE         how ad cards answer: reward, noreward or off\n"
           "                     (headless default reward; in a window they wait for the player)\n"
           "  --banner           show the placeholder banner strip along the bottom\n"
           "  --scene NAME       show one scene file alone instead of the game\n"
           "  --log-level LEVEL  error, warn (default), info or debug\n"
           "  --bot N            play N whole games by the bot (with --headless or --no-render)\n"
           "  --bot-policy LIST  random, greedy, lookahead, or a comma list (default all three, in turn)\n"
           "  --bot-jobs J       worker processes (default one per core)\n"
           "  --bot-check        check the game's invariants at every move; a broken one exits 3\n"
           "  --bot-for S        a soak: one process plays until S seconds of real time have passed\n"
           "  --report DIR       write report.json and report.html with plots into DIR\n"
           "  --replay FILE      play a finished game again (a kept replay, a record, an analytics log)\n"
           "  --verify           with --replay: check it against its record without drawing; 3 if it "
           "differs\n"
           "  --version          print the version\n"
           "  --help             print this help\n";
}

std::string versionText() {
    // Starting from a std::string makes each + a string join, which two bare literals would not
    // allow.
    return std::string("dicejar ") + DJ_VERSION + "\n";
}

}  // namespace dj
