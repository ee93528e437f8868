#include "Classes/GameHallLayer.h"

#include "Classes/StatsLayer.h"

// ---------------------------------------------------------------- statistics

namespace {
constexpr int kStatsZ = 20000;  // over the settings panel it may be opened from
}  // namespace

void GameHallLayer::showStats() {
    if (getChildByName(StatsLayer::kName)) return;
    if (StatsLayer* panel = StatsLayer::open()) addChild(panel, kStatsZ, StatsLayer::kName);
}
