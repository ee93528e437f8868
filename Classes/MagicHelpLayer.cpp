/*
 * Binds the help's two nodes and its button, and sends the "showDuck" event from two independent
 * places. Loading starts a one-shot timer on the hall, while the button plays its effect and then
 * removes the layer and sends the event at once. Closing does not cancel the timer, so listeners
 * can get the event twice.
 */
#include "Classes/MagicHelpLayer.h"

#include "Classes/GameState.h"
#include "Classes/SpecialEfficiency.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"

namespace {
void showDuck() {
    eng::Director::getInstance()->getEventDispatcher().dispatchCustomEvent("showDuck");
}
}  // namespace

bool MagicHelpLayer::init() {
    return eng::Layer::init();
}

bool MagicHelpLayer::assignMember(eng::Ref*, const std::string& name, eng::Node* node) {
    if (name == "xtop")
        xtop = node;
    else if (name == "xDown")
        xDown = node;
    else
        return false;
    return true;
}

eng::Control::Handler MagicHelpLayer::resolveSelector(eng::Ref*, const std::string& name) {
    if (name == "xbtn") return [this](eng::Ref* s, eng::Control::EventType e) { closeBtnCall(s, e); };
    return {};
}

void MagicHelpLayer::onNodeLoaded(eng::Node*) {
    // On the board, not on the help: it must come even when the help was closed long before.
    eng::Node* board = GameState::getInstance()->boardNode.get();
    if (!board) {
        LOG_WARN("magic-box help: no hall, so no delayed \"showDuck\"");
        return;
    }
    board->scheduleOnce([](float) { showDuck(); }, kShowDuckDelay, "magicHelpDuck");
}

void MagicHelpLayer::closeBtnCall(eng::Ref*, eng::Control::EventType event) {
    // The callback holds its own reference to the layer, so removeFromParent cannot destroy it
    // while the callback is still running.
    eng::RefPtr<MagicHelpLayer> self(this);
    SpecialEfficiency::instance()->BtnEffect(event, xtop.get(), xDown.get(), [self] {
        self->removeFromParent();
        showDuck();
    });
}
