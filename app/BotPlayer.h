#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "app/BotChecks.h"
#include "app/BotGame.h"
#include "app/BotPolicy.h"
#include "app/BotView.h"
#include "app/ScriptRunner.h"

namespace dj {

// Plays whole games in the running app the way a player does: it looks at the game through `dump`,
// turns and drags the tray piece with the script's own `rotate` and `place`, answers every popup
// with `press`, and starts the next game from the end screen.
class BotPlayer {
  public:
    struct Plan {
        int firstGame = 0;  // index of the first game played here within the run
        int games = 1;
        std::vector<std::string> policies = {"lookahead"};  // game i plays by policies[i % size]
        uint32_t seed = 1;                                  // the bot's own choices
        bool check = false;
        // Real time after which no further game is started (a soak); unset: play them all.
        std::optional<std::chrono::steady_clock::time_point> deadline;
        std::function<void()> afterMove;  // after every move played (the soak's progress lines)
    };
    // A broken check or a game that stopped moving.
    struct Failure {
        int game = 0;
        int move = 0;  // moves played in that game
        std::string check, detail;
    };
    // Each finished game as soon as it is known.
    using GameSink = std::function<void(const BotGame&)>;

    // Every name in the plan's policies must be one of BotPolicy::names().
    BotPlayer(const Plan& plan, ScriptContext& context, const CommandTable& table);

    // Plays the plan's games; null when they all finished or the app ended itself (it could not start
    // or go on: no frame runs any more, and its status is the run's).
    std::optional<Failure> play(const GameSink& sink);
    long movesPlayed() const { return moves_; }
    long checksMade() const { return checks_; }
    // Game seconds from the drop of an item piece of this kind until its effect has struck its last die.
    static double itemEffectSeconds(int kind);

  private:
    // The game as it is now; one dump serves every look until a frame runs or a command is sent.
    const BotView& look();
    void wait(double seconds);
    std::string run(const std::string& command, const ScriptCommand::Args& args = {});
    double now() const;
    // The app asked to end: no frame runs any more, so nothing the bot waits for can come.
    bool appEnded() const;

    bool ready(const BotView& view) const;
    // Presses the button of the popup that is up; false when none answers.
    bool answerPopup(const BotView& view);
    // Arms an item from the bar (or asks the shop for one) when the board is crowded; true when it
    // pressed a button.
    bool armItem(const BotView& view);
    // Taps the waiting duck when the board is crowded, once a piece; true when it did.
    bool callDuck(const BotView& view);
    // In the duck's picker: the reward that helps most, taken into the tray.
    bool takeDuckReward(const BotView& view);
    // One move of the tray piece; false when the piece did not leave the tray.
    bool move(const BotView& view);
    // Turns the pair until it lies as the move wants; false when the game does not let it turn.
    bool turnTo(const std::string& orientation);
    // After the drop of a piece of this kind: waits for the merges to end (for an item, for its effect
    // and then until the board is still), then counts what they did.
    void settle(const BoardModel& expected, const BoardModel::Outcome& outcome, int kind);
    // The die values on the board not seen before in this game were first seen at this move.
    void noteValues(const BoardModel& board);
    void checkStoredGame(const BotView& view);
    // The board is the one of the last look (kept for the next).
    bool isStill(const BoardModel& board);
    void fail(const std::string& check, const std::string& detail);
    void startGame(const BotView& view);
    void finishGame(const BotView& view);
    // Nothing could be played and no popup answered for too long: the run fails.
    bool stuck();

    // ------------ task levels (BotPlayerTasks.cpp)
    enum class TaskStep {
        None,    // nothing for the tasks now: the normal course goes on
        Acted,   // a touch was made
        Waiting  // a task screen runs by itself; the bot waited a moment
    };
    // Opens the calendar once a day and plays today's tasks in turn, answers the task's screens and
    // takes the bot back to the waiting normal game.
    TaskStep playTasks(const BotView& view);
    // The calendar shows today with a task left to play, and today's tasks are not done yet.
    bool tasksWanted(const BotView& view) const;
    // Presses the task's button: Acted once the task is on its way, Waiting while the button cannot
    // be reached yet, None when the press started nothing.
    TaskStep startTask(const BotView& view, int number);
    void endTask(const BotView& view, bool won);
    // The task's record is complete; the normal game it interrupted goes on.
    void finishTask(const BotView& view);
    void resumeNormalGame();

    enum class TaskPhase { None, Starting, Playing, Ended };
    // The normal game that waits while a task is played, and what it looked like when the task began.
    struct WaitingGame {
        BotGame game;
        int coinsAtStart = 0, dieCoins = 0;
        bool shopVisited = false;
        BotView view;
    };
    TaskPhase taskPhase_ = TaskPhase::None;
    std::optional<WaitingGame> waiting_;
    int tasksDoneDay_ = 0;  // the calendar day (yyyymmdd) whose tasks have been played
    double taskStart_ = 0;

    Plan plan_;
    std::vector<std::unique_ptr<BotPolicy>> policies_;
    const BotPolicy* policy_ = nullptr;  // the running game's
    ScriptContext& context_;
    const CommandTable& table_;
    std::mt19937 rng_;
    BotChecks watch_;
    GameSink sink_;
    std::optional<Failure> failure_;

    BotGame game_;
    bool inGame_ = false, ended_ = false;
    int gamesDone_ = 0;
    int coinsAtEnd_ = 0, coinsAtStart_ = 0, dieCoins_ = 0;
    bool cannotTurn_ = false;
    bool shopVisited_ = false, shopAsked_ = false;
    bool duckCalled_ = false;  // for the piece in the tray
    std::optional<BoardModel> lastBoard_;
    BotView seen_;            // the last look; read afresh into the same view, which keeps its room
    bool seenHolds_ = false;  // no frame has run and no command was sent since
    double lastProgress_ = 0;
    long moves_ = 0, checks_ = 0;
};

}  // namespace dj
