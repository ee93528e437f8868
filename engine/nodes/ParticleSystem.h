#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/platform/Plist.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace eng {

// Everything a particle file describes. Angles are in degrees (0 along +x, counter-clockwise),
// sizes and distances in points, times in seconds, colours 0..1; each "Var" is the most a value
// may be moved either way at random when a particle is born.
struct ParticleConfig {
    enum class Mode { Gravity, Radius };
    static constexpr float kDurationInfinity = -1;
    static constexpr float kSizeOfStart = -1;    // finish size: keep the start size
    static constexpr float kRadiusOfStart = -1;  // min radius: keep the start radius

    Mode mode = Mode::Gravity;
    int totalParticles = 0;
    float duration = kDurationInfinity;
    float emissionRate = 0;  // particles per second
    float life = 0, lifeVar = 0;
    float angle = 0, angleVar = 0;
    Vec2 sourcePositionVar;  // gravity mode
    Color4F startColor, startColorVar{0, 0, 0, 0}, endColor, endColorVar{0, 0, 0, 0};
    float startSize = 0, startSizeVar = 0, endSize = kSizeOfStart, endSizeVar = 0;
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;  // rotation, clockwise
    // Gravity mode
    Vec2 gravity;
    float speed = 0, speedVar = 0;
    float radialAccel = 0, radialAccelVar = 0;
    float tangentialAccel = 0, tangentialAccelVar = 0;
    // Radius mode: particles circle the emitter from the max radius towards the min radius.
    float startRadius = 0, startRadiusVar = 0, endRadius = kRadiusOfStart, endRadiusVar = 0;
    float rotatePerSecond = 0, rotatePerSecondVar = 0;

    BlendFunc blend = BlendFunc::alphaPremultiplied();
    RefPtr<Texture2D> texture;

    // Reads the particle-designer keys of a plist dict. `folder` is where the file lies (its
    // texture is looked for there first, then through the search paths). nullopt, with one log
    // line naming `what`, when the dict is unusable.
    static std::optional<ParticleConfig> fromDictionary(const PlistValue& dict, const std::string& folder,
                                                        const std::string& what);
    // Loads a particle file through the search paths, once per file.
    static std::shared_ptr<const ParticleConfig> load(const std::string& name);
    static void purgeCache();
};

// Emits and moves particles in game time (from the node's per-frame update, with the engine's
// shared random engine), and draws each as a textured square. Particles are born at the node's
// origin (within the source position variance in gravity mode). The file's source position is
// not used: the node's position places the emitter.
// Position types: Free particles stay where they were born in the world; Relative ones follow the
// node's parent but not the node's own moves; Grouped ones move with the node.
class ParticleSystem : public Node {
  public:
    enum class PositionType { Free, Relative, Grouped };

    // An emitter with no particles; give it settings through getConfig().
    static ParticleSystem* create();
    // Null (and one log line) when the file cannot be read or is unusable.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithConfig(const ParticleConfig& config);
    using Node::init;
    bool init(const ParticleConfig& config);

    // The emitter's settings; changes take effect for particles born afterwards.
    ParticleConfig& getConfig() { return config_; }
    const ParticleConfig& getConfig() const { return config_; }
    void setTotalParticles(int total);
    void setTexture(Texture2D* texture) { config_.texture = texture; }
    void setBlendFunc(const BlendFunc& blend) { config_.blend = blend; }

    // Starts emitting again from the beginning of the duration; living particles are dropped.
    void resetSystem();
    // Stops emitting; living particles live out their lives.
    void stopSystem();
    bool isActive() const { return active_; }
    // In a run that never draws, particles are not made: their count stays 0, and the system lasts
    // as long as its longest-lived particle could have.
    size_t getParticleCount() const { return particles_.size(); }
    bool isFull() const { return particles_.size() >= static_cast<size_t>(config_.totalParticles); }
    PositionType getPositionType() const { return positionType_; }
    void setPositionType(PositionType type) { positionType_ = type; }
    // Removes the node from its parent once it has stopped and its last particle is gone.
    void setAutoRemoveOnFinish(bool on) { autoRemoveOnFinish_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }

    struct Particle {
        Vec2 pos;     // from the birth point, in the node's axes
        Vec2 origin;  // where the birth point was: world (Free), parent space (Relative)
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
        Vec2 dir;  // gravity mode: velocity
        float radialAccel = 0, tangentialAccel = 0;
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;  // radius mode
        uint32_t movedTo = 0;  // the first of the frames' steps it has not made yet
    };
    // The living particles, moved up to the last frame.
    const std::vector<Particle>& getParticles() const;
    // Where a particle is drawn, in the node's space.
    Vec2 drawnPosition(const Particle& p) const;

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& transform) override;

  private:
    // One frame's move, with the settings it was made under.
    struct Step {
        float dt;
        bool gravityMode;
        Vec2 gravity;
    };
    // Steps waiting, past which nothing waits: every particle makes them at once.
    static constexpr size_t kMostStepsWaiting = 240;

    void emit(const Vec2& origin);
    // Where a particle born now has its origin (see Particle::origin).
    Vec2 birthOrigin() const;
    // Particles move only when they are looked at or drawn, by the same steps in the same order as
    // frame by frame; most die unseen when nothing draws.
    void moveParticles() const;
    static void advance(Particle& p, const Step& step);
    // Drops the steps every living particle has made, else makes them all.
    void trimSteps();
    // Takes particle origins into the node's space.
    AffineTransform originToNode() const;

    ParticleConfig config_;
    mutable std::vector<Particle> particles_;
    mutable std::vector<Step> steps_;  // the frames' moves not yet made by every particle
    PositionType positionType_ = PositionType::Free;
    bool active_ = true;
    bool autoRemoveOnFinish_ = false;
    double elapsed_ = 0;
    double emitCounter_ = 0;
    double unseenLifeLeft_ = 0;  // never drawn: until the last particle born would surely be gone
    std::vector<Vertex> quads_;
};

}  // namespace eng
