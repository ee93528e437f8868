/*
 * Computes easing curves and feeds their results to a wrapped interval action. Each curve goes
 * through pinned(), which settles the two ends before the formula is used. ActionEase starts and
 * stops the inner action along with itself, and passes on progress only through update().
 */
#include "engine/actions/ActionEase.h"

#include <cmath>

namespace eng {
namespace easing {
namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kBackOvershoot = 1.70158;  // about a 10% overshoot

// Pins the ends so that an eased action starts and lands exactly where it should.
template <class Curve>
float pinned(float t, Curve curve) {
    // Some formulas miss their ends: exponentialIn would give about 0.001 at 0. Only exact 0 and 1
    // are caught; other values go to the curve.
    if (t == 0.0f || t == 1.0f) return t;
    return static_cast<float>(curve(double(t)));
}
}  // namespace

float sineIn(float t) {
    return pinned(t, [](double x) { return 1 - std::cos(x * kPi / 2); });
}
float sineOut(float t) {
    return pinned(t, [](double x) { return std::sin(x * kPi / 2); });
}
float sineInOut(float t) {
    return pinned(t, [](double x) { return -0.5 * (std::cos(kPi * x) - 1); });
}
float quadraticIn(float t) {
    return pinned(t, [](double x) { return x * x; });
}
float quadraticOut(float t) {
    return pinned(t, [](double x) { return x * (2 - x); });
}
float quadraticInOut(float t) {
    return pinned(t, [](double x) { return x < 0.5 ? 2 * x * x : 1 - 2 * (1 - x) * (1 - x); });
}
float exponentialIn(float t) {
    return pinned(t, [](double x) { return std::pow(2.0, 10 * (x - 1)); });
}
float exponentialOut(float t) {
    return pinned(t, [](double x) { return 1 - std::pow(2.0, -10 * x); });
}
float exponentialInOut(float t) {
    return pinned(t, [](double x) {
        // Both halves give 0.5 at the middle, so the curve has no jump there.
        return x < 0.5 ? 0.5 * std::pow(2.0, 10 * (2 * x - 1)) : 1 - 0.5 * std::pow(2.0, -10 * (2 * x - 1));
    });
}
float backIn(float t) {
    // The bracket is negative until x is about 0.63, so progress first dips below 0: at 0.5 it is
    // about -0.088.
    return pinned(t, [](double x) { return x * x * ((kBackOvershoot + 1) * x - kBackOvershoot); });
}
float backOut(float t) {
    return pinned(t, [](double x) {
        double u = x - 1;
        // backIn turned around: u runs from -1 to 0, and at 0.5 the result is about 1.088.
        return u * u * ((kBackOvershoot + 1) * u + kBackOvershoot) + 1;
    });
}
float bounceOut(float t) {
    return pinned(t, [](double x) {
        // Four arcs of one parabola, each lower than the last, touching 1 at their ends.
        constexpr double k = 7.5625, w = 2.75;
        auto arc = [&](double centre, double height) { return k * (x - centre) * (x - centre) + height; };
        if (x < 1 / w) return arc(0, 0);
        // The centre lies midway between the arc's ends, where k adds 0.25 to the height of 0.75
        // and so meets 1.
        if (x < 2 / w) return arc(1.5 / w, 0.75);
        if (x < 2.5 / w) return arc(2.25 / w, 0.9375);
        return arc(2.625 / w, 0.984375);
    });
}
float powerIn(float t, float rate) {
    return pinned(t, [rate](double x) { return std::pow(x, double(rate)); });
}
float powerOut(float t, float rate) {
    // The inverse of powerIn: at rate 2, powerIn takes 0.5 to 0.25 and this takes 0.25 to 0.5.
    return pinned(t, [rate](double x) { return std::pow(x, 1.0 / rate); });
}
float powerInOut(float t, float rate) {
    return pinned(t, [rate](double x) {
        x *= 2;
        return x < 1 ? 0.5 * std::pow(x, double(rate)) : 1 - 0.5 * std::pow(2 - x, double(rate));
    });
}
float elasticOut(float t, float period) {
    return pinned(t, [period](double x) {
        // The quarter-period shift makes the sine -1 at the start, so the value there is 0. With a
        // period of 0.3 it first crosses 1 at 0.075.
        return std::pow(2.0, -10 * x) * std::sin((x - period / 4.0) * 2 * kPi / period) + 1;
    });
}
}  // namespace easing

bool ActionEase::initEase(ActionInterval* inner) {
    if (!inner) return false;
    inner_ = inner;
    return initWithDuration(inner->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    // Read before the base stop() clears target_, so a second stop() does not reach the inner
    // action.
    bool wasRunning = target_ != nullptr;
    ActionInterval::stop();
    if (wasRunning) inner_->stop();
}

void ActionEase::update(float t) {
    // Not clamped, so overshoot from the back and elastic curves reaches the inner action.
    inner_->update(ease(t));
}

}  // namespace eng
