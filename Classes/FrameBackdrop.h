#pragma once
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/events/EventListener.h"
#include "engine/nodes/Sprite.h"

// Fills the frame's bands beside or above the design with mirrored copies of a full-screen
// picture, so a window of any shape shows the screen's own background instead of black. The
// picture itself sits on the design as before; the copies follow every resize. Put at kOnTop, the
// copies also cover whatever the screen keeps outside the design (a bar slid away, a panel waiting
// above), as a phone's screen would end there.
//
// Over the copies the bands go on with what the design shows at its edges: the pieces handed to
// `reach` (a bar that touches an edge is stretched from its edge row of pixels to the frame's
// edge), and, while a popup is up, the frosted picture behind it ("spriteBlur" on the hall, taken of
// the whole frame) and every dimmer (a node named kDimmerName on the hall or on a popup of it, or one handed
// to `dimWith`), at the dimmer's own colour and opacity, so a popup dims and blurs the whole frame.
class FrameBackdrop : public eng::Node {
  public:
    static constexpr int kOnTop = 1 << 20;
    static constexpr const char* kDimmerName = "dimmer";

    static FrameBackdrop* create(const std::string& picture);
    bool init(const std::string& picture);
    void onEnter() override;
    void onExit() override;
    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform) override;
    // Lays the copies out for the Director's current frame.
    void fill();
    // A piece of the screen whose picture goes on through the bands at the design's edges it touches.
    void reach(eng::Sprite* piece);
    // A dimmer of the hall's own, named otherwise, that dims the bands too.
    void dimWith(eng::Node* dimmer);

    // The frame's parts outside the design, in design points (none when the frame is the design).
    static std::vector<eng::Rect> bands();

  private:
    // Draws the next piece of the veil: `picture`'s part `source` stretched over `area`.
    void drawPiece(eng::Renderer& renderer, const eng::AffineTransform& transform, eng::Texture2D* texture,
                   const eng::Rect& source, bool flippedY, const eng::Rect& area, const eng::Color3B& color,
                   uint8_t opacity);
    void drawReaches(eng::Renderer& renderer, const eng::AffineTransform& transform,
                     const std::vector<eng::Rect>& bands);
    void drawPopups(eng::Renderer& renderer, const eng::AffineTransform& transform,
                    const std::vector<eng::Rect>& bands);

    std::string picture_;
    eng::RefPtr<eng::EventListenerCustom> resized_;
    std::vector<eng::RefPtr<eng::Sprite>> reaches_;
    std::vector<eng::RefPtr<eng::Node>> dimmers_;
    // Sprites reused from frame to frame to draw the veil; `used_` of them this frame.
    std::vector<eng::RefPtr<eng::Sprite>> pieces_;
    eng::RefPtr<eng::Sprite> dimSource_;
    size_t used_ = 0;
};
