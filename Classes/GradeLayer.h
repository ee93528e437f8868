#pragma once
#include <string>

#include "engine/core/Scene.h"
#include "engine/scene/SceneBinding.h"

// The rating prompt after a high new best: rate the app in the store ("jumpToGG", never offered
// again afterwards) or close it ("closeitemchoose", it may come back after a later new best).
// Made from the "GradeLayer" scene file (type "wuxing").
class GradeLayer : public eng::Layer,
                   public eng::SceneMemberAssigner,
                   public eng::SceneSelectorResolver,
                   public eng::SceneLoadedListener {
  public:
    // The phone store's page of the app; the host opens it (the desktop host maps it to its own link).
    static constexpr const char* kStoreLink = "market://details?id=org.dicejar.desktop";

    bool init() override;
    bool assignMember(eng::Ref* target, const std::string& name, eng::Node* node) override;
    eng::Control::Handler resolveSelector(eng::Ref* target, const std::string& name) override;
    void onNodeLoaded(eng::Node* node) override;

    // Every 0.6 s each light under "Light1" and "Light2" fades out when fully lit, else back in.
    void lightAction();
    void closeChoose(eng::Ref* sender, eng::Control::EventType event);
    void jumpoToGG(eng::Ref* sender, eng::Control::EventType event);

  private:
    void close();
    void rate();

    bool closing = false;  // one of the buttons was released: the other does nothing more
    eng::RefPtr<eng::Node> light1, light2;
};
