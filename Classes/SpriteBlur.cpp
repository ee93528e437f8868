/*
 * Draws a sprite's current frame through a blur shader. Creation takes the frame from the source
 * sprite, stores the two blur settings, then builds the program from them; a listener repeats that
 * last step after the renderer is recreated.
 */
#include "Classes/SpriteBlur.h"

#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/render/Program.h"
#include "engine/render/Renderer.h"

using namespace eng;

namespace {
constexpr const char* kBlurShader = "Shaders/example_Blur.fsh";
}

SpriteBlur* SpriteBlur::create(Sprite* source, float radius, float samples) {
    return createAutoreleased<SpriteBlur>(source, radius, samples);
}

SpriteBlur::~SpriteBlur() {
    // The listener's callback captures this sprite, so it must not outlive it. The pointer is
    // still null when init() failed early.
    if (recreatedListener)
        if (Director* director = Director::peekInstance())
            director->getEventDispatcher().removeEventListener(recreatedListener.get());
}

bool SpriteBlur::init(Sprite* source, float radius, float samples) {
    if (!source || !source->getTexture()) return false;
    RefPtr<SpriteFrame> frame = source->getSpriteFrame();
    if (!frame || !Sprite::init(frame.get())) return false;
    blurRadius = radius;
    sampleNum = samples;
    // Reads blurRadius and sampleNum, so both must be set first.
    initProgram();
    recreatedListener = Director::getInstance()->getEventDispatcher().addCustomEventListener(
        kEventRendererRecreated, [this](EventCustom*) {
            // Dropped first because initProgram() returns early on an unreadable shader, which
            // would otherwise leave the old program in place.
            setProgram(nullptr);
            initProgram();
        });
    return true;
}

void SpriteBlur::initProgram() {
    FileUtils& files = FileUtils::getInstance();
    const std::string path = files.fullPathForFilename(kBlurShader);
    std::optional<std::string> source = path.empty() ? std::nullopt : files.getStringFromFile(path);
    if (!source) {
        LOG_WARN("blur: cannot read %s; the picture is drawn sharp", kBlurShader);
        return;
    }
    setProgram(Program::createWithSources(Program::standardVertexSource(), *source));
    const Texture2D* texture = getTexture();
    // Size of the whole texture, not the frame: a 100 x 50 frame on a 1024 x 512 sheet gives
    // (1024, 512).
    setUniformVec2("resolution", {static_cast<float>(texture->getPixelsWide()),
                                  static_cast<float>(texture->getPixelsHigh())});
    setUniformFloat("blurRadius", blurRadius);
    setUniformFloat("sampleNum", sampleNum);
}
