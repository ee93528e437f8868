#pragma once
#include <string>

#include "engine/core/Scene.h"
#include "engine/scene/SceneBinding.h"

// A house interstitial (the root class of "QvInterstitialAd_<name>", type "InterLayer"): silences
// the game, shows the ready icons along its bottom, closes ("onCloseClick") or sends the player to
// the promoted app's store page ("onDownloadClick", the link in "urlget").
class InterLayer : public eng::Layer,
                   public eng::SceneMemberAssigner,
                   public eng::SceneSelectorResolver,
                   public eng::SceneLoadedListener {
  public:
    bool init() override;
    bool assignMember(eng::Ref* target, const std::string& name, eng::Node* node) override;
    eng::Control::Handler resolveSelector(eng::Ref* target, const std::string& name) override;
    void onNodeLoaded(eng::Node* node) override;

  private:
    void onCloseClick(eng::Ref* sender, eng::Control::EventType event);
    void onDownloadClick(eng::Ref* sender, eng::Control::EventType event);
    void download();

    eng::RefPtr<eng::Node> urlget;  // a label holding the store link
};
