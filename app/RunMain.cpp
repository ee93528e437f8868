/*
 * Turns the command line into one run of the program and its exit status. runMain parses the
 * options, settles the resources folder and then takes the first run that applies: bot, replay,
 * real-time window or script in virtual time. Each check comes before the work that relies on it,
 * so a bad option, folder or script ends with status 2 before an App exists.
 */
#include <algorithm>
#include <filesystem>
#include <iostream>

#include "app/App.h"
#include "app/BotRun.h"
#include "app/ReplayPlayer.h"
#include "app/SceneViewer.h"
#include "engine/platform/Log.h"

// The desktop's command line: a window, a script, a scene alone or the bot.
namespace dj {
namespace {

constexpr int kExitUsage = 2;

int fail(const std::string& message) {
    std::cerr << "dicejar: " << message << "\n";
    return kExitUsage;
}

}  // namespace

int runMain(int argc, char** argv, eng::AppDelegate& delegate) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ParsedOptions parsed = parseOptions(args, OptionEnvironment::ofProcess(argc > 0 ? argv[0] : nullptr));
    switch (parsed.outcome) {
        case ParsedOptions::Outcome::Help:
            std::cout << usageText();
            return 0;
        case ParsedOptions::Outcome::Version:
            std::cout << versionText();
            return 0;
        case ParsedOptions::Outcome::Error:
            std::cerr << "dicejar: " << parsed.error << "\n" << usageText();
            return kExitUsage;
        case ParsedOptions::Outcome::Run:
            break;
    }
    Options& options = parsed.options;
    eng::Log::setLevel(options.logLevel);
    // Without its pictures, sounds and scene files no game can be built: say so before anything runs.
    if (!options.resourceFolders.empty()) {
        // A candidate counts only if it has a "lyt" folder inside; the first such one in list
        // order wins.
        const auto holdsResources = [](const std::string& dir) {
            return std::filesystem::is_directory(dir + "/lyt");
        };
        const auto found =
            std::find_if(options.resourceFolders.begin(), options.resourceFolders.end(), holdsResources);
        // The message names entries 0 and 1, so a list that isn't empty must hold at least two
        // folders.
        if (found == options.resourceFolders.end())
            return fail("no resources folder at " + options.resourceFolders[0] + " nor at " +
                        options.resourceFolders[1] + "; give --resources DIR");
        options.config.resourcesDir = *found;
    } else if (!std::filesystem::is_directory(options.config.resourcesDir)) {
        return fail("no resources folder at " + options.config.resourcesDir + "; give --resources DIR");
    }
    // The bot is asked first, so it wins when a replay is given too.
    if (options.bot) return runBot(options, delegate);
    if (!options.replay.empty()) return runReplay(options, delegate);
    // Built even without a scene name, because application may refer to it and it must outlive the
    // App below.
    SceneViewer viewer(options.config.scene);
    eng::AppDelegate& application = options.config.scene.empty() ? delegate : viewer;
    if (!options.config.isVirtualTime()) {
        App app(application, options);
        return app.runWindowed();
    }

    // Reached only in virtual time; "-" takes the script from standard input.
    std::optional<std::string> text = readScriptText(options.script);
    if (!text) return fail("cannot read the script " + options.script);
    // Parsing and running share this table, so every command name that was checked is found again
    // when its line runs.
    CommandTable table = makeCommandTable();
    ParsedScript script = parseScript(*text, table, options.config);
    if (script.error) {
        std::cerr << script.error->text() << "\n";
        return kExitUsage;
    }
    App app(application, options);
    return app.run(script.lines, table);
}

}  // namespace dj
