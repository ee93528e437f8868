#pragma once
#include <string>

#include "engine/core/Scene.h"
#include "engine/events/EventListener.h"
#include "engine/scene/SceneBinding.h"

// The duck icon beside the duck meter (scene file "DuckBarLayer", type "DuckBarLayer"). Every 60 s,
// when tapped ("playPig") and when a sign-in boost reaches the meter ("duckMove"), it hops; 20 s after
// a hop a shine sweeps over it.
class DuckBarLayer : public eng::Layer,
                     public eng::SceneMemberAssigner,
                     public eng::SceneSelectorResolver,
                     public eng::SceneLoadedListener {
  public:
    static constexpr float kLightEvery = 60;
    static constexpr float kShineAfter = 20;
    static constexpr float kShineSeconds = 1;

    ~DuckBarLayer() override;
    bool init() override;
    bool assignMember(eng::Ref* target, const std::string& name, eng::Node* node) override;
    eng::Control::Handler resolveSelector(eng::Ref* target, const std::string& name) override;
    // The hop every 60 s, and the only listener of "duckMove".
    void onNodeLoaded(eng::Node* node) override;

    // "playPig": a hop and a quack.
    void playPig(eng::Ref* sender, eng::Control::EventType event);
    // The hop (timeline "move"), and 20 s later the shine.
    void duckLight();

  private:
    // The shine band crosses the duck's outline once, over the base's place.
    void shine();

    eng::RefPtr<eng::Node> duck, duckdi;
    eng::RefPtr<eng::EventListenerCustom> moveListener_;
};
