/*
 * Gives timed actions their clock, the interpolation they share, and the tweens and curved paths
 * built on it. Starting an action captures the target's state and zeroes the elapsed time; each
 * step then adds dt and passes the running total to advanceTo. The tweens supply only their
 * construction and cloning here, since their start and update logic is the PropertyTween template
 * working through the property get and set functions below. The Bezier actions have their own
 * start and update, which must run in that order because the path's points are computed at the
 * start.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"

namespace eng {

bool ActionInterval::initWithDuration(float duration) {
    // Also rejects NaN. Zero is accepted, and a rejected value leaves duration_ as it was.
    if (!std::isfinite(duration) || duration < 0) return false;
    duration_ = duration;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // Without this reset, an action started a second time would carry on from its old total and
    // could be done at once.
    elapsed_ = 0;
}

void ActionInterval::step(float dt) {
    elapsed_ += dt;
    advanceTo(elapsed_);
}

bool ActionInterval::isDone() const {
    return timeReached(elapsed_, duration_);
}

DelayTime* DelayTime::create(float duration) {
    return createAutoreleased<DelayTime>(duration);
}
DelayTime* DelayTime::clone() const {
    return create(duration_);
}

// ---------------------------------------------------------------- interpolation

float lerp(float a, float b, float t) {
    // The weighted form gives exactly b at t = 1. In floats, a + (b - a) * t can miss it: from 1e8
    // to 1, the difference rounds to -1e8 and the result is 0.
    return a * (1 - t) + b * t;
}

Vec2 lerp(const Vec2& a, const Vec2& b, float t) {
    return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)};
}

uint8_t lerp(uint8_t a, uint8_t b, float t) {
    // The float casts pick the float overload; without them this function would call itself.
    // Clamping comes before the narrowing: 0 to 255 at t = 1.2 gives 306, which is held at 255
    // instead of wrapping to 50.
    return static_cast<uint8_t>(std::clamp(std::lround(lerp(float(a), float(b), t)), 0L, 255L));
}

Color3B lerp(const Color3B& a, const Color3B& b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t)};
}

Vec2 PositionProperty::get(const Node& node) {
    return node.getPosition();
}
void PositionProperty::set(Node& node, const Value& v) {
    node.setPosition(v);
}
Vec2 ScaleProperty::get(const Node& node) {
    return {node.getScaleX(), node.getScaleY()};
}
void ScaleProperty::set(Node& node, const Value& v) {
    node.setScaleX(v.x);
    node.setScaleY(v.y);
}
float RotationProperty::get(const Node& node) {
    return node.getRotation();
}
void RotationProperty::set(Node& node, const Value& v) {
    node.setRotation(v);
}
uint8_t OpacityProperty::get(const Node& node) {
    return node.getOpacity();
}
void OpacityProperty::set(Node& node, const Value& v) {
    node.setOpacity(v);
}
Color3B ColorProperty::get(const Node& node) {
    return node.getColor();
}
void ColorProperty::set(Node& node, const Value& v) {
    node.setColor(v);
}

// ---------------------------------------------------------------- tweens

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return createAutoreleased<MoveTo>(duration, position);
}
MoveTo* MoveTo::clone() const {
    return create(duration_, value_);
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    return createAutoreleased<MoveBy>(duration, delta);
}
MoveBy* MoveBy::clone() const {
    // Copies the delta as given, not the end worked out from this action's start, so the clone
    // moves relative to wherever its own target stands.
    return create(duration_, value_);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return createAutoreleased<ScaleTo>(duration, scaleX, scaleY);
}
ScaleTo* ScaleTo::clone() const {
    return create(duration_, value_.x, value_.y);
}

ScaleBy* ScaleBy::create(float duration, float factorX, float factorY) {
    return createAutoreleased<ScaleBy>(duration, factorX, factorY);
}
ScaleBy* ScaleBy::clone() const {
    // value_ holds the factors: a start scale of 2 with factor 1.5 ends at 3, and the clone
    // receives 1.5.
    return create(duration_, value_.x, value_.y);
}

RotateTo* RotateTo::create(float duration, float degrees) {
    return createAutoreleased<RotateTo>(duration, degrees);
}
RotateTo* RotateTo::clone() const {
    return create(duration_, value_);
}

RotateBy* RotateBy::create(float duration, float degrees) {
    return createAutoreleased<RotateBy>(duration, degrees);
}
RotateBy* RotateBy::clone() const {
    return create(duration_, value_);
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return createAutoreleased<FadeTo>(duration, opacity);
}
FadeTo* FadeTo::clone() const {
    return create(duration_, value_);
}

FadeIn* FadeIn::create(float duration) {
    return createAutoreleased<FadeIn>(duration);
}
FadeIn* FadeIn::clone() const {
    return create(duration_);
}

FadeOut* FadeOut::create(float duration) {
    return createAutoreleased<FadeOut>(duration);
}
FadeOut* FadeOut::clone() const {
    return create(duration_);
}

TintTo* TintTo::create(float duration, const Color3B& color) {
    return createAutoreleased<TintTo>(duration, color);
}
TintTo* TintTo::clone() const {
    return create(duration_, value_);
}

// ---------------------------------------------------------------- bezier

bool BezierPath::initPath(float duration, const BezierConfig& config, bool relative) {
    config_ = config;
    relative_ = relative;
    return initWithDuration(duration);
}

void BezierPath::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    Vec2 start = target->getPosition();
    // With a start of (100, 50) and an endPosition of (30, 0), a relative path ends at (130, 50),
    // an absolute one at (30, 0).
    Vec2 origin = relative_ ? start : Vec2::zero();
    points_[0] = start;
    points_[1] = origin + config_.controlPoint_1;
    points_[2] = origin + config_.controlPoint_2;
    points_[3] = origin + config_.endPosition;
    last_ = start;
}

void BezierPath::update(float t) {
    if (!target_) return;
    // Moved by something else since the last step: the whole path goes along with it.
    const Vec2 moved = target_->getPosition() - last_;
    // All four points shift together, so the curve keeps its shape.
    for (Vec2& point : points_) point += moved;
    // Bernstein form: at t = 1 every term but the last vanishes, so the end point is exact.
    float u = 1 - t;
    // The weights sum to 1, for example 0.125, 0.375, 0.375, 0.125 at t = 0.5, so shifting every
    // point shifts the result equally.
    float w[4] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
    Vec2 p;
    for (int i = 0; i < 4; ++i) p += points_[i] * w[i];
    // Remembered so that the next update does not mistake this step's own movement for an outside
    // one.
    last_ = p;
    target_->setPosition(p);
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    return createAutoreleased<BezierTo>(duration, config);
}
BezierTo* BezierTo::clone() const {
    return create(duration_, config_);
}

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    return createAutoreleased<BezierBy>(duration, config);
}
BezierBy* BezierBy::clone() const {
    // Passes the original offsets; points_ already include this run's start and any outside
    // movement.
    return create(duration_, config_);
}

}  // namespace eng
