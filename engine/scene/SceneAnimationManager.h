#pragma once
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/nodes/SpriteFrame.h"

namespace eng {

class Action;
class Node;

// What a track of a timeline animates on its node.
enum class SceneTrackProperty { Position, Scale, Rotation, Opacity, Visible, SpriteFrame };

// Position and scale take a Vec2, rotation and opacity a float, visible a bool, the sprite frame
// its name in the SpriteFrameCache (or, for a sprite's own picture in the file, the frame itself).
using SceneKeyValue = std::variant<Vec2, float, bool, std::string, RefPtr<SpriteFrame>>;

// Easing of the motion from one keyframe to the next.
enum class SceneEase {
    Linear,
    In,
    Out,
    InOut,
    SineIn,
    SineOut,
    SineInOut,
    ExponentialIn,
    ExponentialOut,
    ExponentialInOut,
    BackIn,
    BackOut,
    ElasticOut,
    BounceOut,
};

struct SceneKeyframe {
    float time = 0;  // seconds from the start of the timeline
    SceneKeyValue value;
    SceneEase ease = SceneEase::Linear;  // shapes the way to the next keyframe
    float easeRate = 2;                  // for In, Out and InOut
};

// The timelines of one loaded scene file, reached from the file's root. Playing a timeline puts
// every keyed property at its first keyframe at once, then runs, per track, a sequence of tweens
// (actions) through its keyframes; properties that other timelines animate but this one does not
// return to their value in the file. After the timeline's length every track is put at its last
// keyframe, the timeline becomes the last completed one and the completion callback runs. Playing
// a timeline stops the one that was running. The root owns its manager; a manager kept beyond its
// root's life plays nothing more (the other animated nodes are kept alive by the manager).
class SceneAnimationManager : public Ref {
  public:
    static SceneAnimationManager* create();
    bool init() { return true; }
    // The manager a loaded root carries, or null.
    static SceneAnimationManager* of(const Node* root);

    Node* getRootNode() const { return root_; }
    bool hasSequence(const std::string& name) const { return findTimeline(name) != nullptr; }
    std::vector<std::string> getSequenceNames() const;
    // The length of a timeline in seconds, or -1 when there is none of that name.
    float getSequenceDuration(const std::string& name) const;
    const std::string& getAutoPlaySequenceName() const { return autoplay_; }

    // An unknown name logs and changes nothing.
    void runAnimationsForSequenceNamed(const std::string& name);
    // Stops the running timeline where it is, without completing it.
    void stopAnimations();
    const std::string& getRunningSequenceName() const { return running_; }
    const std::string& getLastCompletedSequenceName() const { return lastCompleted_; }
    // Called with the timeline's name each time one completes.
    void setAnimationCompletedCallback(std::function<void(const std::string&)> callback) {
        completed_ = std::move(callback);
    }

    // Building, by the scene reader. Attaching makes `root` own this manager (through its user
    // object); attach before adding the root's own tracks.
    void attachTo(Node* root);
    // False when a timeline of that name exists already.
    bool addSequence(const std::string& name, float length);
    void setAutoPlaySequenceName(const std::string& name) { autoplay_ = name; }
    // Keyframes in time order, at least one. The node's present value of the property is what it
    // returns to in timelines that do not key it.
    void addTrack(Node* node, const std::string& sequence, SceneTrackProperty property,
                  std::vector<SceneKeyframe> keyframes);

  private:
    class RootLink;
    // The root is being destroyed.
    void forgetRoot();

    struct Timeline {
        std::string name;
        float length;
    };
    struct Track {
        RefPtr<Node> keep;  // null for the root, which owns this manager
        Node* node;
        SceneTrackProperty property;
        SceneKeyValue base;
        // One keyframe list per timeline that keys it; empty where a timeline does not.
        std::vector<std::vector<SceneKeyframe>> keys;
        RefPtr<Action> running;  // this track's part of the running timeline, if any
    };
    const Timeline* findTimeline(const std::string& name) const;
    size_t timelineIndex(const std::string& name) const;
    void complete(size_t timeline);

    Node* root_ = nullptr;
    std::vector<Timeline> timelines_;
    std::vector<Track> tracks_;
    std::vector<RefPtr<Action>> started_;  // the actions of the running timeline
    std::string autoplay_, running_, lastCompleted_;
    std::function<void(const std::string&)> completed_;
};

}  // namespace eng
