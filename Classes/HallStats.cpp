#include "Classes/HallStats.h"

#include "Classes/GameHallLayer.h"
#include "Classes/StatsLayer.h"

namespace {
constexpr int kStatsZ = 20000;  // over the settings panel it may be opened from
}  // namespace

void HallStats::show() {
    if (hall_.getChildByName(StatsLayer::kName)) return;
    if (StatsLayer* panel = StatsLayer::open()) hall_.addChild(panel, kStatsZ, StatsLayer::kName);
}
