/*
 * Fills a view by sending the parsed document through BotViewReader, and answers a player's small
 * questions from the filled view.
 */
#include "app/BotView.h"

#include <algorithm>

#include "app/BotViewReader.h"
#include "engine/platform/Json.h"

namespace dj {
std::optional<BotView> BotView::parse(const std::string& json) {
    rapidjson::Document doc;
    std::string error;
    if (!eng::parseJson(json, doc, error)) return std::nullopt;
    BotView view;
    BotViewReader reader(view);
    doc.Accept(reader);
    // Sound JSON whose root is not an object, such as a bare list, ends here, as the reader never
    // completes on it.
    if (!reader.complete()) return std::nullopt;
    return view;
}

void BotView::clear() {
    BotView empty;
    const auto keepRoom = [](auto& from, auto& into) {
        // clear() keeps a vector's capacity, and the swap carries that buffer into `empty`, which
        // the move below hands back.
        from.clear();
        into.swap(from);
    };
    keepRoom(items, empty.items);
    keepRoom(holds, empty.holds);
    keepRoom(board, empty.board);
    keepRoom(popups, empty.popups);
    keepRoom(stations, empty.stations);
    *this = std::move(empty);
}

int BotView::Task::wanted(int mergedValue) const {
    if (mergedValue <= 1) return 0;
    // With values {4, 0}, goal 10 and collected {7, 0}, a merged 5 matches 4 + 1 and gives 10 - 7
    // = 3.
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] != 0 && mergedValue == values[i] + 1) return std::max(0, goal - collected[i]);
    return 0;
}

int BotView::Calendar::firstPlayable() const {
    for (const CalendarTask& t : tasks)
        if (!t.won && !t.locked) return t.number;
    return 0;
}

bool BotView::isFree(int tag) const {
    return std::any_of(stations.begin(), stations.end(),
                       [tag](const Station& s) { return s.tag == tag && !s.occupied; });
}

bool BotView::hasPopup(const std::string& name) const {
    return std::find(popups.begin(), popups.end(), name) != popups.end();
}

}  // namespace dj
