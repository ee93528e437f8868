/*
 * Renders the running scene once more into a temporary RenderTexture and hands back its pixels.
 * Saving builds on the capture, and a failed capture stops it before any file is written.
 */
#include "engine/nodes/Screenshot.h"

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
    // The whole frame, margins included, at its pixel size.
    const Size size = director->getFrameSize();
    RenderTexture* target = RenderTexture::create(static_cast<int>(std::lround(size.width)),
                                                  static_cast<int>(std::lround(size.height)));
    if (!target) return std::nullopt;
    const float scale = director->getContentScale();
    const Vec2 origin = director->getFrameRect().origin;
    // Moves the frame's origin to pixel (0, 0), then scales: with scale 2 and origin x -10, a
    // point at x = 0 lands on pixel 20.
    const AffineTransform toPixels{scale, 0, 0, scale, -origin.x * scale, -origin.y * scale};
    target->beginWithClear(director->getClearColor());
    scene->visit(director->getRenderer(), toPixels);
    if (Node* overlay = director->getOverlay()) overlay->visit(director->getRenderer(), toPixels);
    target->end();
    return target->newImage();
}

bool saveScreenshot(const std::string& path) {
    std::optional<Image> image = captureScene();
    if (!image) return false;
    // Done on the copy bound for the file only; captureScene() returns the pixels as they were
    // read.
    image->straighten();
    return image->saveToFile(path);
}

}  // namespace eng
