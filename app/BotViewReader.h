#pragma once
#include <rapidjson/rapidjson.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "app/BotView.h"

namespace dj {

// Reads a dump into a view value by value, as its writer hands them over: the dump's own code writes
// straight into it in the bot's process, and a document of a dump's text is handed over the same
// way, so there is one reader for both and no document is built for a look. It takes rapidjson's
// handler calls and the text writer's (a C string's key or text, an end without a count). Members
// the view does not use, and values of another type than the view's, are passed over.
class BotViewReader {
  public:
    // Fills `view` afresh once the dump's object starts.
    explicit BotViewReader(BotView& view) : view_(view) {}
    // A whole object was read: the view holds a dump.
    bool complete() const { return complete_; }

    bool Null();
    bool Bool(bool b);
    bool Int(int i);
    bool Uint(unsigned u);
    bool Int64(int64_t i) { return number(static_cast<double>(i)); }
    bool Uint64(uint64_t u) { return number(static_cast<double>(u)); }
    bool Double(double d) { return number(d); }
    bool String(const char* text, rapidjson::SizeType length, bool copy = false);
    bool String(const char* text) {
        return String(text, static_cast<rapidjson::SizeType>(std::strlen(text)));
    }
    // Nearly always the key is the member the dump writes next, which is checked here, inline: the
    // dump's own keys are known when it is compiled.
    bool Key(const char* name, rapidjson::SizeType length, bool = false) {
        if (deeper_ > 0 || depth_ == 0) return true;
        Frame& top = frames_[static_cast<size_t>(depth_ - 1)];
        if (top.nextMember < top.memberCount) {
            const Member& next = top.members[top.nextMember];
            if (next.name.size() == length && std::memcmp(next.name.data(), name, length) == 0) {
                top.field = next.field;
                ++top.nextMember;
                return true;
            }
        }
        return findKey(top, std::string_view(name, length));
    }
    bool Key(const char* name) { return Key(name, static_cast<rapidjson::SizeType>(std::strlen(name))); }
    // A die of the board, or a station, handed whole (the dump's code does so in the bot's process).
    bool die(int tag, int value, bool coin);
    bool station(int tag, bool occupied);
    // The board's own model, handed after its dice (a text's dice make it as they are read).
    bool boardModel(const BoardModel& model) {
        view_.boardModel = model;
        return true;
    }
    bool StartObject();
    bool EndObject(rapidjson::SizeType = 0) { return close(); }
    bool StartArray();
    bool EndArray(rapidjson::SizeType = 0) { return close(); }

    // The reader's own parts, named here for its tables.
    // Where a value goes: a member of one of the view's parts, or an element of one of its lists.
    enum class Field : uint8_t {
        None,  // passed over
        // the dump's own members
        Time,
        Score,
        BestScore,
        Coins,
        Items,
        DuckPercent,
        Duck,
        GameModel,
        InputLocked,
        Holds,
        TutorialStep,
        Board,
        Tray,
        Popups,
        Stations,
        Task,
        Calendar,
        // the elements of its lists
        ItemCount,
        Hold,
        Die,
        Popup,
        Station,
        TaskValue,
        TaskCollected,
        CalendarTask,
        // the members of its parts
        DieTag,
        DieValue,
        DieCoin,
        TrayKind,
        TrayTop,
        TrayDown,
        TrayOrientation,
        TraySettled,
        StationTag,
        StationOccupied,
        TaskNumber,
        TaskIndex,
        TaskGoal,
        TaskValues,
        TaskCollectedList,
        CalendarOpen,
        CalendarYear,
        CalendarMonth,
        CalendarToday,
        CalendarShownMonth,
        CalendarSelectedDay,
        CalendarTasks,
        CalendarTaskNumber,
        CalendarTaskGoal,
        CalendarTaskWon,
        CalendarTaskLocked,
    };
    struct Member {
        std::string_view name;
        Field field;
    };
    // An open object or array. In an object `field` is the last key's; in an array its elements'.
    struct Frame {
        const Member* members = nullptr;  // an object's; null for an array or a part passed over
        uint8_t memberCount = 0, nextMember = 0;
        Field field{};
        int elements = 0;
    };

  private:
    // Any key of the open object, wherever it comes.
    bool findKey(Frame& top, std::string_view key);
    // The field the value now arriving goes to (counted as an element when it is one). Asked for
    // every value of every look, so inline.
    Field arriving() {
        if (deeper_ > 0 || depth_ == 0) return Field::None;
        Frame& top = frames_[static_cast<size_t>(depth_ - 1)];
        if (top.members) return top.field;
        ++top.elements;
        // Every element of the item bar counts, as 0 when it is not a count.
        if (top.field == Field::ItemCount) view_.items.push_back(0);
        return top.field;
    }
    bool number(double d);
    bool open(Frame frame) {
        if (deeper_ > 0 || depth_ == static_cast<int>(frames_.size()))
            ++deeper_;
        else
            frames_[static_cast<size_t>(depth_++)] = frame;
        return true;
    }
    bool close();
    int* intAt(Field field);
    double* numberAt(Field field);
    bool* boolAt(Field field);

    BotView& view_;
    std::array<Frame, 8> frames_{};
    int depth_ = 0;
    int deeper_ = 0;  // levels below the deepest frame, all passed over
    bool complete_ = false;
};

}  // namespace dj
