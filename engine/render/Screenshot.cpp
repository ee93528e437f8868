/*
 * Draws the running scene, with the Director's overlay above it, once more into an offscreen
 * render texture of the design window's size, and reads the result back as an image that can be
 * saved.
 */
#include "engine/render/Screenshot.h"

#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/platform/Log.h"

namespace eng {

std::optional<Image> captureScene() {
    Director* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    if (director->getRenderer().isNull() || !scene) {
        LOG_WARN("screenshot: %s", scene ? "nothing is drawn in this run" : "no scene is running");
        return std::nullopt;
    }
    const Size size = director->getWinSize();
    // Rounded, not truncated: a width of 639.9996 gives 640 pixels, not 639.
    RenderTexture* target = RenderTexture::create(static_cast<int>(std::lround(size.width)),
                                                  static_cast<int>(std::lround(size.height)));
    if (!target) return std::nullopt;
    target->beginWithClear(director->getClearColor());
    scene->visit(director->getRenderer(), AffineTransform::identity());
    if (Node* overlay = director->getOverlay())
        overlay->visit(director->getRenderer(), AffineTransform::identity());
    target->end();
    return target->newImage();
}

bool saveScreenshot(const std::string& path) {
    std::optional<Image> image = captureScene();
    // With no image the file is left alone and the result is false.
    return image && image->saveToFile(path);
}

}  // namespace eng
