#pragma once
#include <string>

#include "engine/core/Scene.h"
#include "engine/scene/SceneBinding.h"

// The magic-box help, shown the first time a magic box appears (scene file "MagicBoxHelp", type
// "MagicHelpLayer"). The duck waits while it is up: "showDuck" goes out when it is closed, and
// 4.4 s after it was loaded in any case.
class MagicHelpLayer : public eng::Layer,
                       public eng::SceneMemberAssigner,
                       public eng::SceneSelectorResolver,
                       public eng::SceneLoadedListener {
  public:
    static constexpr float kShowDuckDelay = 4.4f;

    bool init() override;
    bool assignMember(eng::Ref* target, const std::string& name, eng::Node* node) override;
    eng::Control::Handler resolveSelector(eng::Ref* target, const std::string& name) override;
    void onNodeLoaded(eng::Node* node) override;

    // "xbtn": closes the help.
    void closeBtnCall(eng::Ref* sender, eng::Control::EventType event);

  private:
    eng::RefPtr<eng::Node> xtop, xDown;
};
