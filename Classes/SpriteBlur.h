#pragma once
#include "engine/events/EventListener.h"
#include "engine/nodes/Sprite.h"

// A sprite that draws a blurred copy of another sprite's picture: the frosted background behind
// pop-ups. Its fragment shader, "Shaders/example_Blur.fsh", averages `sampleNum` × `sampleNum`
// texels spread over `blurRadius` pixels each way; it is built again whenever the renderer has
// been recreated.
class SpriteBlur : public eng::Sprite {
  public:
    // Shows the source's current frame (not its flips); null when the source shows no picture.
    static SpriteBlur* create(eng::Sprite* source, float radius, float samples);
    ~SpriteBlur() override;
    using eng::Sprite::init;
    bool init(eng::Sprite* source, float radius, float samples);

    float getBlurRadius() const { return blurRadius; }
    float getSampleNum() const { return sampleNum; }

  private:
    // Reads the shader, builds the program with the standard vertex shader and sets its uniforms.
    void initProgram();

    float blurRadius = 0;
    float sampleNum = 0;
    // Held so it can be removed whatever happened to the dispatcher meanwhile.
    eng::RefPtr<eng::EventListenerCustom> recreatedListener;
};
