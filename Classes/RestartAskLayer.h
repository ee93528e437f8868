#pragma once
#include <functional>
#include <string>

#include "Classes/InputHolds.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneBinding.h"

// The question before the settings panel's restart throws the game away (scene file "RestartAsk",
// type "RestartAskLayer"): "Start a new game? This game ends." with YES ("restartYes") and NO
// ("restartNo"). It lies over the panel and takes every touch while it is up.
class RestartAskLayer : public eng::Layer,
                        public eng::SceneSelectorResolver,
                        public eng::SceneLoadedListener {
  public:
    // The question on the hall over the panel, or null (logged) when it cannot be loaded; YES
    // runs `onYes` once the question is gone, NO only closes it.
    static RestartAskLayer* open(std::function<void()> onYes);
    bool init() override;
    eng::Control::Handler resolveSelector(eng::Ref* target, const std::string& name) override;
    void onNodeLoaded(eng::Node* node) override;

  private:
    void answer(bool yes);

    std::function<void()> onYes_;
    InputHolds::Hold hold_;
};
