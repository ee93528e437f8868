/*
 * Replays a recorded game by driving the real hall frame by frame and comparing what the game
 * writes down with the record. runReplay() reads the file, fills a temporary data folder with the
 * starting position and runs an App in which a ReplayPlayer plays, optionally followed by a
 * ReplayWatch. play() sends each step to placePiece() or otherStep(), and waitForEnd() checks the
 * outcome. Recorded values go in through the forced fields of GameState, which have to be set
 * before the game draws on them. Step times count from the last anchored step, so small drifts do
 * not pile up.
 */
#include "app/ReplayPlayer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Classes/DailySign.h"
#include "Classes/DiceShape.h"
#include "Classes/GameHallLayer.h"
#include "Classes/GameState.h"
#include "Classes/HallDuck.h"
#include "Classes/HallSave.h"
#include "Classes/ItemInfo.h"
#include "Classes/SaveRecord.h"
#include "Classes/SettingsKeys.h"
#include "Classes/TipLayer.h"
#include "Classes/UserReplayTool.h"
#include "app/App.h"
#include "app/Driver.h"
#include "app/Options.h"
#include "app/ReplayWatch.h"
#include "engine/core/Director.h"
#include "engine/platform/Clock.h"
#include "rapidjson/prettywriter.h"
#include "rapidjson/stringbuffer.h"

namespace dj {
namespace {

namespace fs = std::filesystem;

constexpr int kExitDisagrees = 3;
constexpr int kExitUsage = 2;
constexpr double kStartSeconds = 30;  // for the hall to come up with its first piece
constexpr double kStepSeconds = 120;  // for the game to be ready for a step
constexpr double kEndSeconds = 60;    // for the end screen after the last step
constexpr double kQuietSeconds = 10;  // a restarted game's end: nothing comes
constexpr double kDragSeconds = 0.1;  // a quick flick, as the bot drags
constexpr double kArmAhead = 1;       // an armed item or a duck's reward is in the tray within it

// Null while there is no board node or the node is something else, so code that can run before the
// hall is up has to test it.
GameHallLayer* hall() {
    return dynamic_cast<GameHallLayer*>(GameState::getInstance()->boardNode.get());
}

int number(const std::string& text) {
    return static_cast<int>(GameState::stolByme(text));
}

// In a record "-1" stands for a field that does not apply.
bool isPlaced(const OneStepData& s) {
    return s.FstPos != "-1";
}

// A dealt piece has a first die and none of the marks of the other kinds of step: snapshot,
// leaving or returning to the app, continue, reward coins, purchase. It may still be unplaced,
// which play() tells apart with isPlaced().
bool isPiece(const OneStepData& s) {
    return s.FstType != "-1" && s.startCoinNum == "-1" && !s.InActive && !s.Active && !s.IsRescue &&
           s.BuyCoinNum == "-1" && s.SpdCoinNum == "-1";
}

std::string stepText(const OneStepData& step) {
    std::string text = UserReplayTool::recordText({step});
    // {"OneGameDataArray":[ ... ]}
    const size_t open = text.find('[');
    // Drops everything up to the '[' and the closing "]}": with '[' at index 20 of a 100 character
    // text, 77 characters are kept, from 21 to 97.
    return text.substr(open + 1, text.size() - open - 3);
}

std::vector<BoardDiceInfo> sorted(std::vector<BoardDiceInfo> board) {
    // Positions are compared as text, so "10" comes before "2"; that is enough, since both boards
    // get the same order.
    std::sort(board.begin(), board.end(),
              [](const BoardDiceInfo& a, const BoardDiceInfo& b) { return a.pos < b.pos; });
    return board;
}

bool sameBoard(const std::vector<BoardDiceInfo>& a, const std::vector<BoardDiceInfo>& b) {
    const auto x = sorted(a), y = sorted(b);
    // The four-iterator form compares the lengths too, so a board with one die more is different
    // instead of being read past its end.
    return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                      [](const BoardDiceInfo& p, const BoardDiceInfo& q) {
                          return p.pos == q.pos && p.color == q.color && p.hasCoin == q.hasCoin;
                      });
}

// False also while there is no hall, so a wait for a popup to go ends if the hall itself is gone.
bool popupUp(const char* name) {
    GameHallLayer* board = hall();
    return board && board->getChildByName(name);
}

// What the throwaway data folder starts with: the snapshot's coins, best score, items and board (with
// the score the kept replay knows), a player past the lesson, the one-time helps and the week's
// sign-in gifts (taken: their coins and items are not in the record).
std::string startingSettings(const ReplayFile& file, int64_t now) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    DailySign::Week week;
    for (int day = 1; day <= DailySign::kDays; ++day)
        week.push_back({"day_" + std::to_string(day), true, 1, day == DailySign::kDays ? 4 : 0});
    // runReplay() passes the time the app will start at, so the gifts are marked as taken in the
    // week the game runs in.
    const std::string weekKey = DailySign::getWeekKey(now);
    w.Key(weekKey.c_str());
    w.String(DailySign::dataToString(weekKey, week).c_str());
    for (const char* seen :
         {SettingsKeys::wanguo.key, SettingsKeys::isPopTaskLayer.key, SettingsKeys::showedHand.key,
          SettingsKeys::newOneMGC.key, SettingsKeys::newOneDuck.key}) {
        w.Key(seen);
        w.Bool(true);
    }
    // A task has no snapshot: its board and start score come from taskInfo in play(), and only the
    // flags and the sign-in week are written here.
    const OneStepData* snapshot =
        !file.task && !file.steps.empty() && file.steps[0].startCoinNum != "-1" ? &file.steps[0] : nullptr;
    if (snapshot) {
        w.Key(SettingsKeys::coinNum.key);
        w.Int(number(snapshot->startCoinNum));
        w.Key(SettingsKeys::BestScore.key);
        w.Int(number(snapshot->bestScore));
        std::istringstream items(snapshot->propInfo);
        std::string count;
        // The counts are separated by commas: "2,0,5" sets the three item keys to 2, 0 and 5. A
        // shorter list leaves the remaining keys out.
        for (int k = 0; k < 3 && std::getline(items, count, ','); ++k) {
            w.Key(SettingsKeys::itemNum[k].key);
            w.Int(number(count));
        }
        SaveRecord record;
        // A negative score or a percentage of zero or less counts as unknown and leaves the
        // record's default in place.
        if (!file.facts.empty() && file.facts[0].score >= 0) record.score = file.facts[0].score;
        if (!file.facts.empty() && file.facts[0].duckPercent > 0)
            record.duckPercent = file.facts[0].duckPercent;
        for (const BoardDiceInfo& die : snapshot->BoardIf)
            record.dice.push_back({die.hasCoin, number(die.pos), number(die.color)});
        w.Key(SettingsKeys::DiceInfo.key);
        w.String(record.write().c_str());
    }
    w.EndObject();
    return buffer.GetString();
}
}  // namespace

ReplayPlayer::ReplayPlayer(ScriptContext& context, const CommandTable& table, const ReplayFile& file)
    : context_(context), table_(table), file_(file) {}

// Returns the command's error text, empty on success. A name the table lacks comes back as an
// error too, so callers handle it like a failed command.
std::string ReplayPlayer::run(const std::string& command, const ScriptCommand::Args& args) {
    const ScriptCommand* c = table_.find(command);
    return c ? c->run(args, context_) : "no command " + command;
}

// Plays single frames until `done` holds. It is tested before each frame and once more after the
// last, so a condition that holds already costs no frame. False means that the time ran out, the
// watcher stopped the replay or the director is ending; the result does not tell which.
bool ReplayPlayer::advanceUntil(const std::function<bool()>& done, double seconds) {
    for (long frames = Driver::framesFor(seconds); frames > 0; --frames) {
        if (done()) return true;
        if (stopped_ && stopped_()) return false;
        context_.driver().frames(1);
        if (eng::Director::getInstance()->getEndStatus()) return false;
    }
    return done();
}

// A task's recorded times count from the task's start, so that moment is taken off the recorder's
// elapsed time.
double ReplayPlayer::clock() const {
    const UserReplayTool* replay = UserReplayTool::getInstance();
    return replay->elapsed() - (file_.task ? replay->taskStartTime() : 0);
}

// With anchors at 10 recorded and 12 replayed, a step recorded at 14 is due at 16 on the replayed
// clock, and a lead of 0.1 brings that to 15.9. The half frame lets the nearest frame count, so
// rounding does not make the step a frame late. A step without a time is due at once.
bool ReplayPlayer::reached(size_t i, double lead) const {
    if (i >= file_.facts.size() || file_.facts[i].time < 0) return true;
    // Counted from the last step both games took, as the game's own timers count from it.
    return clock() - anchorReplayed_ + lead + kFrameSeconds / 2 >= file_.facts[i].time - anchorRecorded_;
}

// Notes when both games took the same step. Without a recorded time the old anchor stays, and with
// it the offset between the two clocks.
void ReplayPlayer::anchorAt(size_t i) {
    const std::vector<ReplayFacts>& replayed = UserReplayTool::getInstance()->finishedFacts();
    if (i >= file_.facts.size() || file_.facts[i].time < 0 || replayed.empty()) return;
    anchorRecorded_ = file_.facts[i].time;
    anchorReplayed_ =
        replayed.back().time - (file_.task ? UserReplayTool::getInstance()->taskStartTime() : 0);
}

ReplayPlayer::Disagreement ReplayPlayer::differ(
    size_t i, const std::string& what, const std::optional<std::vector<BoardDiceInfo>>& replayed) const {
    Disagreement d;
    d.step = static_cast<int>(i);
    d.what = what;
    // Stays empty when the kept replay has no board for the step; runReplay() then prints the
    // replayed one alone.
    if (i < file_.facts.size() && file_.facts[i].board) d.recordedBoard = drawBoard(*file_.facts[i].board);
    d.replayedBoard = drawBoard(replayed ? *replayed : GameState::getInstance()->boardInfo());
    return d;
}

void ReplayPlayer::forceNextDeal(size_t from) {
    GameState* state = GameState::getInstance();
    for (size_t j = from; j < file_.steps.size(); ++j) {
        const OneStepData& s = file_.steps[j];
        // A piece that was dealt but never placed counts here too, so the deals stay in step with
        // the record.
        if (!isPiece(s)) continue;
        const int top = number(s.FstType);
        const bool item = j < file_.facts.size() && DiceShape::isItemKind(file_.facts[j].piece);
        // The search ends at an item with nothing forced: looking further would give a later
        // piece's values to this deal.
        if (item || DiceShape::isItemKind(top)) return;  // armed over whatever is dealt
        const int down = s.SndType == "-1" ? 0 : number(s.SndType);
        state->forcedTopValue = top;
        state->forcedDownValue = down;
        state->forcedSingleKind = down == 0;
        // Bit 0 is a coin on the first die and bit 1 one on the second, so 3 means both.
        state->forcedCoins = (s.FstCoin ? 1 : 0) | (s.SndCoin ? 2 : 0);
        return;
    }
}

// The order matters: wait until the tray's piece is free, bring in an item if one is due, turn a
// pair, wait for the recorded moment, force the recorded values, and only then drag and compare.
std::optional<ReplayPlayer::Disagreement> ReplayPlayer::placePiece(size_t i) {
    const OneStepData& step = file_.steps[i];
    GameState* state = GameState::getInstance();
    // The duck's magic box is recorded as the 7 it lands as: the kept replay knows better.
    const int kind = i < file_.facts.size() && DiceShape::isItemKind(file_.facts[i].piece)
                         ? file_.facts[i].piece
                         : number(step.FstType);
    const bool item = DiceShape::isItemKind(kind);
    const bool quietBoard = i >= file_.facts.size() || file_.facts[i].time < 0;
    // A pair is turned as soon as it can be, as the player did before dragging it; an item is armed
    // a little before the player's drag, time for it to come in (the record has no moment for it);
    // then the drag starts so that it ends when the player's did.
    const double drag = static_cast<double>(Driver::framesFor(kDragSeconds)) * kFrameSeconds;
    // ready() holds this by reference, so setting it to `drag` further down changes what the
    // second wait asks for. An ordinary piece starts without a lead and can be turned as soon as
    // it has settled.
    std::optional<double> lead = item ? std::optional<double>(drag + kArmAhead) : std::nullopt;
    auto ready = [&] {
        GameHallLayer* board = hall();
        DiceShape* piece = board ? board->getPiece() : nullptr;
        if (!piece || GameState::inputLocked()) return false;
        if (lead && !reached(i, *lead)) return false;
        // An item piece is never marked settled: it has come in once its die stops moving.
        if (DiceShape::isItemKind(piece->getShapeType()))
            return piece->getTopDice()->getNumberOfRunningActions() == 0;
        if (!piece->isSettled()) return false;
        // Without the step's time the board must have settled, as a player would wait.
        return !quietBoard || (board->runningChains().empty() && board->effectsIdle());
    };
    // A stop by the watcher ends up here as well; play() then drops the disagreement.
    if (!advanceUntil(ready, kStepSeconds)) {
        std::string held;
        for (const std::string& owner : InputHolds::getInstance()->owners())
            held += (held.empty() ? "" : ", ") + owner;
        return differ(i, "the game never got ready to place the piece" +
                             (held.empty() ? std::string() : " (input held by " + held + ")"));
    }
    GameHallLayer* board = hall();
    // An item that is in the tray already is not armed a second time.
    if (item && board->getPiece()->getShapeType() != kind) {
        // The kinds from kFirstItem + 3 on are stocked items: kFirstItem + 3 is slot 1, kFirstItem
        // + 4 is slot 2. The three kinds below them are the duck's rewards 1 to 3.
        if (kind >= DiceShape::kFirstItem + 3) {
            const int slot = kind - (DiceShape::kFirstItem + 3) + 1;
            // Items the record does not show coming (a sign-in gift) are given here.
            const ItemInfo& stock = ItemInfo::ofSlot(slot);
            if (stock.count() < 1) stock.add(1 - stock.count());
            board->armItem(slot, eng::Control::EventType::TouchUpInside);
        } else {
            board->duck().takeDuckReward(kind - DiceShape::kFirstItem + 1);
        }
        if (!advanceUntil(
                [&] {
                    DiceShape* piece = hall()->getPiece();
                    return piece && piece->getShapeType() == kind && !GameState::inputLocked() &&
                           piece->getTopDice()->getNumberOfRunningActions() == 0;
                },
                kStepSeconds))
            return differ(i, "the item " + step.FstType + " never came into the tray");
        board = hall();
    }
    DiceShape* piece = board->getPiece();
    const int top = piece->getTopColorType();
    // A missing second die is written as "-1", as in the record, so that the texts can be compared
    // directly.
    const std::string down = piece->isPair() ? std::to_string(piece->getDownColorType()) : "-1";
    if (std::to_string(top) != step.FstType || down != step.SndType)
        return differ(i, "the tray holds " + std::to_string(top) + "," + down + " where the record placed " +
                             step.FstType + "," + step.SndType);
    // A pair takes a tap only once it may turn and its dice are still: until then a tap is tried
    // again every frame.
    for (long frames = Driver::framesFor(kStepSeconds);
         piece->isPair() && piece->getNowRotiType() != step.RoteType;) {
        // Each try costs one from the budget and plays at least one frame; the shown turn is read
        // again only after the dice have stopped or the wait has given up.
        if (--frames < 0)
            return differ(i, "the pair never turned to " + step.RoteType + " (it shows " +
                                 piece->getNowRotiType() + ")");
        run("rotate", {});
        context_.driver().frames(1);
        advanceUntil([&] { return piece->getTopDice()->getNumberOfRunningActions() == 0; }, kStepSeconds);
    }
    // From here on the piece is held back until only the drag's own length is left before the
    // recorded time, for items and dealt pieces alike.
    lead = drag;
    // The pointer comparison catches a piece that was replaced during the wait.
    if (!advanceUntil(ready, kStepSeconds) || hall()->getPiece() != piece)
        return differ(i, "the piece was not there to drag when the player dragged it");
    // The last item kind has recorded targets, which must be in place before the drop that uses
    // them.
    if (kind == DiceShape::kLastItem) {
        std::vector<int> targets;
        for (const std::string& tag : step.BrokenArr) targets.push_back(number(tag));
        state->forcedMissileTargets = std::move(targets);
    }
    // Seeds come with the facts of a kept replay; without them the field is left alone.
    if (i < file_.facts.size()) state->forcedMoveSeed = file_.facts[i].seed;
    // Taken before the drag: if the count has not grown afterwards, the drop recorded no move.
    const size_t before = UserReplayTool::getInstance()->finishedStepCount();
    // Comes before the drag because the next piece may be dealt while the command is still playing
    // the drop.
    forceNextDeal(i + 1);
    if (std::string error = run("place", {step.FstPos, std::to_string(kDragSeconds)}); !error.empty())
        return differ(i, error);
    const std::vector<OneStepData>& replayed = UserReplayTool::getInstance()->finishedSteps();
    if (replayed.size() <= before || !isPlaced(replayed.back()))
        return differ(i, "the piece did not land on station " + step.FstPos);
    // Comparing the written text makes every field the recorder writes count, not just the
    // station.
    if (stepText(replayed.back()) != stepText(step))
        return differ(i, "the move was recorded as " + stepText(replayed.back()) + ", not " + stepText(step));
    // What the piece found as it landed, in both games.
    const ReplayFacts& found = UserReplayTool::getInstance()->finishedFacts().back();
    // The score is compared only where both games have a board, and a recorded score below zero
    // counts as unknown.
    if (i < file_.facts.size() && file_.facts[i].board && found.board) {
        if (!sameBoard(*file_.facts[i].board, *found.board))
            return differ(i, "the piece found another board than the recorded one", *found.board);
        if (file_.facts[i].score >= 0 && file_.facts[i].score != found.score)
            return differ(i,
                          "the piece found " + std::to_string(found.score) + " points, recorded " +
                              std::to_string(file_.facts[i].score),
                          *found.board);
    }
    return std::nullopt;
}

// Handles the steps that drag no piece. For leaving the app, reward coins and purchases the wait's
// result is not looked at, so running out of time there is no disagreement. A step that fits none
// of the cases passes with nothing done.
std::optional<ReplayPlayer::Disagreement> ReplayPlayer::otherStep(size_t i) {
    const OneStepData& step = file_.steps[i];
    GameState* state = GameState::getInstance();
    UserReplayTool* replay = UserReplayTool::getInstance();
    if (step.InActive) {
        advanceUntil([&] { return reached(i, 0); }, kStepSeconds);
        context_.enterBackground();
    } else if (step.Active) {
        // There is no wait here: when this directly follows the step that left, the player itself
        // plays no frame in between.
        context_.enterForeground();
    } else if (step.IsRescue) {
        if (!advanceUntil([] { return popupUp("countDownLayer"); }, kStepSeconds))
            return differ(i, "no continue was offered");
        // Set before the button is pressed, so the continue finds its recorded pattern.
        state->forcedRescuePattern = number(step.RescueType);
        if (std::string error = run("press", {"jili"}); !error.empty()) return differ(i, error);
        rescueTaken_ = true;
        if (!advanceUntil([] { return !popupUp("countDownLayer"); }, kStepSeconds))
            return differ(i, "the continue offer stayed up");
    } else if (step.BuyCoinNum != "-1") {
        advanceUntil([&] { return reached(i, 0) && !GameState::inputLocked(); }, kStepSeconds);
        // Reward coins go in as a positive amount, the price of a purchase as a negative one.
        state->setCoinNum(number(step.BuyCoinNum));
        replay->uploadRewardCoin(number(step.BuyCoinNum));
    } else if (step.SpdCoinNum != "-1") {
        advanceUntil([&] { return reached(i, 0) && !GameState::inputLocked(); }, kStepSeconds);
        // The record names a purchase by its caption, which is mapped to a shop kind and then to
        // the item.
        const ItemInfo* item = ItemInfo::ofShopKind(TipLayer::shopKindOfCaption(step.PropType));
        if (!item) return differ(i, "nothing in the shop is called " + step.PropType);
        replay->uploadItemBought(number(step.SpdCoinNum), step.PropType);
        state->setCoinNum(-number(step.SpdCoinNum));
        item->add(state->buyItemNum);
        if (GameHallLayer* board = hall()) board->reFreshPropLayer(false);
    }
    return std::nullopt;
}

// Plays on until an end screen shows and declines a continue offered on the way, since an accepted
// one would have been a step of its own. If nothing shows in time, an ordinary game is scored as
// it stands, while a task has to have ended.
std::optional<ReplayPlayer::Disagreement> ReplayPlayer::waitForEnd() {
    const size_t last = file_.steps.empty() ? 0 : file_.steps.size() - 1;
    auto ended = [] { return popupUp("gameOverLayer") || popupUp("TaskWin") || popupUp("taskLoseLayer"); };
    for (;;) {
        const bool endOrOffer = advanceUntil([&] { return ended() || popupUp("countDownLayer"); },
                                             file_.task ? kEndSeconds : kQuietSeconds);
        if (!endOrOffer) break;  // a game restarted from the settings: it ends where it is
        if (ended()) break;
        // The player let the continue go.
        if (std::string error = run("press", {"xjili"}); !error.empty()) return differ(last, error);
        advanceUntil([] { return !popupUp("countDownLayer"); }, kStepSeconds);
    }
    // Read before the checks, so finalScore() is set even when one of them fails.
    finalScore_ = GameState::getInstance()->score;
    if (file_.task && !ended()) return differ(last, "the task neither won nor lost");
    if (file_.score >= 0 && finalScore_ != file_.score)
        return differ(last, "the game ended with " + std::to_string(finalScore_) + " points, recorded " +
                                std::to_string(file_.score));
    return std::nullopt;
}

std::optional<ReplayPlayer::Disagreement> ReplayPlayer::play() {
    // Set before any frame is played, since the hall deals its first piece as it comes up. In an
    // ordinary game step 0 is the snapshot, which the search passes over.
    forceNextDeal(0);
    if (!advanceUntil([] { return hall() && hall()->getPiece() && !GameState::inputLocked(); },
                      kStartSeconds))
        return differ(0, "the hall never came up");
    size_t i = 0;
    if (file_.task) {
        const ReplayFile::Task& task = *file_.taskInfo;
        GameState* state = GameState::getInstance();
        // The task is set up over the hall that has just come up: first the state, then a cleared
        // board with the task's dice, and the event last, so that whatever listens to it finds
        // everything in place.
        state->taskNumber = task.number;
        state->taskIndex = task.index;
        state->taskGoalCount = task.goalCount;
        state->taskGoalValue1 = task.goalValue1;
        state->taskGoalValue2 = task.goalValue2;
        state->taskBoard = task.board;
        state->forcedTaskStartScore = task.startScore;
        hall()->removeChildByName("choiceNodeExit");
        state->clearBoard();
        for (const TaskDiceData& die : task.board) hall()->save().placeRestoredDice(die.tag, die.diceType);
        // Forced a second time because the hall has already dealt a piece before the task opens.
        forceNextDeal(0);
        eng::Director::getInstance()->getEventDispatcher().dispatchCustomEvent("openTask");
    } else {
        i = 1;  // the snapshot is where the game starts
    }
    for (; i < file_.steps.size(); ++i) {
        const OneStepData& step = file_.steps[i];
        std::optional<Disagreement> d;
        if (isPiece(step) && isPlaced(step))
            d = placePiece(i);
        else if (!isPiece(step))
            d = otherStep(i);
        // Ended by whoever watches: nothing disagreed.
        if (stopped_ && stopped_()) return std::nullopt;
        if (d) return d;
        // Moves and continues set the anchor; reward coins, purchases and app switches leave it
        // where it was.
        if (isPlaced(step) || step.IsRescue) anchorAt(i);
        stepsPlayed_ = i + 1;
        if (played_) played_(stepsPlayed_);
    }
    std::optional<Disagreement> end = waitForEnd();
    // An early stop can leave waitForEnd() without an end screen or the final score, which must
    // not be reported as a disagreement.
    if (stopped_ && stopped_()) return std::nullopt;
    return end;
}

// A station's tag is its row times 10 plus its column, with row 4 on top: tag 42 is the third cell
// of the first line, and a 3 with a coin there is drawn as "3c".
std::string ReplayPlayer::drawBoard(const std::vector<BoardDiceInfo>& board) {
    std::string rows;
    for (int row = 4; row >= 0; --row) {
        for (int column = 0; column < 5; ++column) {
            std::string cell = ".";
            for (const BoardDiceInfo& die : board)
                if (number(die.pos) == row * 10 + column) cell = die.color + (die.hasCoin ? "c" : "");
            // Cells are three characters wide to line up the columns; the padding after a row's
            // last cell is removed again below.
            cell.resize(3, ' ');
            rows += cell;
        }
        while (!rows.empty() && rows.back() == ' ') rows.pop_back();
        rows += "\n";
    }
    return rows;
}

int runReplay(const Options& options, eng::AppDelegate& delegate) {
    std::ifstream in(options.replay, std::ios::binary);
    if (!in) {
        std::cerr << "dicejar: cannot read the replay " << options.replay << "\n";
        return kExitUsage;
    }
    std::ostringstream content;
    content << in.rdbuf();
    std::string error;
    std::optional<ReplayFile> file = ReplayFile::read(content.str(), error);
    if (!file) {
        std::cerr << "dicejar: " << options.replay << ": " << error << "\n";
        return kExitUsage;
    }
    // The first step supplies the coins, items and board an ordinary game starts from; a task
    // brings its own.
    if (!file->task && file->steps[0].startCoinNum == "-1") {
        std::cerr << "dicejar: " << options.replay << ": the record does not start with its board\n";
        return kExitUsage;
    }
    // The replay plays in a folder of its own, so no stored game is touched.
    std::error_code fsError;
    std::string folder = (fs::temp_directory_path(fsError) / "dicejar-replay-XXXXXX").string();
    // mkdtemp puts the real name into the string itself, so `folder` is the usable path from here
    // on. A failure returns 1, apart from the statuses for bad input and for a disagreement.
    if (!mkdtemp(folder.data())) {
        std::cerr << "dicejar: no folder for the replay under " << fs::temp_directory_path(fsError) << "\n";
        return 1;
    }
    Options own = options;
    own.config.dataDir = folder;
    if (file->date > 0 && !options.now) own.now = file->date;
    // Written before the App exists, so the game can find the settings at its start. The temporary
    // stream closes at the end of the statement, which flushes the file.
    std::ofstream(fs::path(folder) / "settings.json")
        << startingSettings(*file, own.now.value_or(eng::WallClock::get().nowSeconds()));
    // The continue's video answers at once: nobody sits at this game.
    if (!own.config.ads) own.config.ads = eng::RunConfig::Ads::Reward;
    const CommandTable table = makeCommandTable();
    std::vector<ScriptLine> script;
    if (!options.script.empty()) {
        std::optional<std::string> text = readScriptText(options.script);
        if (!text) {
            std::cerr << "dicejar: cannot read the script " << options.script << "\n";
            return kExitUsage;
        }
        // The script is checked with --verify too, although nothing runs it then.
        ParsedScript parsed = parseScript(*text, table, options.config);
        if (parsed.error) {
            std::cerr << parsed.error->text() << "\n";
            return kExitUsage;
        }
        for (const ScriptLine& line : parsed.lines)
            if (!ReplayWatch::isWatchCommand(line.name)) {
                std::cerr << ScriptError{line.number,
                                         "a replay is watched, not played: its script takes wait, "
                                         "screenshot, dump and quit"}
                                 .text()
                          << "\n";
                return kExitUsage;
            }
        script = std::move(parsed.lines);
    }
    App app(delegate, own);
    int status = app.play([&](ScriptContext& context) {
        ReplayPlayer player(context, table, *file);
        std::optional<ReplayWatch> watch;
        if (!options.verify) {
            watch.emplace(app, table, script, file->steps.size());
            // These callbacks refer to `watch`, which lives in this function until after play()
            // has returned.
            player.watchWith([&](size_t done) { watch->stepPlayed(done); }, [&] { return watch->ended(); });
        }
        const std::optional<ReplayPlayer::Disagreement> d = player.play();
        // Finishing comes before any result is printed, and a failed script command decides the
        // status even over a disagreement.
        if (watch) {
            watch->finish();
            if (!watch->scriptError().empty()) {
                std::cerr << watch->scriptError() << "\n";
                return kExitDisagrees;
            }
        }
        // With a window finish() returns only once the watch has ended, so a replay seen to its
        // last step is reported here too.
        if (!d && watch && watch->ended()) {
            std::cout << "replay: watched to step " << player.stepsPlayed() << " of " << file->steps.size()
                      << "\n";
            return 0;
        }
        if (!d) {
            std::cout << "replay: " << file->steps.size() << " steps agree; the game ends with "
                      << player.finalScore() << " points\n";
            return 0;
        }
        std::cerr << "replay: step " << d->step << " " << stepText(file->steps[static_cast<size_t>(d->step)])
                  << ": " << d->what << "\n";
        if (!d->recordedBoard.empty()) std::cerr << "recorded board:\n" << d->recordedBoard;
        std::cerr << "replayed board:\n" << d->replayedBoard;
        return kExitDisagrees;
    });
    // This overload reports through the error code, so a folder that cannot be removed does not
    // change the status.
    fs::remove_all(folder, fsError);
    return status;
}

}  // namespace dj
