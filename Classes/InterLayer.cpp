/*
 * Connects a house interstitial to its scene file. Loading hands over the "urlget" node and asks
 * for button handlers by name; once the layer is loaded, sound stops, the dimmer is stretched over
 * the frame and the icon strip is added. Both buttons pass their work to BtnEffect as a callback,
 * and the download one ends in the store link read from the stored label.
 */
#include "Classes/InterLayer.h"

#include "Classes/FrameBackdrop.h"
#include "Classes/HostBridge.h"
#include "Classes/InterInstance.h"
#include "Classes/SpecialEfficiency.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/platform/Log.h"
#include "engine/platform/audio/AudioEngine.h"

namespace {
// Where the end screen keeps its strip, so the two lie one over the other instead of stacking.
const eng::Vec2 kStripOffset{0, -400};
}  // namespace

bool InterLayer::init() {
    return eng::Layer::init();
}

// True only for the one name taken here; the node's type is not checked until download() casts it
// to a label.
bool InterLayer::assignMember(eng::Ref*, const std::string& name, eng::Node* node) {
    if (name != "urlget") return false;
    urlget = node;
    return true;
}

eng::Control::Handler InterLayer::resolveSelector(eng::Ref*, const std::string& name) {
    if (name == "onCloseClick") return [this](eng::Ref* s, eng::Control::EventType e) { onCloseClick(s, e); };
    if (name == "onDownloadClick")
        return [this](eng::Ref* s, eng::Control::EventType e) { onDownloadClick(s, e); };
    // An empty handler tells the caller that the name is not one of this layer's.
    return {};
}

void InterLayer::onNodeLoaded(eng::Node*) {
    eng::AudioEngine::stopAll();
    // Over the hall and its bands on the running scene: the dimmer darkens the whole frame.
    if (eng::Node* dimmer = getChildByName(FrameBackdrop::kDimmerName)) {
        const eng::Rect frame = eng::Director::getInstance()->getFrameRect();
        dimmer->setContentSize(frame.size);
        dimmer->setPosition(frame.getMidX(), frame.getMidY());
    }
    // A layer of 640 x 1136 gets its strip at (320, 168): the centre (320, 568) moved down by 400.
    const eng::Size& size = getContentSize();
    InterInstance::getInstance()->addIconList(this,
                                              eng::Vec2(size.width / 2, size.height / 2) + kStripOffset);
}

void InterLayer::onCloseClick(eng::Ref* sender, eng::Control::EventType event) {
    // The callback holds this reference, so the layer outlives its removal from the scene until
    // the callback is released.
    eng::RefPtr<InterLayer> self(this);
    SpecialEfficiency::instance()->BtnEffect(event, nullptr, dynamic_cast<eng::Node*>(sender),
                                             [self] { self->removeFromParent(); });
}

void InterLayer::onDownloadClick(eng::Ref* sender, eng::Control::EventType event) {
    eng::RefPtr<InterLayer> self(this);
    SpecialEfficiency::instance()->BtnEffect(event, nullptr, dynamic_cast<eng::Node*>(sender),
                                             [self] { self->download(); });
}

void InterLayer::download() {
    InterInstance* ads = InterInstance::getInstance();
    // Reported before the label is looked at, so a click counts even when no link can be opened.
    ads->upToServer("click");
    auto* label = dynamic_cast<eng::Label*>(urlget.get());
    if (!label) {
        LOG_WARN("house interstitial: no store link (\"urlget\") in its scene file");
        return;
    }
    openUrl(ads->storeLink(label->getString()));
}
