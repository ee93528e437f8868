#pragma once
#include "engine/core/Node.h"
#include "engine/core/Types.h"

// One digit of a rolling counter: a strip of the glyphs 0..9 and one more 0 above the 9, seen a
// glyph at a time (the window is the owner's clipping). A new digit scrolls the strip to it in
// `time` seconds whatever the distance, and it always comes to rest exactly on a glyph.
class NumberColumn : public eng::Node {
  public:
    static NumberColumn* create(int spacing, const eng::Color3B& color);
    using eng::Node::init;
    bool init(int spacing, const eng::Color3B& color);

    // Snaps the strip to the glyph now shown and starts scrolling to `digit` (0..10; 10 is the top
    // "0"; anything else is held to that range).
    void setNumber(int digit);
    void setTime(float seconds) { time = seconds; }
    float getTime() const { return time; }
    int getCurrent() const { return current; }
    int getTarget() const { return target; }
    int getSpacing() const { return spacing; }
    eng::Node* getStrip() const { return strip; }

    void update(float dt) override;

  private:
    static constexpr int kGlyphs = 11;

    eng::Node* strip = nullptr;  // child holding the glyph labels
    int spacing = 0;
    int current = 0;
    int target = 0;
    float time = 1.0f;
    float travelled = 0;
    float speed = 0;
};
