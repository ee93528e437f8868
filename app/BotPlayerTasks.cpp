// The bot's task levels: once a calendar day it opens the calendar, plays today's tasks in turn (the
// second opens once the first is won, the third after the second) until one is lost or all are won,
// and each time returns to the normal game that waited meanwhile.
#include <cstdio>

#include "Classes/HallTasks.h"
#include "app/BotPlayer.h"

namespace dj {
namespace {

constexpr double kScreenPoll = 0.05;  // how often the bot looks while a task screen runs
constexpr double kCalendarIn = 0.5;   // the calendar slides in for 0.4 s and settles for 0.1 s
constexpr double kPressPause = 0.25;  // after a press, for the screen to answer
constexpr int kNormalPlay = 0;        // `gameModel` of the normal game
constexpr const char* kCalendar = "taskLayer";
constexpr const char* kBanner = "TaskTip";
constexpr const char* kWon = "TaskWin";
constexpr const char* kLost = "taskLoseLayer";
constexpr const char* kBack = "Back";  // the lose screen's way back to the normal game

int dayKey(const BotView::Calendar& calendar) {
    return calendar.year * 10000 + calendar.month * 100 + calendar.today;
}

std::string dayText(const BotView::Calendar& calendar) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", calendar.year, calendar.month, calendar.today);
    return text;
}

}  // namespace

bool BotPlayer::tasksWanted(const BotView& view) const {
    if (!view.calendar || view.tutorialStep >= 0 || view.gameModel != kNormalPlay) return false;
    const BotView::Calendar& calendar = *view.calendar;
    return dayKey(calendar) != tasksDoneDay_ && calendar.selectedDay == calendar.today &&
           calendar.shownMonth == calendar.month && calendar.firstPlayable() != 0;
}

BotPlayer::TaskStep BotPlayer::playTasks(const BotView& view) {
    switch (taskPhase_) {
        case TaskPhase::Starting:
            if (view.gameModel != kNormalPlay && view.task) {
                taskPhase_ = TaskPhase::Playing;
                taskStart_ = now();
                game_.task->goal = view.task->goal;
                game_.task->values = view.task->values;
                watch_.newGame();  // the task's score starts from its own start score
                return TaskStep::None;
            }
            if (view.calendar && view.calendar->open) {  // the press started nothing
                resumeNormalGame();
                tasksDoneDay_ = dayKey(*view.calendar);
                return TaskStep::None;
            }
            wait(kScreenPoll);
            return TaskStep::Waiting;
        case TaskPhase::Playing:
            if (view.hasPopup(kWon)) {
                endTask(view, true);
                return TaskStep::Waiting;
            }
            if (view.hasPopup(kLost)) {
                endTask(view, false);
                return TaskStep::Waiting;
            }
            if (view.hasPopup(kBanner)) {
                wait(kScreenPoll);
                return TaskStep::Waiting;
            }
            return TaskStep::None;
        case TaskPhase::Ended:
            // The lose screen takes its buttons once it has slid in.
            if (view.hasPopup(kLost)) {
                const bool pressed = run("press", {kBack}).empty();
                wait(pressed ? kPressPause : kScreenPoll);
                return pressed ? TaskStep::Acted : TaskStep::Waiting;
            }
            // The normal game is back once the calendar has come back (or nothing holds the board).
            if (view.gameModel != kNormalPlay || !(view.hasPopup(kCalendar) || ready(view))) {
                wait(kScreenPoll);
                return TaskStep::Waiting;
            }
            finishTask(view);
            break;
        case TaskPhase::None:
            break;
    }
    // Only a normal game under way may wait for a task; at a new game's start the calendar is closed.
    if (!inGame_ || ended_) return TaskStep::None;
    if (view.hasPopup(kCalendar)) {
        if (tasksWanted(view))
            if (const TaskStep step = startTask(view, view.calendar->firstPlayable()); step != TaskStep::None)
                return step;
        if (view.calendar) tasksDoneDay_ = dayKey(*view.calendar);  // closed as any other popup
        return TaskStep::None;
    }
    if (!ready(view) || !tasksWanted(view)) return TaskStep::None;
    if (!run("press", {"calendarbtn"}).empty()) {
        tasksDoneDay_ = dayKey(*view.calendar);
        return TaskStep::None;
    }
    wait(kCalendarIn);
    return TaskStep::Acted;
}

BotPlayer::TaskStep BotPlayer::startTask(const BotView& view, int number) {
    // Until the calendar has slid in, its buttons lie partly off the screen.
    if (!run("press", {"btn" + std::to_string(number) + "btn"}).empty()) {
        wait(kScreenPoll);
        return TaskStep::Waiting;
    }
    // The button acts once its press feedback has run; the calendar then slides away.
    wait(kPressPause);
    if (const BotView& after = look(); after.calendar && after.calendar->open) return TaskStep::None;
    waiting_ = WaitingGame{game_, coinsAtStart_, dieCoins_, shopVisited_, view};
    const int index = game_.index;
    game_ = BotGame{};
    game_.index = index;
    game_.policy = waiting_->game.policy;
    game_.task = BotGame::Task{dayText(*view.calendar), number};
    coinsAtStart_ = view.coins;
    dieCoins_ = 0;
    cannotTurn_ = false;
    duckCalled_ = false;
    taskPhase_ = TaskPhase::Starting;
    return TaskStep::Acted;
}

void BotPlayer::endTask(const BotView& view, bool won) {
    game_.task->won = won;
    if (won) game_.end.reset();  // a won task ends by its goal, not by a full board
    game_.score = view.score;
    game_.seconds = now() - taskStart_;
    // A win's reward is credited as its screen shows: it is the end's, not the play's.
    coinsAtEnd_ = view.coins - (won ? HallTasks::taskReward(game_.task->number - 1) : 0);
    // Today's tasks end at the first one lost; a won one leads to the next.
    if (!won && view.calendar) tasksDoneDay_ = dayKey(*view.calendar);
    taskPhase_ = TaskPhase::Ended;
    wait(kScreenPoll);
}

void BotPlayer::finishTask(const BotView& view) {
    game_.coinsDice = dieCoins_;
    game_.coinsChains = coinsAtEnd_ - coinsAtStart_ - dieCoins_;
    game_.coinsEnd = view.coins - coinsAtEnd_;  // the win's reward
    if (sink_) sink_(game_);
    if (plan_.check)
        if (std::optional<std::string> broken = BotChecks::sameGame(waiting_->view, view))
            fail("stored-game", *broken);
    const int taskCoins = view.coins - coinsAtStart_;
    resumeNormalGame();
    coinsAtStart_ += taskCoins;  // the task's coins are not the normal game's
}

void BotPlayer::resumeNormalGame() {
    game_ = waiting_->game;
    coinsAtStart_ = waiting_->coinsAtStart;
    dieCoins_ = waiting_->dieCoins;
    shopVisited_ = waiting_->shopVisited;
    cannotTurn_ = false;
    duckCalled_ = false;
    waiting_.reset();
    taskPhase_ = TaskPhase::None;
    watch_.newGame();  // the normal game's score comes back
}

}  // namespace dj
