/*
 * Plays a batch of bot games and turns them into a terminal summary, an exit status and, if asked
 * for, a report. runBot splits the games among players; a lone player runs in this process,
 * several run in forked workers. Workers hand nothing back in memory: each appends its games to
 * games.jsonl in its own folder, and the parent learns the outcome from the exit status and reads
 * those files once the workers have ended. If checks are on and play succeeded, the kept replays
 * are then played again in fresh processes of the same executable. Replay paths are kept relative
 * to the run's data folder, which ties the steps together.
 */
#include "app/BotRun.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "Classes/ReplayShelf.h"
#include "Classes/UserReplayTool.h"
#include "app/App.h"
#include "app/BotPlayer.h"
#include "app/BotReport.h"
#include "engine/platform/Memory.h"
#include "rapidjson/prettywriter.h"
#include "rapidjson/stringbuffer.h"

namespace dj {
namespace {

namespace fs = std::filesystem;

constexpr int kPlayerGames = 25;              // games one player plays in a row
constexpr int64_t kBotEpoch = 1'767'225'600;  // 2026-01-01 UTC, the bot's calendar unless --now is given
constexpr uint32_t kBotSeed = 1;
// A broken bot check or a replay that does not verify. It is higher than the 1 used for a crashed
// worker, so it wins where playInWorkers keeps the largest status.
constexpr int kExitFailed = 3;
constexpr int kExitUsage = 2;
// Real seconds between the soak's progress lines: every 10 s, or often enough for 20 lines in a short
// soak, so its memory slope rests on enough samples.
constexpr double kProgressEvery = 10;
constexpr double kProgressLines = 20;

// One share of the run: `games` consecutive games starting at `firstGame`, which counts across the
// whole run and not within the player.
struct Player {
    int index = 0;
    int firstGame = 0, games = 0;
    fs::path folder;
};

// Cuts the run into players of kPlayerGames games, the last taking the remainder: 60 games give
// players starting at 0, 25 and 50 with 25, 25 and 10 games. The cut does not depend on the number
// of jobs, so neither do the seeds derived from the player index. A timed soak stays one player
// with all the games.
std::vector<Player> playersOf(const Options& options) {
    const BotOptions& bot = *options.bot;
    const int perPlayer = bot.forSeconds ? bot.games : kPlayerGames;
    std::vector<Player> players;
    for (int first = 0, i = 0; first < bot.games; first += perPlayer, ++i) {
        Player p;
        p.index = i;
        p.firstGame = first;
        p.games = std::min(perPlayer, bot.games - first);
        p.folder = fs::path(options.config.dataDir) / ("bot-" + std::to_string(i));
        players.push_back(p);
    }
    return players;
}

// Leaves failure.json in the player's folder and a line on stderr. The replay comes from the
// process-wide UserReplayTool, so this has to run in the process that played the game; playPlayer
// calls it inside app.play's callback, while the App still exists.
void writeFailure(const Player& player, uint32_t seed, const BotPlayer::Failure& failure) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    w.SetIndent(' ', 4);
    w.StartObject();
    w.Key("check");
    w.String(failure.check.c_str());
    w.Key("detail");
    w.String(failure.detail.c_str());
    w.Key("game");
    w.Int(failure.game);
    w.Key("move");
    w.Int(failure.move);
    w.Key("player");
    w.Int(player.index);
    // The player's own seed, not the run's: player 2 of a run with seed 1 records 3.
    w.Key("seed");
    w.Uint(seed);
    w.Key("replay");
    w.String(UserReplayTool::getInstance()->getGameReplayData().c_str());
    w.EndObject();
    const fs::path file = player.folder / "failure.json";
    std::ofstream(file) << buffer.GetString() << "\n";
    std::cerr << "dicejar: bot check " << failure.check << " broke in game " << failure.game << " at move "
              << failure.move << " (player " << player.index << ", seed " << seed << "): " << failure.detail
              << "; replay in " << file.string() << "\n";
}

// One player's games in this process, each game a line of games.jsonl in its folder.
int playPlayer(const Options& options, const Player& player, eng::AppDelegate& delegate) {
    std::error_code error;
    // Clears what an earlier run left in this folder, so that its replays are not listed among
    // this run's. It has to come before the App is built on the folder.
    fs::remove_all(player.folder, error);
    // Changes go to a copy because the run's options are still needed: their dataDir is the base
    // for the replay paths below.
    Options own = options;
    own.config.dataDir = player.folder.string();
    own.throwawayFolder = true;
    const uint32_t seed = options.seed.value_or(kBotSeed) + static_cast<uint32_t>(player.index);
    own.seed = seed;
    own.now = options.now.value_or(kBotEpoch);
    const CommandTable table = makeCommandTable();
    App app(delegate, own);
    return app.play([&](ScriptContext& context) {
        std::ofstream games(player.folder / "games.jsonl", std::ios::trunc);
        BotPlayer::Plan plan;
        plan.firstGame = player.firstGame;
        plan.games = player.games;
        plan.policies = options.bot->policies;
        plan.seed = seed;
        plan.check = options.bot->check;
        const auto started = std::chrono::steady_clock::now();
        if (options.bot->forSeconds)
            plan.deadline = started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                          std::chrono::duration<double>(*options.bot->forSeconds));
        auto lastReport = started;
        long played = 0;
        // The progress callback is part of the plan, and the plan is needed to build the
        // BotPlayer. The callback therefore captures this pointer by reference, and it is set once
        // the player exists, before play starts.
        const BotPlayer* playing = nullptr;
        if (options.bot->forSeconds)
            plan.afterMove = [&,
                              every = std::min(kProgressEvery, *options.bot->forSeconds / kProgressLines)] {
                const auto now = std::chrono::steady_clock::now();
                if (now - lastReport < std::chrono::duration<double>(every)) return;
                lastReport = now;
                std::cerr << "bot: " << std::chrono::duration<double>(now - started).count() << " s, "
                          << played << " games, " << playing->movesPlayed() << " moves, "
                          << playing->checksMade() << " checks, rss " << eng::residentKiB() << " KiB"
                          << std::endl;
            };
        BotPlayer bot(plan, context, table);
        playing = &bot;
        std::string lastReplay;
        const std::optional<BotPlayer::Failure> failure = bot.play([&](const BotGame& game) {
            // The game's end has just kept its replay: the newest one, unless it is the last game's.
            BotGame kept = game;
            const std::vector<std::string> replays = ReplayShelf::list((player.folder / "replays").string());
            // If the newest replay is still the previous game's, this game kept none. Its path is
            // then not filled in, rather than pointing at another game's replay.
            if (!replays.empty() && replays.back() != lastReplay) {
                lastReplay = replays.back();
                kept.replay = fs::relative(lastReplay, options.config.dataDir).string();
            }
            // Flushed per game, so the finished games can still be read if the process dies in a
            // later one.
            games << kept.toJson() << "\n" << std::flush;
            ++played;
        });
        if (failure) {
            writeFailure(player, seed, *failure);
            return kExitFailed;
        }
        return 0;
    });
}

// Runs the players, at most `jobs` at a time, each in a process of its own; the worst status.
int playInWorkers(const Options& options, const std::vector<Player>& players, eng::AppDelegate& delegate,
                  int jobs) {
    std::map<pid_t, size_t> running;
    size_t next = 0;
    int status = 0;
    // Taken before any fork, for a worker to compare with its parent.
    const pid_t run = getpid();
    while (next < players.size() || !running.empty()) {
        // After the first failure no further player is started, but those already running are
        // still waited for.
        while (next < players.size() && static_cast<int>(running.size()) < jobs && status == 0) {
            // Text still buffered at the fork would be copied into the child and could be printed
            // twice.
            std::cout.flush();
            std::cerr.flush();
            const pid_t pid = fork();
            if (pid == 0) {
                // A worker does not play on for a run that was killed: nobody would merge its games.
                ::prctl(PR_SET_PDEATHSIG, SIGTERM);
                if (getppid() != run) _exit(1);  // the run died before the line above
                // _exit keeps the child from returning into this loop and from running the
                // parent's exit handlers.
                _exit(playPlayer(options, players[next], delegate));
            }
            if (pid < 0) {
                std::cerr << "dicejar: cannot start a bot worker\n";
                return 1;
            }
            running[pid] = next++;
        }
        // Reached when a failure has stopped new starts while players are left over; there is no
        // child to wait for.
        if (running.empty()) break;
        int raw = 0;
        const pid_t done = waitpid(-1, &raw, 0);
        if (done < 0) break;
        running.erase(done);
        // A worker ended by a signal has no exit code and counts as 1.
        const int code = WIFEXITED(raw) ? WEXITSTATUS(raw) : 1;
        status = std::max(status, code);
    }
    return status;
}

// Every game's kept replay played again by `dicejar --replay FILE --verify`, `jobs` at a time: the
// games whose replay is missing or does not agree, with what was said.
std::vector<std::pair<const BotGame*, std::string>> unverified(const Options& options,
                                                               const std::vector<BotGame>& games, int jobs) {
    // Points into `games`, so that vector must outlive the result and stay unchanged.
    std::vector<std::pair<const BotGame*, std::string>> broken;
    std::map<pid_t, std::pair<const BotGame*, fs::path>> running;
    // Resolved in the parent, because within a child the link is only an alias for whatever that
    // child is running.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const fs::path logs = fs::path(options.config.dataDir) / "verify";
    std::error_code error;
    fs::create_directories(logs, error);
    size_t next = 0;
    while (next < games.size() || !running.empty()) {
        while (next < games.size() && static_cast<int>(running.size()) < jobs) {
            const BotGame& game = games[next++];
            if (game.replay.empty()) {
                broken.emplace_back(&game, "no replay was kept");
                continue;
            }
            // `next` has already moved on, so the first game logs to 1.txt. The number keeps the
            // logs of parallel children apart.
            const fs::path log = logs / (std::to_string(next) + ".txt");
            const std::string replay = (fs::path(options.config.dataDir) / game.replay).string();
            std::cout.flush();
            std::cerr.flush();
            const pid_t pid = fork();
            if (pid == 0) {
                const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd >= 0) {
                    ::dup2(fd, 1);
                    ::dup2(fd, 2);
                }
                ::execl(self.c_str(), self.c_str(), "--resources", options.config.resourcesDir.c_str(),
                        "--log-level", "error", "--replay", replay.c_str(), "--verify", nullptr);
                // Only reached if execl failed; the non-zero code makes the parent list the game
                // as broken.
                _exit(127);
            }
            if (pid < 0) {
                broken.emplace_back(&game, "no process to verify it");
                continue;
            }
            running[pid] = {&game, log};
        }
        if (running.empty()) break;
        int raw = 0;
        const pid_t done = waitpid(-1, &raw, 0);
        if (done < 0) break;
        // Copied out of the map, since the erase below destroys the entry.
        const auto [game, log] = running[done];
        running.erase(done);
        std::ifstream in(log);
        std::ostringstream said;
        said << in.rdbuf();
        if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0) broken.emplace_back(game, said.str());
        fs::remove(log, error);
    }
    // Removes the folder only if it is empty; an error is stored, not thrown.
    fs::remove(logs, error);
    // Children finish in any order. The pointers refer to one vector, so sorting by address
    // restores the order of the games.
    std::sort(broken.begin(), broken.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return broken;
}

// Merges the players' files. A missing file adds nothing, and a line that does not parse, such as
// one cut short, is skipped.
std::vector<BotGame> gamesOf(const std::vector<Player>& players) {
    std::vector<BotGame> games;
    for (const Player& player : players) {
        std::ifstream in(player.folder / "games.jsonl");
        for (std::string line; std::getline(in, line);)
            if (std::optional<BotGame> game = BotGame::fromJson(line)) games.push_back(*game);
    }
    // Task games carry the index of the normal game they were played in, and keep their place.
    std::stable_sort(games.begin(), games.end(),
                     [](const BotGame& a, const BotGame& b) { return a.index < b.index; });
    return games;
}

}  // namespace

// Returns 0 when all went well, kExitUsage if the folders cannot be made, and otherwise the worst
// status of play or verification. The summary and the report are produced after a failure too,
// from the games that were finished.
int runBot(const Options& options, eng::AppDelegate& delegate) {
    const BotOptions& bot = *options.bot;
    std::error_code error;
    fs::create_directories(options.config.dataDir, error);
    if (!bot.reportDir.empty()) fs::create_directories(bot.reportDir, error);
    if (error) {
        std::cerr << "dicejar: cannot make the folder: " << error.message() << "\n";
        return kExitUsage;
    }
    const std::vector<Player> players = playersOf(options);
    const auto started = std::chrono::steady_clock::now();
    // hardware_concurrency may return 0 when the count is unknown.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Zero `jobs` means one per core. More workers than players would be idle, so 3 players on 8
    // cores give 3; verification below goes by games and is not capped this way.
    const int jobs = std::min<int>(bot.jobs ? bot.jobs : cores, static_cast<int>(players.size()));
    const int status = players.size() == 1 ? playPlayer(options, players.front(), delegate)
                                           : playInWorkers(options, players, delegate, jobs);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::vector<BotGame> games = gamesOf(players);
    std::cout << summaryText(games, seconds, jobs);
    int checked = status;
    if (bot.check && status == 0) {
        const auto broken = unverified(options, games, bot.jobs ? bot.jobs : cores);
        for (const auto& [game, said] : broken)
            std::cerr << "dicejar: bot check replay-verifies broke in game " << game->index << " ("
                      << game->replay << "): " << said << "\n";
        if (!broken.empty())
            checked = kExitFailed;
        else
            std::cout << "replays: all " << games.size() << " games verify\n";
    }
    if (!bot.reportDir.empty() &&
        !writeReport(bot.reportDir, games, options.seed.value_or(kBotSeed), options.config.dataDir))
        std::cerr << "dicejar: cannot write the report into " << bot.reportDir << "\n";
    return checked;
}

}  // namespace dj
