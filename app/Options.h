#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Application.h"
#include "engine/platform/Log.h"

namespace dj {

// What `--bot N` and its companions ask for.
struct BotOptions {
    int games = 0;
    std::vector<std::string> policies;  // game i of the run plays by policies[i % size]
    int jobs = 0;                       // worker processes; 0: one per core
    bool check = false;
    std::string reportDir;             // "" for no report
    std::optional<double> forSeconds;  // a soak: one process plays until this much real time passed
};

// Everything the command line decides.
struct Options {
    eng::RunConfig config;
    std::string script;      // a file, "-" for standard input, "" for none
    bool sizeGiven = false;  // --size was given: a window opens at that size, not as it was left
    std::optional<int64_t> now;
    std::optional<uint32_t> seed;
    eng::LogLevel logLevel = eng::LogLevel::Warn;
    std::optional<BotOptions> bot;  // set by --bot
    std::string replay;             // --replay FILE: a finished game to play again
    bool verify = false;            // --verify: check the replay against its record, without drawing
    // Without --resources: the folders that may hold the resources, in the order they are tried
    // (the build tree's Resources beside the binary, then an installed game's ../share/dicejar).
    std::vector<std::string> resourceFolders;
    // The data folder is the bot's own, emptied first and thrown away after: its store skips the
    // durable syncs. Set by the bot for its players only, never from the command line.
    bool throwawayFolder = false;
};

// Where the defaults come from; passed in so parsing does not read the process environment.
struct OptionEnvironment {
    std::string xdgDataHome;    // $XDG_DATA_HOME, may be empty
    std::string home;           // $HOME, may be empty
    std::string executableDir;  // folder of the running binary

    static OptionEnvironment ofProcess(const char* argv0);
};

struct ParsedOptions {
    enum class Outcome { Run, Help, Version, Error };
    Outcome outcome = Outcome::Run;
    Options options;
    std::string error;  // set when outcome is Error
};

// `args` excludes the program name. Options are read left to right; --help and --version stop there.
ParsedOptions parseOptions(const std::vector<std::string>& args, const OptionEnvironment& env);

std::string usageText();
std::string versionText();

}  // namespace dj
