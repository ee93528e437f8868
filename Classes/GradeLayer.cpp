/*
 * Runs the rating prompt: once its scene has loaded it reports the showing and starts the blinking
 * lights, then waits for one of two buttons. A button's events go through BtnEffect, whose
 * callback either just closes the layer or records the choice and opens the store. Both ways share
 * the closing flag, so only the first to finish acts.
 */
#include "Classes/GradeLayer.h"

#include "Classes/HostBridge.h"
#include "Classes/SettingsKeys.h"
#include "Classes/SpecialEfficiency.h"
#include "Classes/UserBehaviorReport.h"
#include "engine/actions/Actions.h"

namespace {
// Must stay longer than the fade: each tick decides by opacity, and a light still fading in would
// be below 255 and be sent to full again.
constexpr float kBlinkSeconds = 0.6f;
constexpr float kFadeSeconds = 0.3f;
}  // namespace

bool GradeLayer::init() {
    return eng::Layer::init();
}

bool GradeLayer::assignMember(eng::Ref*, const std::string& name, eng::Node* node) {
    if (name == "Light1")
        light1 = node;
    else if (name == "Light2")
        light2 = node;
    else
        return false;
    return true;
}

eng::Control::Handler GradeLayer::resolveSelector(eng::Ref*, const std::string& name) {
    if (name == "closeitemchoose")
        return [this](eng::Ref* s, eng::Control::EventType e) { closeChoose(s, e); };
    if (name == "jumpToGG") return [this](eng::Ref* s, eng::Control::EventType e) { jumpoToGG(s, e); };
    return {};
}

void GradeLayer::onNodeLoaded(eng::Node*) {
    UserBehaviorReport::getInstance()->FirebaseLogS("grade_show");
    lightAction();
}

void GradeLayer::lightAction() {
    // The timer gets its own references, copied now, so both groups must be assigned before this
    // runs.
    eng::RefPtr<eng::Node> groups[] = {light1, light2};
    schedule(
        [groups](float) {
            for (const eng::RefPtr<eng::Node>& group : groups) {
                if (!group) continue;
                for (eng::Node* light : group->getChildren())
                    light->runAction(eng::FadeTo::create(kFadeSeconds, light->getOpacity() == 255 ? 0 : 255));
            }
        },
        kBlinkSeconds, "key");
}

void GradeLayer::closeChoose(eng::Ref* sender, eng::Control::EventType event) {
    if (closing) return;
    // The callback's reference keeps the layer alive; close() tests closing again because the
    // other button may have finished in between.
    eng::RefPtr<GradeLayer> self(this);
    SpecialEfficiency::instance()->BtnEffect(event, nullptr, dynamic_cast<eng::Node*>(sender),
                                             [self] { self->close(); });
}

void GradeLayer::jumpoToGG(eng::Ref* sender, eng::Control::EventType event) {
    if (closing) return;
    eng::RefPtr<GradeLayer> self(this);
    SpecialEfficiency::instance()->BtnEffect(event, nullptr, dynamic_cast<eng::Node*>(sender),
                                             [self] { self->rate(); });
}

void GradeLayer::close() {
    if (closing) return;
    closing = true;
    removeFromParent();
}

void GradeLayer::rate() {
    if (closing) return;
    closing = true;
    // Stored before the store opens, so the choice is kept even if the player does not come back.
    writeSetting(SettingsKeys::IsGradeScoreShow, true);
    UserBehaviorReport::getInstance()->FirebaseLogS("grade_click");
    eng::RefPtr<GradeLayer> keep(this);
    removeFromParent();
    jumpGp(kStoreLink);
}
