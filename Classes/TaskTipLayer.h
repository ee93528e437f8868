#pragma once
#include <string>

#include "Classes/InputHolds.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneBinding.h"
#include "engine/scene/SceneMembers.h"

// The banner at the start of a task (scene file "TaskTip", type "TaskTipLayer"): the goal dice and
// their count drop in over a dimmed screen, wait a second and leave; input is held meanwhile, and
// the banner removes itself when it has left.
class TaskTipLayer : public eng::Layer,
                     public eng::SceneMemberAssigner,
                     public eng::SceneSelectorResolver,
                     public eng::SceneLoadedListener {
  public:
    static constexpr float kSeconds = 2.2f;  // from loading until the banner has left

    bool init() override;
    bool assignMember(eng::Ref* target, const std::string& name, eng::Node* node) override;
    eng::Control::Handler resolveSelector(eng::Ref* target, const std::string& name) override;
    void onNodeLoaded(eng::Node* node) override;
    eng::Node* member(const std::string& name) const;

  private:
    // One goal's picture and count.
    void showGoal(const char* picture, const char* count, int value) const;

    InputHolds::Hold hold_;  // while the banner is up
    eng::SceneMembers members_{
        {"Color", "NodeMid", "Lb0", "Sp0", "NodeLeft", "Lb1", "Sp1", "NodeRight", "Lb2", "Sp2", "tipParent"}};
};
