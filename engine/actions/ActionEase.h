#pragma once
#include "engine/actions/ActionInterval.h"

namespace eng {

// Easing curves: progress in [0, 1] to eased progress, exactly 0 at 0 and exactly 1 at 1 (back and
// elastic curves overshoot in between). Usable on their own, e.g. for keyframe interpolation.
namespace easing {
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float quadraticIn(float t);
float quadraticOut(float t);
float quadraticInOut(float t);
float exponentialIn(float t);
float exponentialOut(float t);
float exponentialInOut(float t);
float backIn(float t);
float backOut(float t);
float bounceOut(float t);
// t to the power rate; its mirror; the two halves joined.
float powerIn(float t, float rate);
float powerOut(float t, float rate);
float powerInOut(float t, float rate);
// A decaying oscillation around the end, `period` in progress units.
float elasticOut(float t, float period);
}  // namespace easing

// Runs an interval action on eased progress. Its duration is the inner action's.
class ActionEase : public ActionInterval {
  public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return inner_.get(); }
    virtual float ease(float t) const = 0;

  protected:
    bool initEase(ActionInterval* inner);

    RefPtr<ActionInterval> inner_;
};

template <float (*kCurve)(float)>
class EaseCurve : public ActionEase {
  public:
    static EaseCurve* create(ActionInterval* inner) { return createAutoreleased<EaseCurve>(inner); }
    bool init(ActionInterval* inner) { return initEase(inner); }
    float ease(float t) const override { return kCurve(t); }
    EaseCurve* clone() const override { return create(inner_->clone()); }
};

// Curves with one parameter (a rate or a period); kDefault when none is given. The default is
// passed by reference: a float template parameter is not taken by every compiler we build with.
template <float (*kCurve)(float, float), const float& kDefault>
class EaseRateCurve : public ActionEase {
  public:
    static EaseRateCurve* create(ActionInterval* inner, float rate = kDefault) {
        return createAutoreleased<EaseRateCurve>(inner, rate);
    }
    bool init(ActionInterval* inner, float rate) {
        rate_ = rate;
        return initEase(inner);
    }
    float ease(float t) const override { return kCurve(t, rate_); }
    float getRate() const { return rate_; }
    EaseRateCurve* clone() const override { return create(inner_->clone(), rate_); }

  private:
    float rate_ = kDefault;
};

using EaseSineIn = EaseCurve<easing::sineIn>;
using EaseSineOut = EaseCurve<easing::sineOut>;
using EaseSineInOut = EaseCurve<easing::sineInOut>;
using EaseQuadraticActionIn = EaseCurve<easing::quadraticIn>;
using EaseQuadraticActionOut = EaseCurve<easing::quadraticOut>;
using EaseQuadraticActionInOut = EaseCurve<easing::quadraticInOut>;
using EaseExponentialIn = EaseCurve<easing::exponentialIn>;
using EaseExponentialOut = EaseCurve<easing::exponentialOut>;
using EaseExponentialInOut = EaseCurve<easing::exponentialInOut>;
using EaseBackIn = EaseCurve<easing::backIn>;
using EaseBackOut = EaseCurve<easing::backOut>;
using EaseBounceOut = EaseCurve<easing::bounceOut>;
inline constexpr float kPowerRate = 2.0f;
inline constexpr float kElasticPeriod = 0.3f;
using EaseIn = EaseRateCurve<easing::powerIn, kPowerRate>;
using EaseOut = EaseRateCurve<easing::powerOut, kPowerRate>;
using EaseInOut = EaseRateCurve<easing::powerInOut, kPowerRate>;
using EaseElasticOut = EaseRateCurve<easing::elasticOut, kElasticPeriod>;

}  // namespace eng
