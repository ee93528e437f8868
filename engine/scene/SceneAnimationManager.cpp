/*
 * Plays keyframed timelines by turning each track's keyframes into a sequence of actions on its
 * node. addSequence and addTrack fill a table in which a track stands for one node and property
 * and holds a key list per timeline. Playing looks up the timeline's index, stops what ran, sets
 * the starting values, then starts an action per moving track and a timer on the root that ends in
 * complete(). Started actions are held in started_, so stopAnimations removes just those and
 * leaves the nodes' other actions alone.
 */
#include "engine/scene/SceneAnimationManager.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/Log.h"

namespace eng {
namespace {

// The largest size_t, which no index into timelines_ can reach.
constexpr size_t kNone = static_cast<size_t>(-1);

// Clamped before the cast, because a uint8_t wraps: 300 would become 44 instead of 255. Fractions
// round, so 127.5 gives 128.
uint8_t toOpacity(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
}

// The variant alternative returned for a property must be one that applyValue reads for it, since
// std::get throws on a mismatch. A node that is no Sprite yields a null frame.
SceneKeyValue currentValue(const Node& node, SceneTrackProperty property) {
    switch (property) {
        case SceneTrackProperty::Position:
            return node.getPosition();
        case SceneTrackProperty::Scale:
            return Vec2(node.getScaleX(), node.getScaleY());
        case SceneTrackProperty::Rotation:
            return node.getRotation();
        case SceneTrackProperty::Opacity:
            return static_cast<float>(node.getOpacity());
        case SceneTrackProperty::Visible:
            return node.isVisible();
        case SceneTrackProperty::SpriteFrame: {
            auto* sprite = dynamic_cast<const Sprite*>(&node);
            return RefPtr<SpriteFrame>(sprite ? sprite->getSpriteFrame() : nullptr);
        }
    }
    return {};
}

void applyValue(Node& node, SceneTrackProperty property, const SceneKeyValue& value) {
    switch (property) {
        case SceneTrackProperty::Position:
            node.setPosition(std::get<Vec2>(value));
            break;
        case SceneTrackProperty::Scale:
            node.setScale(std::get<Vec2>(value).x, std::get<Vec2>(value).y);
            break;
        case SceneTrackProperty::Rotation:
            node.setRotation(std::get<float>(value));
            break;
        case SceneTrackProperty::Opacity:
            node.setOpacity(toOpacity(std::get<float>(value)));
            break;
        case SceneTrackProperty::Visible:
            node.setVisible(std::get<bool>(value));
            break;
        case SceneTrackProperty::SpriteFrame:
            if (auto* sprite = dynamic_cast<Sprite*>(&node)) {
                // Keyframes may name a frame, while a base value taken by currentValue holds the
                // frame itself, so both forms arrive here.
                if (auto* name = std::get_if<std::string>(&value))
                    sprite->setSpriteFrame(*name);
                else
                    sprite->setSpriteFrame(std::get<RefPtr<SpriteFrame>>(value).get());
            }
            break;
    }
}

// `rate` matters only to In, Out and InOut; the other curves ignore it.
ActionInterval* eased(ActionInterval* tween, SceneEase ease, float rate) {
    switch (ease) {
        case SceneEase::Linear:
            return tween;
        case SceneEase::In:
            return EaseIn::create(tween, rate);
        case SceneEase::Out:
            return EaseOut::create(tween, rate);
        case SceneEase::InOut:
            return EaseInOut::create(tween, rate);
        case SceneEase::SineIn:
            return EaseSineIn::create(tween);
        case SceneEase::SineOut:
            return EaseSineOut::create(tween);
        case SceneEase::SineInOut:
            return EaseSineInOut::create(tween);
        case SceneEase::ExponentialIn:
            return EaseExponentialIn::create(tween);
        case SceneEase::ExponentialOut:
            return EaseExponentialOut::create(tween);
        case SceneEase::ExponentialInOut:
            return EaseExponentialInOut::create(tween);
        case SceneEase::BackIn:
            return EaseBackIn::create(tween);
        case SceneEase::BackOut:
            return EaseBackOut::create(tween);
        case SceneEase::ElasticOut:
            return EaseElasticOut::create(tween);
        case SceneEase::BounceOut:
            return EaseBounceOut::create(tween);
    }
    return tween;
}

// The way from keyframe `from` to keyframe `to` on `node`: a tween for the properties that move,
// a wait then a switch for the ones that jump.
FiniteTimeAction* segment(Node* node, SceneTrackProperty property, const SceneKeyframe& from,
                          const SceneKeyframe& to) {
    // Needs keys in time order: keys at 0.5 and 2.0 give 1.5 seconds, while swapped ones would
    // give a negative duration.
    float d = to.time - from.time;
    ActionInterval* tween = nullptr;
    switch (property) {
        case SceneTrackProperty::Position:
            tween = MoveTo::create(d, std::get<Vec2>(to.value));
            break;
        case SceneTrackProperty::Scale:
            tween = ScaleTo::create(d, std::get<Vec2>(to.value).x, std::get<Vec2>(to.value).y);
            break;
        case SceneTrackProperty::Rotation:
            tween = RotateTo::create(d, std::get<float>(to.value));
            break;
        case SceneTrackProperty::Opacity:
            tween = FadeTo::create(d, toOpacity(std::get<float>(to.value)));
            break;
        case SceneTrackProperty::Visible:
        case SceneTrackProperty::SpriteFrame: {
            // The callback runs as an action of `node`, so the node is alive when it does.
            SceneKeyValue value = to.value;
            // The wait comes first, so the old value holds for the whole interval and the ease of
            // `from` plays no part. The lambda owns a copy of the value and does not depend on the
            // track's key list.
            return Sequence::create(DelayTime::create(d), CallFunc::create([node, property, value] {
                                        applyValue(*node, property, value);
                                    }));
        }
    }
    // The curve comes from the keyframe being left, so the ease of a track's last keyframe is
    // never used.
    return eased(tween, from.ease, from.easeRate);
}

}  // namespace

SceneAnimationManager* SceneAnimationManager::create() {
    return createAutoreleased<SceneAnimationManager>();
}

// The root's user object: owns the manager and tells it when the root goes, so a manager that
// someone else still holds never reaches a destroyed root.
class SceneAnimationManager::RootLink : public Ref {
  public:
    explicit RootLink(SceneAnimationManager* manager) : manager(manager) {}
    // A destructor's body runs before its members are destroyed, so the manager is still held
    // during this call.
    ~RootLink() override { manager->forgetRoot(); }
    RefPtr<SceneAnimationManager> manager;
};

SceneAnimationManager* SceneAnimationManager::of(const Node* root) {
    // A user object of some other type fails the cast and counts as no manager.
    auto* link = root ? dynamic_cast<RootLink*>(root->getUserObject()) : nullptr;
    return link ? link->manager.get() : nullptr;
}

void SceneAnimationManager::attachTo(Node* root) {
    root_ = root;
    auto* link = new RootLink(this);
    root->setUserObject(link);
    link->release();  // the root holds the only reference
}

void SceneAnimationManager::forgetRoot() {
    stopAnimations();
    // Tracks of the root hold only a raw pointer, which would dangle from here on; the others keep
    // their nodes through `keep`. This must run while root_ still has its value, as the comparison
    // uses it.
    tracks_.erase(
        std::remove_if(tracks_.begin(), tracks_.end(), [this](const Track& t) { return t.node == root_; }),
        tracks_.end());
    // A null root_ is what makes later play requests stop at the warning.
    root_ = nullptr;
}

std::vector<std::string> SceneAnimationManager::getSequenceNames() const {
    std::vector<std::string> names;
    for (const Timeline& t : timelines_) names.push_back(t.name);
    return names;
}

const SceneAnimationManager::Timeline* SceneAnimationManager::findTimeline(const std::string& name) const {
    size_t i = timelineIndex(name);
    return i == kNone ? nullptr : &timelines_[i];
}

size_t SceneAnimationManager::timelineIndex(const std::string& name) const {
    for (size_t i = 0; i < timelines_.size(); ++i)
        if (timelines_[i].name == name) return i;
    return kNone;
}

float SceneAnimationManager::getSequenceDuration(const std::string& name) const {
    const Timeline* t = findTimeline(name);
    return t ? t->length : -1;
}

bool SceneAnimationManager::addSequence(const std::string& name, float length) {
    if (hasSequence(name)) return false;
    timelines_.push_back({name, length});
    // Every track has as many key lists as there are timelines, so a timeline's index is valid in
    // each track. Timelines are only appended, which keeps the index captured by a running timer
    // correct.
    for (Track& track : tracks_) track.keys.resize(timelines_.size());
    return true;
}

// A null node, an unknown timeline or an empty list is ignored without a log line. Adding the same
// node, property and timeline again replaces the earlier keys.
void SceneAnimationManager::addTrack(Node* node, const std::string& sequence, SceneTrackProperty property,
                                     std::vector<SceneKeyframe> keyframes) {
    size_t index = timelineIndex(sequence);
    if (!node || index == kNone || keyframes.empty()) return;
    Track* track = nullptr;
    for (Track& t : tracks_)
        if (t.node == node && t.property == property) track = &t;
    if (!track) {
        // The root owns this manager; holding it would keep both alive for ever.
        RefPtr<Node> keep = node == root_ ? nullptr : node;
        // The base value is read once, when the node and property first get a track; tracks added
        // for further timelines reuse it. Reading it after a timeline has moved the node would
        // record the moved value.
        tracks_.push_back({keep, node, property, currentValue(*node, property), {}, {}});
        track = &tracks_.back();
        track->keys.resize(timelines_.size());
    }
    track->keys[index] = std::move(keyframes);
}

void SceneAnimationManager::stopAnimations() {
    // A root may go during teardown, after the Director.
    if (Director* director = Director::peekInstance())
        for (auto& action : started_) director->getActionManager().removeAction(action.get());
    // The references are dropped even when there is no Director to remove the actions from.
    started_.clear();
    for (Track& track : tracks_) track.running.reset();
    running_.clear();
}

void SceneAnimationManager::runAnimationsForSequenceNamed(const std::string& name) {
    size_t index = timelineIndex(name);
    if (index == kNone || !root_) {
        LOG_WARN("scene animation: no timeline \"%s\", or its scene is gone", name.c_str());
        return;
    }
    // Comes after the lookup, so an unknown name leaves the current timeline playing.
    stopAnimations();
    running_ = name;
    auto start = [this](Node* node, FiniteTimeAction* action) {
        started_.emplace_back(action);
        node->runAction(action);
    };
    for (Track& track : tracks_) {
        const std::vector<SceneKeyframe>& keys = track.keys[index];
        if (keys.empty()) {
            applyValue(*track.node, track.property, track.base);
            continue;
        }
        // Applied even when the first key is later than 0, so its value already shows during the
        // initial wait.
        applyValue(*track.node, track.property, keys.front().value);
        // With a single key nothing moves, and `running` stays null from stopAnimations.
        if (keys.size() < 2) continue;
        std::vector<FiniteTimeAction*> parts;
        // Sequences start at time 0: keys at 0.5, 1.5 and 2.0 become a wait of 0.5 and segments of
        // 1.0 and 0.5, ending at 2.0 like the last key.
        if (keys.front().time > 0) parts.push_back(DelayTime::create(keys.front().time));
        for (size_t i = 1; i < keys.size(); ++i)
            parts.push_back(segment(track.node, track.property, keys[i - 1], keys[i]));
        track.running = Sequence::create(parts);
        start(track.node, static_cast<FiniteTimeAction*>(track.running.get()));
    }
    // Runs on the root, which owns this manager: the manager is alive whenever it fires.
    start(root_, Sequence::create(DelayTime::create(timelines_[index].length),
                                  CallFunc::create([this, index] { complete(index); })));
}

void SceneAnimationManager::complete(size_t timeline) {
    const Timeline& t = timelines_[timeline];
    // Tracks ending with the timeline are put at their end now, whatever order the actions of
    // this frame ran in, so the callback sees the final state.
    for (Track& track : tracks_) {
        const std::vector<SceneKeyframe>& keys = track.keys[timeline];
        // A track whose last key lies past the length is left running: with length 2 and a last
        // key at 3, it goes on for another second unless stopAnimations ends it.
        if (keys.empty() || keys.back().time > t.length) continue;
        // Its last step may still be due in this frame; stopped first, it cannot add to the end value.
        if (track.running) Director::getInstance()->getActionManager().removeAction(track.running.get());
        applyValue(*track.node, track.property, keys.back().value);
    }
    // State is settled before the callback runs, so a callback that starts another timeline does
    // not have its running name cleared afterwards.
    running_.clear();
    lastCompleted_ = t.name;
    // Called through a copy, because the callback may set a new one, which would otherwise destroy
    // the function while it executes.
    auto callback = completed_;
    if (callback) callback(t.name);
}

}  // namespace eng
