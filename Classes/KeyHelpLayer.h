#pragma once
#include <string>

#include "Classes/InputHolds.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneBinding.h"

// The card of keyboard keys (scene file "KeyHelpLayer"), opened over the hall by F1 or '?'. It
// holds the input while it is up; a click anywhere, or Esc, closes it.
class KeyHelpLayer : public eng::Layer, public eng::SceneSelectorResolver, public eng::SceneLoadedListener {
  public:
    // The card loaded from its scene file, or null (logged) when it cannot be.
    static KeyHelpLayer* open();
    bool init() override;
    eng::Control::Handler resolveSelector(eng::Ref* target, const std::string& name) override;
    void onNodeLoaded(eng::Node* node) override;
    void close();

  private:
    InputHolds::Hold hold_;
};
