/*
 * Shows the stored game statistics on a panel that comes from a scene file and handles its
 * closing. Once the scene is loaded, onNodeLoaded takes an input hold and passes the loaded
 * statistics to fill, which adds labels under the panel's "numbers" and "bestList" nodes. Each
 * best-score row also gets a touch listener that sends out a replay request as a custom event.
 * close() gives the hold back and takes the layer away, once.
 */
#include "Classes/StatsLayer.h"

#include <cmath>
#include <utility>

#include "Classes/LoadlytInstance.h"
#include "Classes/SpecialEfficiency.h"
#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Label.h"
#include "engine/platform/Log.h"

namespace {
constexpr const char* kFont = "fonts/label.fnt";
const eng::Color3B kInk{60, 64, 96}, kValueInk{40, 90, 170}, kDimInk{140, 130, 120};
constexpr float kNumberRow = 46;  // between the counters' rows
constexpr float kBestRow = 29;    // between the best scores' rows
constexpr float kBestScale = 0.8f;
constexpr float kTextLeft = -240, kTextRight = 240;
constexpr float kBestScoreRight = 10;

// The anchor decides which way the text grows from `at`: {0, 0.5f} starts there, {1, 0.5f} ends
// there, which keeps numbers of different lengths flush right. When no label can be made, nothing
// is added and null comes back.
eng::Label* text(eng::Node* parent, const std::string& s, const eng::Vec2& at, const eng::Vec2& anchor,
                 const eng::Color3B& colour, float scale = 1) {
    eng::Label* label = eng::Label::createWithBMFont(kFont, s);
    if (!label) return nullptr;
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    label->setColor(colour);
    label->setScale(scale);
    parent->addChild(label);
    return label;
}
}  // namespace

StatsLayer* StatsLayer::open() {
    // The cast also gives null when the loaded root is of another type, so both failures end in
    // the same warning.
    auto* panel = dynamic_cast<StatsLayer*>(LoadlytInstance::getInstance()->load("StatsLayer", nullptr));
    if (!panel) LOG_WARN("statistics: the panel \"StatsLayer\" could not be loaded");
    return panel;
}

bool StatsLayer::init() {
    return eng::Layer::init();
}

eng::Control::Handler StatsLayer::resolveSelector(eng::Ref*, const std::string& name) {
    if (name != "close") return {};
    return [this](eng::Ref* sender, eng::Control::EventType event) {
        // The callback shares ownership of the panel, because close() takes it off its parent
        // while the callback is still running.
        eng::RefPtr<StatsLayer> self(this);
        SpecialEfficiency::instance()->BtnEffect(event, nullptr, dynamic_cast<eng::Node*>(sender),
                                                 [self] { self->close(); });
    };
}

void StatsLayer::onNodeLoaded(eng::Node*) {
    setName(kName);
    hold_ = InputHolds::getInstance()->take("statistics");
    fill(GameStats::load());
}

void StatsLayer::close() {
    // A repeated call returns here, so the hold is released and the layer removed a single time.
    if (closed_) return;
    closed_ = true;
    hold_.release();
    removeFromParent();
}

void StatsLayer::fill(const GameStats& stats) {
    eng::Node* panel = getChildByName("panel");
    eng::Node* numbers = panel ? panel->getChildByName("numbers") : nullptr;
    if (numbers) {
        // The best score is the front of the list, which relies on the list being sorted best
        // first. An empty list shows 0, and a highest die of 0 shows "-".
        const std::pair<const char*, std::string> rows[] = {
            {"GAMES PLAYED", std::to_string(stats.played)},
            {"BEST SCORE", std::to_string(stats.best.empty() ? 0 : stats.best.front().score)},
            {"AVERAGE OF THE LAST 20", std::to_string(stats.average())},
            {"HIGHEST DIE", stats.highestDie == 0 ? "-" : std::to_string(stats.highestDie)},
            {"MERGES", std::to_string(stats.merges)},
            {"MAGIC BOXES", std::to_string(stats.magicBoxes)},
        };
        // Rows run downwards from the node's origin: 0, -46, -92 and so on to -230 for the sixth.
        float y = 0;
        for (const auto& [name, value] : rows) {
            text(numbers, name, {kTextLeft, y}, {0, 0.5f}, kInk);
            text(numbers, value, {kTextRight, y}, {1, 0.5f}, kValueInk);
            y -= kNumberRow;
        }
    }
    if (eng::Node* list = panel ? panel->getChildByName("bestList") : nullptr) fillBestList(list, stats.best);
}

void StatsLayer::watchOnTap(eng::Node* row, const GameStats::Best& best) {
    // A tap on the row, begun and ended on it, asks for that game's replay; whoever can show one
    // listens to "openReplay" (the score and the end's UTC seconds).
    auto onRow = [row](eng::Touch* touch) {
        // In the row's own space its text is centred on y = 0, so the band reaches 14.5 up and
        // down and meets the next row's band halfway.
        const eng::Vec2 at = row->convertToNodeSpace(touch->getLocation());
        return at.x >= kTextLeft && at.x <= kTextRight && std::abs(at.y) <= kBestRow / 2;
    };
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [onRow](eng::Touch* touch, eng::Event*) { return onRow(touch); };
    // The position is tested again, so a finger that slides off the row before lifting asks for
    // nothing. `best` is captured by value and doesn't depend on the caller's list. A score of
    // 1200 ended at 1700000000 sends "1200 1700000000".
    listener->onTouchEnded = [onRow, best](eng::Touch* touch, eng::Event*) {
        if (onRow(touch))
            eng::Director::getInstance()->getEventDispatcher().dispatchCustomEvent(
                "openReplay", std::to_string(best.score) + " " + std::to_string(best.date));
    };
    eng::Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, row);
}

void StatsLayer::fillBestList(eng::Node* parent, const std::vector<GameStats::Best>& best) {
    if (best.empty()) {
        text(parent, "NO GAMES YET", {0, 0}, {0.5f, 0.5f}, kDimInk, kBestScale);
        return;
    }
    float y = 0;
    for (size_t i = 0; i < best.size(); ++i) {
        // Each score has its own node, so its labels and its touch band share one origin and move
        // together.
        eng::Node* row = eng::Node::create();
        row->setName("best" + std::to_string(i + 1));
        row->setPosition(0, y);
        parent->addChild(row);
        text(row, std::to_string(i + 1) + ".", {kTextLeft, 0}, {0, 0.5f}, kDimInk, kBestScale);
        text(row, std::to_string(best[i].score), {kBestScoreRight, 0}, {1, 0.5f}, kValueInk, kBestScale);
        text(row, GameStats::dayOf(best[i].date), {kTextRight, 0}, {1, 0.5f}, kInk, kBestScale);
        watchOnTap(row, best[i]);
        y -= kBestRow;
    }
}
