/*
 * Compares snapshots of the running game with one another, with the stored game and with a
 * predicted board, and words the first mismatch as a message; an empty result means the rule
 * holds. Only `observe` has memory: the previous look and the time the input became held, so looks
 * must reach it in time order, and `newGame` or `coinsSpent` must come before a look where a fall
 * is legitimate. The other checks depend on their arguments alone, so the caller must pick a
 * moment when both sides should agree.
 */
#include "app/BotChecks.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "Classes/SaveRecord.h"

namespace dj {
namespace {

// A set iterates in ascending order, so tags 7 and 3 print as "{3 7}" and no tags as "{}".
std::string tagList(const std::set<int>& tags) {
    std::string text;
    for (int tag : tags) text += (text.empty() ? "" : " ") + std::to_string(tag);
    return "{" + text + "}";
}

using Die = std::tuple<int, int, bool>;  // station, value, coin

// As a set, the dice compare equal whatever order the two lists had.
std::set<Die> diceOf(const BotView& view) {
    std::set<Die> dice;
    for (const BotView::Die& die : view.board) dice.insert({die.tag, die.value, die.coin});
    return dice;
}

}  // namespace

bool BotChecks::isTaskChange(const std::string& hold) {
    static const std::set<std::string> holds = {"task start",   "task banner", "task won",
                                                "task restart", "task left",   "task closed"};
    return holds.count(hold) > 0;
}

std::optional<std::string> BotChecks::observe(const BotView& view, double now) {
    if (last_) {
        if (view.score < last_->score)
            return "the score fell from " + std::to_string(last_->score) + " to " +
                   std::to_string(view.score);
        if (view.coins < last_->coins)
            return "the coins fell from " + std::to_string(last_->coins) + " to " +
                   std::to_string(view.coins);
    }
    last_ = view;
    // `all_of` is true for an empty list, so the emptiness test keeps a lock with no named hold on
    // the clock. One hold outside the task change is enough to keep it running too.
    const bool taskChange =
        !view.holds.empty() && std::all_of(view.holds.begin(), view.holds.end(), isTaskChange);
    if (!view.inputLocked || !view.popups.empty() || taskChange) {
        heldSince_.reset();
        return std::nullopt;
    }
    // Time counts from the first held look and any excused look clears it: held from 12.0, a look
    // at 17.0 passes and one at 17.05 reports.
    if (!heldSince_) heldSince_ = now;
    if (now - *heldSince_ > kHeldLimit)
        return "the input has been held for " + std::to_string(now - *heldSince_) + " s with no popup up";
    return std::nullopt;
}

std::optional<std::string> BotChecks::boardMatchesStations(const BotView& view) {
    if (view.tutorialStep >= 0) return std::nullopt;
    std::set<int> dice, occupied;
    // The repeat must be caught here, because the set would swallow it and the comparison below
    // could still succeed.
    for (const BotView::Die& die : view.board)
        if (!dice.insert(die.tag).second) return "two dice on station " + std::to_string(die.tag);
    for (const BotView::Station& station : view.stations)
        if (station.occupied) occupied.insert(station.tag);
    if (dice != occupied)
        return "dice lie on " + tagList(dice) + " but the occupied stations are " + tagList(occupied);
    return std::nullopt;
}

std::optional<std::string> BotChecks::storedGameMatches(const BotView& view, const std::string& stored) {
    const SaveRecord record = SaveRecord::read(stored);
    const std::set<Die> live = diceOf(view);
    std::set<Die> saved;
    for (const SaveRecord::Dice& die : record.dice) saved.insert({die.tag, die.value, die.hasCoin});
    if (live != saved)
        return "the stored game holds " + std::to_string(saved.size()) + " dice, the board " +
               std::to_string(live.size()) + " (or they differ)";
    // A missing score reads as -1, so it cannot pass for a live score of 0. The tray below uses 0
    // on both sides, so no stored piece matches an empty tray.
    if (record.score.value_or(-1) != view.score)
        return "the stored score is " + std::to_string(record.score.value_or(-1)) + ", the live one " +
               std::to_string(view.score);
    const int top = view.tray ? view.tray->top : 0, down = view.tray ? view.tray->down : 0;
    if (record.top.value_or(0) != top || record.down.value_or(0) != down)
        return "the stored tray piece is (" + std::to_string(record.top.value_or(0)) + ", " +
               std::to_string(record.down.value_or(0)) + "), the live one (" + std::to_string(top) + ", " +
               std::to_string(down) + ")";
    return std::nullopt;
}

std::optional<std::string> BotChecks::boardForeseen(const BoardModel& foreseen, const BoardModel& found) {
    std::string differ;
    // Collects every differing station instead of stopping at the first, as in "3: 4 foreseen, 5
    // found".
    for (int tag : BoardModel::tags())
        if (foreseen.valueAt(tag) != found.valueAt(tag))
            differ += (differ.empty() ? "" : ", ") + std::to_string(tag) + ": " +
                      std::to_string(foreseen.valueAt(tag)) + " foreseen, " +
                      std::to_string(found.valueAt(tag)) + " found";
    if (differ.empty()) return std::nullopt;
    return "the board after the move is not the one the rules foresaw (station " + differ + "; 0 is empty)";
}

std::optional<std::string> BotChecks::sameGame(const BotView& before, const BotView& after) {
    if (diceOf(before) != diceOf(after))
        return "the normal game came back from the task with " + std::to_string(after.board.size()) +
               " dice, it had " + std::to_string(before.board.size()) + " (or they differ)";
    if (before.score != after.score)
        return "the normal game came back from the task with the score " + std::to_string(after.score) +
               ", it had " + std::to_string(before.score);
    return std::nullopt;
}

}  // namespace dj
