#pragma once

namespace eng {
class Sprite;
}

// Turns sprites grey (unavailable items and offers) and back.
class ColorUtil {
  public:
    static ColorUtil* getInstance();

    // Draws the sprite with "Shaders/v_GreyScale.fsh": the luminance of each texel, with its alpha
    // (one program for all grey sprites).
    void addGray(eng::Sprite* sprite);
    // The standard sprite program again (a sprite that was never grey stays as it was).
    void removeGray(eng::Sprite* sprite);

  private:
    ColorUtil() = default;
};
