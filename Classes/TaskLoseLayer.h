#pragma once
#include <string>

#include "engine/core/Scene.h"
#include "engine/scene/SceneBinding.h"
#include "engine/scene/SceneMembers.h"

// The screen of a lost task (scene file "TaskLose", type "TaskLose"): "Restart" plays the task again
// ("taskRefresh"), "Back" returns to the normal game ("taskClose") through the screen dissolve. It
// plays its jingle when loaded and leaves with the first press.
class TaskLoseLayer : public eng::Layer,
                      public eng::SceneMemberAssigner,
                      public eng::SceneSelectorResolver,
                      public eng::SceneLoadedListener {
  public:
    static constexpr float kDissolveAfterBack = 0.2f;

    bool init() override;
    bool assignMember(eng::Ref* target, const std::string& name, eng::Node* node) override;
    eng::Control::Handler resolveSelector(eng::Ref* target, const std::string& name) override;
    void onNodeLoaded(eng::Node* node) override;

  private:
    // The press feedback; on the first press that ends inside, the blur goes, `event` is sent and
    // the screen leaves.
    void pressed(eng::Control::EventType touch, const char* glow, const char* button, const char* event);

    bool done = false;
    eng::SceneMembers members_{{"rstTop", "rstDown", "bkTop", "bkDown"}};
};
