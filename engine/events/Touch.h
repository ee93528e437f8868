#pragma once
#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace eng {

// One finger, in design points (origin bottom-left, y up).
class Touch : public Ref {
  public:
    // All three positions begin equal, so the delta is zero before any move.
    explicit Touch(int id, const Vec2& at) : id_(id), start_(at), previous_(at), location_(at) {}
    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    void moveTo(const Vec2& at) {
        previous_ = location_;
        location_ = at;
    }

  private:
    int id_;
    Vec2 start_, previous_, location_;
};

}  // namespace eng
