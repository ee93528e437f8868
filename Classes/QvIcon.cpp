/*
 * Turns a tap on an icon into opening or closing the layer that InterInstance shows in the running
 * scene. A touch is taken only where the icon can be seen, and counts as a tap if it hardly moved
 * sideways. The tap then looks for the layer by name: if it is absent the icon's entry is shown,
 * otherwise the layer fades out and is removed, provided iconTapsEnabled is set.
 */
#include "Classes/QvIcon.h"

#include <cmath>
#include <cstdlib>

#include "Classes/InterInstance.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/ui/ScrollView.h"

namespace {

// Inside the node's own rectangle, and inside every scroll view's window on the way up: a part of a
// strip scrolled out of sight takes no taps.
bool shownAt(const eng::Node* node, const eng::Vec2& world) {
    const eng::Size& size = node->getContentSize();
    if (!eng::Rect(0, 0, size.width, size.height).containsPoint(node->convertToNodeSpace(world)))
        return false;
    // Starts at the parent because the node's own rectangle is tested above and its own visibility
    // below; one hidden ancestor is enough to refuse the touch.
    for (const eng::Node* up = node->getParent(); up; up = up->getParent()) {
        if (!up->isVisible()) return false;
        if (dynamic_cast<const eng::ScrollView*>(up)) {
            const eng::Size& view = up->getContentSize();
            if (!eng::Rect(0, 0, view.width, view.height).containsPoint(up->convertToNodeSpace(world)))
                return false;
        }
    }
    return node->isVisible();
}

}  // namespace

bool QvIcon::init() {
    return eng::Layer::init();
}

bool QvIcon::assignMember(eng::Ref*, const std::string& name, eng::Node* node) {
    if (name == "btnSp")
        btnSp = node;
    else if (name == "tag")
        tag = node;
    else
        return false;
    return true;
}

void QvIcon::onNodeLoaded(eng::Node*) {
    auto* listener = eng::EventListenerTouchOneByOne::create();
    // Unswallowed touches still reach other listeners, so a strip can be dragged by a touch that
    // starts on an icon.
    listener->setSwallowTouches(false);
    // The listener lives with this node, so `this` stays valid in it.
    listener->onTouchBegan = [this](eng::Touch* t, eng::Event*) { return onTouchBegan(t); };
    listener->onTouchEnded = [this](eng::Touch* t, eng::Event*) { onTouchEnded(t); };
    eng::Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, this);
}

bool QvIcon::onTouchBegan(eng::Touch* touch) {
    return btnSp && shownAt(btnSp.get(), touch->getLocation());
}

void QvIcon::onTouchEnded(eng::Touch* touch) {
    // Only the x distance between start and end counts; vertical movement does not cancel a tap.
    if (std::fabs(touch->getLocation().x - touch->getStartLocation().x) < kTapSlop) onTap();
}

void QvIcon::onTap() {
    InterInstance* ads = InterInstance::getInstance();
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return;
    eng::Node* open = scene->getChildByName(InterInstance::kInterName);
    if (!open) {
        const eng::Node* entry = tag ? tag->getParent() : nullptr;
        if (!entry) return;
        // The entry's node name carries its index: "12" gives 12, and a name that does not start
        // with a number gives 0.
        const int index = std::atoi(entry->getName().c_str());
        ads->placementId = "QvOverBanner";
        ads->doshowInter(index);
        ads->iconTapsEnabled = false;
        // Runs on the scene and captures only the index, so the second call does not depend on
        // this icon still existing.
        scene->runAction(eng::Sequence::create(
            eng::DelayTime::create(kReopenDelay),
            eng::CallFunc::create([index] { InterInstance::getInstance()->doshowInter(index); })));
        return;
    }
    if (!ads->iconTapsEnabled) return;
    // Removing the layer stops its actions, so the flag goes back first, in the same frame.
    open->runAction(eng::Sequence::create(eng::FadeOut::create(kCloseFadeSeconds), eng::CallFunc::create([] {
                                              InterInstance::getInstance()->iconTapsEnabled = true;
                                          }),
                                          eng::RemoveSelf::create()));
}
