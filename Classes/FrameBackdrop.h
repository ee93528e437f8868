#pragma once
#include <string>

#include "engine/core/Node.h"
#include "engine/events/EventListener.h"

// Fills the frame's bands beside or above the design with mirrored copies of a full-screen
// picture, so a window of any shape shows the screen's own background instead of black. The
// picture itself sits on the design as before; the copies follow every resize. Put at kOnTop, the
// copies also cover whatever the screen keeps outside the design (a bar slid away, a panel waiting
// above), as a phone's screen would end there.
class FrameBackdrop : public eng::Node {
  public:
    static constexpr int kOnTop = 1 << 20;

    static FrameBackdrop* create(const std::string& picture);
    bool init(const std::string& picture);
    void onEnter() override;
    void onExit() override;
    // Lays the copies out for the Director's current frame.
    void fill();

  private:
    std::string picture_;
    eng::RefPtr<eng::EventListenerCustom> resized_;
};
