#pragma once
#include <string>

#include "engine/core/Scene.h"
#include "engine/scene/SceneBinding.h"

// The screen of a won task (scene file "TaskWin", type "TaskWin"): it plays its jingle when loaded;
// the hall plays its "in" and takes it away.
class TaskWin : public eng::Layer, public eng::SceneSelectorResolver, public eng::SceneLoadedListener {
  public:
    bool init() override;
    eng::Control::Handler resolveSelector(eng::Ref* target, const std::string& name) override;
    void onNodeLoaded(eng::Node* node) override;
};
