#pragma once
#include "engine/actions/Action.h"
#include "engine/core/Types.h"

namespace eng {

// An action that runs over its duration. Each step adds the frame's dt to the elapsed time and
// brings the action to it; the action is done once the elapsed time reaches the duration (within
// kTimeEpsilon), so 12 frames of 1/60 s end a 0.2 s action exactly. A zero-length action
// completes on its first step. Subclasses implement update(t) (and startWithTarget to capture
// their starting state).
class ActionInterval : public FiniteTimeAction {
  public:
    // False for a negative or non-finite duration.
    bool initWithDuration(float duration);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    ActionInterval* clone() const override = 0;

  protected:
    double elapsed_ = 0;  // kept by step(); parts driven by a composite get their time through advanceTo
};

// Waits.
class DelayTime : public ActionInterval {
  public:
    static DelayTime* create(float duration);
    bool init(float duration) { return initWithDuration(duration); }
    void advanceTo(double) override {}  // waiting changes nothing
    DelayTime* clone() const override;
};

// Straight-line interpolation with exact end points: a at t = 0, b at t = 1, extrapolated outside.
// Channels of 0..255 values round to the nearest and stay within range.
float lerp(float a, float b, float t);
Vec2 lerp(const Vec2& a, const Vec2& b, float t);
uint8_t lerp(uint8_t a, uint8_t b, float t);
Color3B lerp(const Color3B& a, const Color3B& b, float t);

// Interpolates one node property from its value when the action starts to an end value, which is
// either given (the "To" actions) or derived from the start by the property's offset (the "By"
// actions). The end value is reached exactly at progress 1.
template <class Property>
class PropertyTween : public ActionInterval {
  public:
    using Value = typename Property::Value;

    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        from_ = Property::get(*target);
        to_ = value_;
        if constexpr (requires { Property::offset(from_, value_); })
            if (relative_) to_ = Property::offset(from_, value_);
        last_ = from_;
    }
    void update(float t) override {
        if (!target_) return;
        if constexpr (Property::kAddsUp) {
            // Whatever moved the node since this tween last set it is carried along its way.
            const Value moved = Property::get(*target_) - last_;
            from_ = from_ + moved;
            to_ = to_ + moved;
        }
        last_ = lerp(from_, to_, t);
        Property::set(*target_, last_);
    }

  protected:
    bool initTween(float duration, const Value& value, bool relative) {
        value_ = value;
        relative_ = relative;
        return initWithDuration(duration);
    }

    Value value_{}, from_{}, to_{}, last_{};
    bool relative_ = false;
};

// The properties the tweens drive; offset() is how a "By" action finds its end. Tweens of a property
// that adds up run together as a sum: moves started side by side (a flight and a drift, a shake and a
// fall) compose instead of fighting over the node.
struct PositionProperty {
    using Value = Vec2;
    static constexpr bool kAddsUp = true;
    static Value get(const Node& node);
    static void set(Node& node, const Value& v);
    static Value offset(const Value& from, const Value& by) { return from + by; }
};
struct ScaleProperty {
    using Value = Vec2;  // x and y scale
    static constexpr bool kAddsUp = false;
    static Value get(const Node& node);
    static void set(Node& node, const Value& v);
    static Value offset(const Value& from, const Value& by) { return {from.x * by.x, from.y * by.y}; }
};
struct RotationProperty {
    using Value = float;  // degrees, clockwise
    static constexpr bool kAddsUp = false;
    static Value get(const Node& node);
    static void set(Node& node, const Value& v);
    static Value offset(const Value& from, const Value& by) { return from + by; }
};
struct OpacityProperty {
    using Value = uint8_t;
    static constexpr bool kAddsUp = false;
    static Value get(const Node& node);
    static void set(Node& node, const Value& v);
};
struct ColorProperty {
    using Value = Color3B;
    static constexpr bool kAddsUp = false;
    static Value get(const Node& node);
    static void set(Node& node, const Value& v);
};

class MoveTo : public PropertyTween<PositionProperty> {
  public:
    static MoveTo* create(float duration, const Vec2& position);
    bool init(float duration, const Vec2& position) { return initTween(duration, position, false); }
    MoveTo* clone() const override;
};

class MoveBy : public PropertyTween<PositionProperty> {
  public:
    static MoveBy* create(float duration, const Vec2& delta);
    bool init(float duration, const Vec2& delta) { return initTween(duration, delta, true); }
    MoveBy* clone() const override;
};

class ScaleTo : public PropertyTween<ScaleProperty> {
  public:
    static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool init(float duration, float scaleX, float scaleY) {
        return initTween(duration, {scaleX, scaleY}, false);
    }
    ScaleTo* clone() const override;
};

// Multiplies the scale at the start by the factors.
class ScaleBy : public PropertyTween<ScaleProperty> {
  public:
    static ScaleBy* create(float duration, float factor) { return create(duration, factor, factor); }
    static ScaleBy* create(float duration, float factorX, float factorY);
    bool init(float duration, float factorX, float factorY) {
        return initTween(duration, {factorX, factorY}, true);
    }
    ScaleBy* clone() const override;
};

// Turns straight to the given angle (no wrapping to the shorter way round).
class RotateTo : public PropertyTween<RotationProperty> {
  public:
    static RotateTo* create(float duration, float degrees);
    bool init(float duration, float degrees) { return initTween(duration, degrees, false); }
    RotateTo* clone() const override;
};

class RotateBy : public PropertyTween<RotationProperty> {
  public:
    static RotateBy* create(float duration, float degrees);
    bool init(float duration, float degrees) { return initTween(duration, degrees, true); }
    RotateBy* clone() const override;
};

class FadeTo : public PropertyTween<OpacityProperty> {
  public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity) { return initTween(duration, opacity, false); }
    FadeTo* clone() const override;
};

class FadeIn : public FadeTo {
  public:
    static FadeIn* create(float duration);
    bool init(float duration) { return FadeTo::init(duration, 255); }
    FadeIn* clone() const override;
};

class FadeOut : public FadeTo {
  public:
    static FadeOut* create(float duration);
    bool init(float duration) { return FadeTo::init(duration, 0); }
    FadeOut* clone() const override;
};

class TintTo : public PropertyTween<ColorProperty> {
  public:
    static TintTo* create(float duration, const Color3B& color);
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b) {
        return create(duration, Color3B(r, g, b));
    }
    bool init(float duration, const Color3B& color) { return initTween(duration, color, false); }
    TintTo* clone() const override;
};

// A cubic curve from the position at the start through two control points to an end point.
struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
};

// Shared path of BezierTo (points in the parent's space) and BezierBy (points relative to the start).
class BezierPath : public ActionInterval {
  public:
    void startWithTarget(Node* target) override;
    void update(float t) override;
    const BezierConfig& getConfig() const { return config_; }

  protected:
    bool initPath(float duration, const BezierConfig& config, bool relative);

    BezierConfig config_;
    bool relative_ = false;
    Vec2 points_[4];  // start, the two controls and the end, in the parent's space
    Vec2 last_;       // where this path last put the node: other moves add to it
};

class BezierTo : public BezierPath {
  public:
    static BezierTo* create(float duration, const BezierConfig& config);
    bool init(float duration, const BezierConfig& config) { return initPath(duration, config, false); }
    BezierTo* clone() const override;
};

class BezierBy : public BezierPath {
  public:
    static BezierBy* create(float duration, const BezierConfig& config);
    bool init(float duration, const BezierConfig& config) { return initPath(duration, config, true); }
    BezierBy* clone() const override;
};

}  // namespace eng
