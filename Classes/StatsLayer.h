#pragma once
#include <string>
#include <vector>

#include "Classes/GameStats.h"
#include "Classes/InputHolds.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneBinding.h"

// The statistics panel (scene file "StatsLayer"), opened over the hall from the settings panel or
// by the S key: games played, best score, the average of the recent games, the highest die, merges
// and magic boxes, and the ten best scores with their dates. It holds the input while it is up;
// its close button ("close") or Esc closes it.
class StatsLayer : public eng::Layer, public eng::SceneSelectorResolver, public eng::SceneLoadedListener {
  public:
    static constexpr const char* kName = "statsLayer";

    // The panel loaded from its scene file and filled from the stored statistics, or null (logged).
    static StatsLayer* open();
    bool init() override;
    eng::Control::Handler resolveSelector(eng::Ref* target, const std::string& name) override;
    void onNodeLoaded(eng::Node* node) override;
    void close();

    // The list of best scores, one row a score, best first: named "best1", "best2", … with the
    // rank, the score and the day it was made, laid out downwards from the parent's origin.
    static void fillBestList(eng::Node* parent, const std::vector<GameStats::Best>& best);
    // Tapping a best score's row dispatches "openReplay" with "<score> <UTC seconds>".
    static void watchOnTap(eng::Node* row, const GameStats::Best& best);

  private:
    void fill(const GameStats& stats);

    InputHolds::Hold hold_;
    bool closed_ = false;
};
