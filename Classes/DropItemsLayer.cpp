/*
 * Runs a three-way reward picker from loading to removal. The scene file's nodes arrive through
 * assignMember and its button handlers through resolveSelector; onNodeLoaded then records the
 * resting places and raises the third icon. Clicks and keys both end in chooseItem, which puts the
 * other icons back at rest before it raises the new one, so no two stay up together. Confirming
 * and closing both leave through removeItemsBar. The delayed steps are named timers, and a new
 * choice cancels "play1" and "playRocket" before they can act on the old one.
 */
#include "Classes/DropItemsLayer.h"

#include <algorithm>

#include "Classes/AudioCtrl.h"
#include "Classes/GameHallShared.h"
#include "Classes/GameState.h"
#include "Classes/SpecialEfficiency.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"

namespace {

using Event = eng::Control::EventType;

// The rockets on the column breaker's icon (kind 1, up and down) and on the row breaker's (kind 2,
// left and right): the icon, the rockets' names in it, their animations and resting pictures.
struct Rockets {
    // Counts from 1, so icons_ is read at icon - 1; a kind likewise finds its row at kind - 1.
    int icon;
    const char* names[2];
    // Passed to rocketRepeat as they stand. Entry i of names, directions and rest belongs to the
    // same rocket, so the three must keep one order.
    int directions[2];
    const char* rest[2];
};
const Rockets kRockets[2] = {
    {1, {"rocketUp", "rocketDown"}, {1, 2}, {"d_shang1_1.png", "d_xia1_1.png"}},
    {3, {"rocketLeft", "rocketRight"}, {3, 4}, {"d_zuo1_1.png", "d_you1_1.png"}},
};

constexpr int kMagicBoxChoice = 2;
constexpr const char* kMagicBoxPicture = "dice7_1.png";
constexpr float kBobHeight = 10, kBobSeconds = 0.5f;
constexpr uint8_t kPulseLow = 200;
constexpr float kPulseSeconds = 1;

// The rockets' kind for an icon (1..3), 0 for the magic box.
int rocketKindOf(int icon) {
    // Icon 3 fails on kind 1, whose icon is 1, and matches kind 2; icon 2 matches neither and
    // falls through to 0.
    for (int kind = 1; kind <= 2; ++kind)
        if (kRockets[kind - 1].icon == icon) return kind;
    return 0;
}

// Gives null for an icon that was not assigned as well as for a missing rocket, so callers need
// one test only. The kind must be 1 or 2, as it indexes the table.
eng::Node* rocketOf(const eng::RefPtr<eng::Node>& icon, int kind, int i) {
    return icon ? icon->getChildByName(kRockets[kind - 1].names[i]) : nullptr;
}

}  // namespace

bool DropItemsLayer::init() {
    return eng::Layer::init();
}

bool DropItemsLayer::assignMember(eng::Ref*, const std::string& name, eng::Node* node) {
    // Names count from 1 and the arrays from 0: "2icon" lands in icons_[1] and "diban3" in
    // bases_[2].
    for (int i = 0; i < kChoices; ++i) {
        const std::string n = std::to_string(i + 1);
        if (name == n + "icon") {
            icons_[i] = node;
            return true;
        }
        if (name == "diban" + n) {
            bases_[i] = node;
            return true;
        }
        if (name == "p" + n) {
            // A node of another type leaves the slot null and the name is reported as not
            // assigned; the code that starts and stops particles tests for that.
            particles_[i] = dynamic_cast<eng::ParticleSystem*>(node);
            return particles_[i].get() != nullptr;
        }
    }
    eng::RefPtr<eng::Node>* const slots[] = {&groups_[0], &groups_[1], &xtop, &xdown, &ytop, &ydown};
    const char* const names[] = {"group1", "group2", "xtop", "xdown", "ytop", "ydown"};
    for (size_t i = 0; i < std::size(names); ++i)
        if (name == names[i]) {
            *slots[i] = node;
            return true;
        }
    return false;
}

eng::Control::Handler DropItemsLayer::resolveSelector(eng::Ref*, const std::string& name) {
    using Handle = void (DropItemsLayer::*)(eng::Ref*, eng::Control::EventType);
    const struct {
        const char* name;
        Handle handle;
    } kSelectors[] = {
        {"xuan1", &DropItemsLayer::chooseItem1},           {"xuan2", &DropItemsLayer::chooseItem2},
        {"xuan3", &DropItemsLayer::chooseItem3},           {"itemchoose", &DropItemsLayer::confirmChoose},
        {"closeitemchoose", &DropItemsLayer::closeChoose},
    };
    for (const auto& selector : kSelectors)
        if (name == selector.name) {
            const Handle handle = selector.handle;
            // The handler keeps a plain pointer to the layer and takes no reference, so it may be
            // called only while the layer lives.
            return [this, handle](eng::Ref* s, eng::Control::EventType e) { (this->*handle)(s, e); };
        }
    return {};
}

void DropItemsLayer::onNodeLoaded(eng::Node*) {
    hold_ = InputHolds::getInstance()->take("item picker");
    // Must come before raiseIcon: the rise moves the icon, and restIcon later returns it to the
    // place taken here.
    getDefaultPos();
    for (const eng::RefPtr<eng::Node>& icon : icons_)
        if (icon) icon->stopAllActions();
    if (eng::Node* base = bases_[2].get()) {
        base->stopAllActions();
        // The third base is lit steadily from the start; its pulse begins only when "play1" fires.
        base->setOpacity(255);
    }
    choice = 3;
    for (int i = 0; i < kChoices; ++i)
        if (particles_[i]) i == choice - 1 ? particles_[i]->resetSystem() : particles_[i]->stopSystem();
    raiseIcon(choice);
    scheduleOnce([this](float) { pulseBase(3); }, kFirstPulse, "play1");
    // The callback uses both groups untested, so it is scheduled only when both were assigned.
    // Each tick flips both, so they take turns only if exactly one is visible at the start.
    if (groups_[0] && groups_[1])
        schedule(
            [this](float) {
                for (const eng::RefPtr<eng::Node>& group : groups_) group->setVisible(!group->isVisible());
            },
            kBlinkEvery, eng::Scheduler::kRepeatForever, kBlinkStart, "play");
}

void DropItemsLayer::chooseItem1(eng::Ref*, eng::Control::EventType event) {
    if (event == eng::Control::EventType::TouchDown) chooseItem(1);
}

void DropItemsLayer::chooseItem2(eng::Ref*, eng::Control::EventType event) {
    if (event == eng::Control::EventType::TouchDown) chooseItem(2);
}

void DropItemsLayer::chooseItem3(eng::Ref*, eng::Control::EventType event) {
    if (event == eng::Control::EventType::TouchDown) chooseItem(3);
}

void DropItemsLayer::chooseItem(int n) {
    // The rise is relative, so a second one on the same icon would start from its raised place and
    // carry it higher still.
    if (choice == n) return;
    AudioCtrl::playEffect("stage.mp3");
    stopRocketAnim(1);
    stopRocketAnim(2);
    // Follows both stops, so no running action can carry a rocket off its place again. It also
    // drops "playRocket", which would otherwise start the show of the icon just left.
    initRocketChiPos();
    // The first base's pulse, if still to come, would light a base no longer chosen.
    unschedule("play1");
    for (int i = 1; i <= kChoices; ++i) {
        // Icon n needs no reset: it is not the current choice, so it has been at rest since
        // loading or since an earlier change.
        if (i == n) continue;
        if (eng::Node* base = bases_[i - 1].get()) {
            base->stopAllActions();
            base->setOpacity(0);
        }
        restIcon(i);
    }
    pulseBase(n);
    raiseIcon(n);
    choice = n;
    for (int i = 0; i < kChoices; ++i)
        if (particles_[i]) i == n - 1 ? particles_[i]->resetSystem() : particles_[i]->stopSystem();
}

void DropItemsLayer::raiseIcon(int n) {
    eng::Node* icon = icons_[n - 1].get();
    if (!icon) return;
    icon->stopAllActions();
    // From rest the icon ends 60 higher at 1.1 times its size. Both actions are relative, which is
    // why restIcon has to restore place and scale exactly.
    icon->runAction(eng::Spawn::create(eng::MoveBy::create(kRiseSeconds, {0, kRise}),
                                       eng::ScaleBy::create(kRiseSeconds, kRiseScale)));
    // The show waits for the 0.3 s of the rise. One timer name serves all three icons, so a
    // pending start can be cancelled without knowing whose it is.
    scheduleOnce(
        [this, n](float) {
            if (const int kind = rocketKindOf(n)) {
                playRocketAnim(kind);
                return;
            }
            eng::Node* box = icons_[n - 1].get();
            // The bob runs beside the action from magicBoxRepeat. It goes down first, so the box
            // swings between 60 and 50 above its resting place.
            box->runAction(eng::RepeatForever::create(SpecialEfficiency::instance()->magicBoxRepeat()));
            box->runAction(eng::RepeatForever::create(
                eng::Sequence::create(eng::MoveBy::create(kBobSeconds, {0, -kBobHeight}),
                                      eng::MoveBy::create(kBobSeconds, {0, kBobHeight}))));
        },
        kRiseSeconds, "playRocket");
}

void DropItemsLayer::restIcon(int n) {
    eng::Node* icon = icons_[n - 1].get();
    if (!icon) return;
    // Actions stop first, as a rise or bob still running would go on moving the icon after it was
    // put back.
    icon->stopAllActions();
    icon->setScale(1);
    icon->setPosition(iconPlaces_[n - 1]);
    if (const int kind = rocketKindOf(n)) stopRocketAnim(kind);
    // Stopping an action does not undo what it has shown, so the resting picture is set by hand.
    // An icon that is not a Sprite keeps what it has.
    if (n == kMagicBoxChoice)
        if (auto* box = dynamic_cast<eng::Sprite*>(icon)) box->setTexture(kMagicBoxPicture);
}

void DropItemsLayer::pulseBase(int n) {
    eng::Node* base = bases_[n - 1].get();
    if (!base) return;
    base->stopAllActions();
    // An unchosen base was left at opacity 0, so it is lit fully before the loop, which fades from
    // 255 to 200 and back every 2 s.
    base->setOpacity(255);
    base->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::FadeTo::create(kPulseSeconds, kPulseLow), eng::FadeTo::create(kPulseSeconds, 255))));
}

// Adds an endless action to each rocket without ending one already there, so stopRocketAnim has to
// come between two calls for the same kind; chooseItem sees to that.
void DropItemsLayer::playRocketAnim(int kind) {
    const eng::RefPtr<eng::Node>& icon = icons_[kRockets[kind - 1].icon - 1];
    for (int i = 0; i < 2; ++i)
        if (eng::Node* rocket = rocketOf(icon, kind, i))
            rocket->runAction(eng::RepeatForever::create(
                SpecialEfficiency::instance()->rocketRepeat(kRockets[kind - 1].directions[i])));
}

void DropItemsLayer::stopRocketAnim(int kind) {
    const eng::RefPtr<eng::Node>& icon = icons_[kRockets[kind - 1].icon - 1];
    for (int i = 0; i < 2; ++i)
        if (eng::Node* rocket = rocketOf(icon, kind, i)) {
            rocket->stopAllActions();
            if (auto* sprite = dynamic_cast<eng::Sprite*>(rocket))
                sprite->setTexture(kRockets[kind - 1].rest[i]);
        }
}

void DropItemsLayer::initRocketChiPos() {
    unschedule("playRocket");
    for (int kind = 1; kind <= 2; ++kind)
        for (int i = 0; i < 2; ++i)
            if (eng::Node* rocket = rocketOf(icons_[kRockets[kind - 1].icon - 1], kind, i))
                rocket->setPosition(rocketPlaces_[kind - 1][i]);
}

void DropItemsLayer::getDefaultPos() {
    for (int i = 0; i < kChoices; ++i)
        if (icons_[i]) iconPlaces_[i] = icons_[i]->getPosition();
    // Rockets are children of their icon, so these places are relative to it and stay right while
    // the icon is raised.
    for (int kind = 1; kind <= 2; ++kind)
        for (int i = 0; i < 2; ++i)
            if (eng::Node* rocket = rocketOf(icons_[kRockets[kind - 1].icon - 1], kind, i))
                rocketPlaces_[kind - 1][i] = rocket->getPosition();
}

bool DropItemsLayer::pressKey(const std::string& key) {
    if (key == "1" || key == "2" || key == "3")
        chooseItem(key[0] - '0');
    else if (key == "Left" || key == "Right")
        chooseItem(std::clamp(choice + (key == "Left" ? -1 : 1), 1, kChoices));
    else
        return false;
    return true;
}

void DropItemsLayer::confirmChoose(eng::Ref*, eng::Control::EventType event) {
    // Copied into the callback and the timer, this reference keeps the layer alive for as long as
    // either is held.
    eng::RefPtr<DropItemsLayer> self(this);
    SpecialEfficiency::instance()->BtnEffect(event, ytop.get(), ydown.get(), [self] {
        // One picker gives one reward, however often the button is pressed.
        if (self->confirmed_) return;
        // Set before the timer starts, so a second press during the 0.05 s returns above. From
        // here on goingAway is true as well.
        self->confirmed_ = true;
        SpecialEfficiency::instance()->removeBlurer();
        self->scheduleOnce(
            [self](float) {
                eng::Director::getInstance()->getEventDispatcher().dispatchCustomEvent(
                    "randomChoice" + std::to_string(self->choice));
                // A listener of the event may already have started the exit, and the "out"
                // timeline must not start twice.
                if (!self->closing) self->removeItemsBar();
            },
            kSendDelay, "send");
    });
}

void DropItemsLayer::closeChoose(eng::Ref*, eng::Control::EventType event) {
    eng::RefPtr<DropItemsLayer> self(this);
    SpecialEfficiency::instance()->BtnEffect(event, xtop.get(), xdown.get(), [self] {
        if (!self->closing) self->removeItemsBar();
    });
}

void DropItemsLayer::removeItemsBar() {
    SpecialEfficiency::instance()->removeBlurer();
    unschedule("play");
    gamehall::playTimeline(this, "out");
    closing = true;
    // The board times the exit. Without one the layer is removed at once, with no wait for the
    // timeline.
    eng::Node* board = GameState::getInstance()->boardNode.get();
    if (!board) {
        hold_.release();
        removeFromParent();
        return;
    }
    eng::RefPtr<DropItemsLayer> self(this);
    // The input hold lasts through the same 0.5 s, so the board below gets no input while the
    // picker is still leaving.
    board->runAction(eng::Sequence::create(eng::DelayTime::create(kOutSeconds), eng::CallFunc::create([self] {
                                               self->hold_.release();
                                               self->removeFromParent();
                                           })));
}
