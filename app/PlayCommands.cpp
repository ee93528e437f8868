#include "app/PlayCommands.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "Classes/DailySign.h"
#include "Classes/DailyTaskLayer.h"
#include "Classes/DiceShape.h"
#include "Classes/GameHallLayer.h"
#include "Classes/GameState.h"
#include "Classes/GameStats.h"
#include "Classes/HallKeys.h"
#include "Classes/HallTasks.h"
#include "Classes/InterInstance.h"
#include "Classes/SaveRecord.h"
#include "Classes/SettingsKeys.h"
#include "Classes/Station.h"
#include "app/BotViewReader.h"
#include "app/Driver.h"
#include "app/NodeKindCache.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "rapidjson/prettywriter.h"
#include "rapidjson/stringbuffer.h"

namespace dj {
namespace {

using Args = ScriptCommand::Args;
using JsonWriter = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

constexpr double kPlaceSeconds = 0.3;

bool parseStationTag(const std::string& text, int& tag) {
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, tag);
    return error == std::errc() && ptr == end && SaveRecord::isStationTag(tag);
}

eng::Vec2 worldOf(const eng::Node* node) {
    return node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                             : node->getPosition();
}

GameHallLayer* hall() {
    return dynamic_cast<GameHallLayer*>(GameState::getInstance()->boardNode.get());
}

// The hall's tray piece, or an error message.
std::string findPiece(DiceShape*& piece) {
    GameHallLayer* board = hall();
    if (!board) return "the hall is not on screen";
    piece = board->getPiece();
    if (!piece || !piece->getTopDice()) return "there is no piece in the tray";
    return "";
}

// Down on the piece's first die, then one move a frame; each move aims the finger at what is left
// of the way, so the die ends over the target however the piece rises while it is dragged.
std::string place(const Args& a, ScriptContext& context) {
    int tag = 0;
    parseStationTag(a[0], tag);
    DiceShape* piece = nullptr;
    if (std::string error = findPiece(piece); !error.empty()) return error;
    const Station* station = hall()->getStationByTag(tag);
    if (!station) return "the board has no station " + a[0];
    eng::RefPtr<DiceShape> keep(piece);
    const eng::Vec2 target = worldOf(station);
    Driver& driver = context.driver();
    eng::Vec2 finger = worldOf(piece->getTopDice());
    driver.touches().down(finger);
    const long steps = std::max(1L, Driver::framesFor(a.size() > 1 ? std::stod(a[1]) : kPlaceSeconds));
    for (long i = 1; i <= steps; ++i) {
        driver.frames(1);
        // A popup or the end of the game may take the piece away.
        const eng::Node* top = piece->getParent() ? piece->getTopDice() : nullptr;
        if (!top) break;
        finger += (target - worldOf(top)) * (1.0f / static_cast<float>(steps - i + 1));
        driver.touches().move(finger);
    }
    driver.touches().up(finger);
    return "";
}

std::string rotate(const Args&, ScriptContext& context) {
    DiceShape* piece = nullptr;
    if (std::string error = findPiece(piece); !error.empty()) return error;
    context.driver().tap(worldOf(piece));
    return "";
}

// The bot's reader takes a die or a station whole, as one call, where the text has an object: a look
// reads every station and die many times a move.
template <typename Out>
constexpr bool kTakesWhole = requires(Out& w, const BoardModel& model) {
    w.die(0, 0, false);
    w.station(0, false);
    w.boardModel(model);
};

template <typename Out>
void writeBoard(Out& w, const GameState& state) {
    w.Key("board");
    w.StartArray();
    for (const BoardDice::Die& die : state.boardDice.dice()) {
        if constexpr (kTakesWhole<Out>) {
            w.die(die.tag, die.value, die.coin);
        } else {
            w.StartObject();
            w.Key("tag");
            w.Int(die.tag);
            w.Key("value");
            w.Int(die.value);
            w.Key("coin");
            w.Bool(die.coin);
            w.EndObject();
        }
    }
    w.EndArray();
    // The bot weighs its moves on the board's own model, not on one built again from the list.
    if constexpr (kTakesWhole<Out>) w.boardModel(state.boardDice.model());
}

template <typename Out>
void writeTray(Out& w, const GameHallLayer* board) {
    w.Key("tray");
    const DiceShape* piece = board ? board->getPiece() : nullptr;
    if (!piece) {
        w.Null();
        return;
    }
    const eng::Node* top = piece->getTopDice();
    const eng::Node* down = piece->getDownDice();
    w.StartObject();
    w.Key("kind");
    w.Int(piece->getShapeType());
    w.Key("top");
    w.Int(top ? top->getTag() : 0);
    w.Key("down");
    w.Int(down ? down->getTag() : 0);
    w.Key("orientation");
    w.String(piece->getNowRotiType().c_str());
    w.Key("settled");
    w.Bool(piece->isSettled());
    // Where a finger takes the piece: its first die, in world design points.
    const eng::Vec2 at = top ? worldOf(top) : worldOf(piece);
    w.Key("x");
    w.Double(at.x);
    w.Key("y");
    w.Double(at.y);
    w.EndObject();
}

// Screens and popups are layers put on the board; of the hall's own scene members only the settings
// panel counts, while it is shown. The house interstitial sits on the running scene instead, and an
// icon strip may be on any screen.
template <typename Out>
void writePopups(Out& w, const GameHallLayer* board) {
    w.Key("popups");
    w.StartArray();
    if (board) {
        const eng::Node* panel = board->member("setup");
        // Most of the board's children are dice and pictures: the one cheap question first.
        NodeKindCache<eng::Layer> layers;
        for (const eng::Node* child : board->getChildren()) {
            if (!layers.as(child)) continue;
            // The calendar stays on the board, slid away while shut.
            if (auto* calendar = dynamic_cast<const DailyTaskLayer*>(child); calendar && !calendar->opened())
                continue;
            // The sign-in stays on the board hidden once today's reward is taken or on its way.
            if (dynamic_cast<const DailySign*>(child) && !child->isVisible()) continue;
            // Asked last: the search of the hall's members is the dearest question.
            const bool shownPanel = child == panel && child->isVisible();
            if (!shownPanel && board->isMember(child)) continue;
            w.String(child->getName().c_str());
        }
    }
    if (const eng::Scene* scene = eng::Director::getInstance()->getRunningScene()) {
        if (scene->getChildByName(InterInstance::kInterName)) w.String(InterInstance::kInterName);
        if (InterInstance::getInstance()->stripUnder(scene)) w.String(InterInstance::kStripName);
    }
    w.EndArray();
}

// The focused button of the top screen, by its selector.
template <typename Out>
void writeFocus(Out& w) {
    GameHallLayer* board = hall();
    const std::string focused = board ? board->keys().keyFocus().focusedSelector() : "";
    w.Key("focus");
    if (focused.empty())
        w.Null();
    else
        w.String(focused.c_str());
}

template <typename Out>
void writeHouseAds(Out& w) {
    const InterInstance& ads = *InterInstance::getInstance();
    w.Key("houseAds");
    w.StartObject();
    w.Key("ready");
    w.StartArray();
    for (const std::string& entry : ads.readyList) w.String(entry.c_str());
    w.EndArray();
    w.Key("allReady");
    w.Bool(ads.allReady);
    w.EndObject();
}

template <typename Out>
void writeStats(Out& w) {
    const GameStats stats = GameStats::load();
    w.Key("stats");
    w.StartObject();
    w.Key("played");
    w.Int(stats.played);
    w.Key("average");
    w.Int(stats.average());
    w.Key("highestDie");
    w.Int(stats.highestDie);
    w.Key("merges");
    w.Int(stats.merges);
    w.Key("magicBoxes");
    w.Int(stats.magicBoxes);
    w.Key("best");
    stats.writeBest(w);
    w.EndObject();
}

// A station's place on the screen is for automation that taps; the play needs only what it holds.
template <typename Out>
void writeStations(Out& w, const GameState& state, DumpScope scope) {
    w.Key("stations");
    w.StartArray();
    for (const Station* station : state.stations) {
        if constexpr (kTakesWhole<Out>) {
            if (scope == DumpScope::Play) {
                w.station(station->getTag(), state.boardDice.isTaken(station->getTag()));
                continue;
            }
        }
        w.StartObject();
        w.Key("tag");
        w.Int(station->getTag());
        if (scope == DumpScope::Everything) {
            const eng::Vec2 at = worldOf(station);
            w.Key("x");
            w.Double(at.x);
            w.Key("y");
            w.Double(at.y);
        }
        w.Key("occupied");
        w.Bool(state.boardDice.isTaken(station->getTag()));
        w.EndObject();
    }
    w.EndArray();
}

// The visible part of the design and every button bound to a selector, as automation finds them.
template <typename Out>
void writeView(Out& w) {
    const eng::Rect view = eng::Director::getInstance()->getVisibleRect();
    w.Key("view");
    w.StartObject();
    w.Key("x");
    w.Double(view.getMinX());
    w.Key("y");
    w.Double(view.getMinY());
    w.Key("width");
    w.Double(view.size.width);
    w.Key("height");
    w.Double(view.size.height);
    w.EndObject();
    w.Key("buttons");
    w.StartArray();
    for (const SceneButton& button : sceneButtons()) {
        w.StartObject();
        w.Key("selector");
        w.String(button.selector.c_str());
        w.Key("x");
        w.Double(button.centre.x);
        w.Key("y");
        w.Double(button.centre.y);
        w.Key("visible");
        w.Bool(button.visible);
        w.EndObject();
    }
    w.EndArray();
}

// The running task, in task play only.
template <typename Out>
void writeTask(Out& w, const GameState& state) {
    if (state.gameModel != GAME_MODEL::Task) return;
    w.Key("task");
    w.StartObject();
    w.Key("number");
    w.Int(state.taskNumber);
    w.Key("index");
    w.Int(state.taskIndex);
    w.Key("goal");
    w.Int(state.taskGoalCount);
    w.Key("values");
    w.StartArray();
    w.Int(state.taskGoalValue1);
    w.Int(state.taskGoalValue2);
    w.EndArray();
    w.Key("collected");
    w.StartArray();
    w.Int(state.taskCollected1);
    w.Int(state.taskCollected2);
    w.EndArray();
    w.EndObject();
}

// The task calendar as the player sees it when it opens: today, the shown month, the selected day
// and that day's three tasks (a locked task is covered until the one before it is won).
template <typename Out>
void writeCalendar(Out& w, const GameHallLayer* board) {
    // The covers of the second and third task; the first is never locked.
    static constexpr const char* kLocks[OneTaskData::kTasks] = {nullptr, "gray2", "gray3"};
    const DailyTaskLayer* calendar = board ? board->tasks().calendar() : nullptr;
    if (!calendar) return;
    w.Key("calendar");
    w.StartObject();
    w.Key("open");
    w.Bool(calendar->opened());
    w.Key("year");
    w.Int(calendar->calendar.year);
    w.Key("month");
    w.Int(calendar->calendar.month);
    w.Key("today");
    w.Int(calendar->getNowDay());
    w.Key("shownMonth");
    w.Int(calendar->shownMonth());
    w.Key("selectedDay");
    w.Int(calendar->selectedDay);
    w.Key("tasks");
    w.StartArray();
    if (const OneTaskData* tasks = calendar->shownTasks())
        for (int k = 0; k < OneTaskData::kTasks; ++k) {
            const auto at = static_cast<size_t>(k);
            const std::optional<std::pair<int, int>> goals = TaskCalendar::goalValues(tasks->taskType[at]);
            const eng::Node* lock = kLocks[at] ? calendar->member(kLocks[at]) : nullptr;
            w.StartObject();
            w.Key("number");
            w.Int(k + 1);
            w.Key("type");
            w.Int(tasks->taskType[at]);
            w.Key("goal");
            w.Int(tasks->propNum[at]);
            w.Key("values");
            w.StartArray();
            w.Int(goals ? goals->first : 0);
            w.Int(goals ? goals->second : 0);
            w.EndArray();
            w.Key("won");
            w.Bool(tasks->isPass[at]);
            w.Key("locked");
            w.Bool(lock && lock->isVisible());
            w.EndObject();
        }
    w.EndArray();
    w.EndObject();
}

// The whole dump, written to a text writer or straight into the bot's view.
template <typename Out>
void writeState(Out& w, DumpScope scope) {
    const GameState& state = *GameState::getInstance();
    const GameHallLayer* board = hall();
    w.StartObject();
    w.Key("time");
    w.Int(state.gameTime);
    w.Key("score");
    w.Int(state.score);
    w.Key("bestScore");
    w.Int(readSetting(SettingsKeys::BestScore));
    w.Key("coins");
    w.Int(state.coinNum);
    w.Key("items");
    w.StartArray();
    for (int count : state.itemCounts) w.Int(count);
    w.EndArray();
    w.Key("duckPercent");
    w.Double(state.duckPercent);
    w.Key("duck");
    w.Bool(board && board->getChildByName("DuckAlive"));
    w.Key("gameModel");
    w.Int(static_cast<int>(state.gameModel));
    w.Key("inputLocked");
    w.Bool(GameState::inputLocked());
    w.Key("inputHolds");
    w.StartArray();
    for (const std::string& owner : InputHolds::getInstance()->owners()) w.String(owner.c_str());
    w.EndArray();
    w.Key("tutorialStep");
    w.Int(state.tutorialStep);
    writeBoard(w, state);
    writeTray(w, board);
    writePopups(w, board);
    if (scope == DumpScope::Everything) writeFocus(w);
    writeStations(w, state, scope);
    writeTask(w, state);
    writeCalendar(w, board);
    if (scope == DumpScope::Everything) {
        writeHouseAds(w);
        writeStats(w);
        writeView(w);
    }
    w.EndObject();
}

std::string dump(const Args& a, ScriptContext&) {
    const std::string text = dumpGameState();
    if (a[0] == "-") {
        std::cout << text << std::endl;
        return "";
    }
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(a[0], error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (error || !(out << text << '\n') || !out.flush()) return "cannot write " + a[0];
    return "";
}

}  // namespace

std::string dumpGameState(DumpScope scope) {
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.SetIndent(' ', 4);
    writeState(w, scope);
    return std::string(buffer.GetString(), buffer.GetSize());
}

void dumpGameState(BotViewReader& into, DumpScope scope) {
    writeState(into, scope);
}

void addPlayCommands(CommandTable& table) {
    ScriptCommand placeCommand;
    placeCommand.usage = "place TAG [S]";
    placeCommand.args = {ScriptCommand::Arg::Word, ScriptCommand::Arg::Seconds};
    placeCommand.required = 1;
    placeCommand.lifecycle = ScriptCommand::Lifecycle::NeedsForeground;
    placeCommand.check = [](const Args& a, const eng::RunConfig&) {
        int tag = 0;
        if (parseStationTag(a[0], tag)) return std::string();
        return "'" + a[0] + "' is not a station tag (10 x row + column, rows and columns 0..4)";
    };
    placeCommand.run = place;
    table.add("place", std::move(placeCommand));

    ScriptCommand rotateCommand;
    rotateCommand.usage = "rotate";
    rotateCommand.lifecycle = ScriptCommand::Lifecycle::NeedsForeground;
    rotateCommand.run = rotate;
    table.add("rotate", std::move(rotateCommand));

    ScriptCommand dumpCommand;
    dumpCommand.usage = "dump FILE.json|-";
    dumpCommand.args = {ScriptCommand::Arg::Word};
    dumpCommand.required = 1;
    dumpCommand.run = dump;
    table.add("dump", std::move(dumpCommand));
}

}  // namespace dj
