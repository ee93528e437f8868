/*
 * Loads the key card from its scene file and ties an input hold to its life: taken when the node
 * has loaded, given back in close.
 */
#include "Classes/KeyHelpLayer.h"

#include "Classes/LoadlytInstance.h"
#include "engine/platform/Log.h"

KeyHelpLayer* KeyHelpLayer::open() {
    auto* card = dynamic_cast<KeyHelpLayer*>(LoadlytInstance::getInstance()->load("KeyHelpLayer", nullptr));
    if (!card) LOG_WARN("keys: the key card \"KeyHelpLayer\" could not be loaded");
    return card;
}

bool KeyHelpLayer::init() {
    return eng::Layer::init();
}

eng::Control::Handler KeyHelpLayer::resolveSelector(eng::Ref*, const std::string& name) {
    if (name != "closeKeyHelp") return {};
    return [this](eng::Ref*, eng::Control::EventType) { close(); };
}

void KeyHelpLayer::onNodeLoaded(eng::Node*) {
    hold_ = InputHolds::getInstance()->take("key card");
}

void KeyHelpLayer::close() {
    // Released before the removal, which may drop the last reference to this card.
    hold_.release();
    removeFromParent();
}
