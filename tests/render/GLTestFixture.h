#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Director.h"
#include "engine/nodes/Screenshot.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/nodes/TextureCache.h"
#include "engine/platform/Window.h"
#include "engine/render/Image.h"
#include "engine/render/gl/GLRenderer.h"
#include "support/EngineTest.h"

// EngineTest with an offscreen GLES window and the GL renderer. Skips when no GL context can be made.
class GLTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (HasFatalFailure()) return;
        eng::Window::Config config;
        config.offscreen = true;
        config.size = {640, 1388};
        std::string error;
        window_ = eng::Window::create(config, &error);
        if (!window_) GTEST_SKIP() << "no GL context can be created here: " << error;
        eng::Director::getInstance()->setRenderer(std::make_unique<eng::GLRenderer>());
        eng::Director::getInstance()->setClearColor({0, 0, 0, 1});
    }

    void TearDown() override {
        EngineTest::TearDown();
        eng::TextureCache::getInstance().removeAllTextures();
        eng::SpriteFrameCache::getInstance().removeSpriteFrames();
        eng::Director::getInstance()->setRenderer(nullptr);
        window_.reset();
    }

    // The running scene as drawn now (upright, one pixel per design point). With DJ_RENDER_DUMP
    // set to a folder, every capture is also saved there to be looked at.
    eng::Image capture() {
        std::optional<eng::Image> image = eng::captureScene();
        EXPECT_TRUE(image.has_value());
        if (const char* dump = std::getenv("DJ_RENDER_DUMP"); dump && image) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            image->saveToFile(std::string(dump) + "/" + info->test_suite_name() + "." + info->name() + "_" +
                              std::to_string(++captures_) + ".png");
        }
        return image.value_or(eng::Image());
    }

    // Writes a PNG into the writable folder and returns its name there.
    std::string writePicture(const std::string& name, const eng::Image& image) {
        EXPECT_TRUE(image.saveToFile(dataDir() + name));
        return dataDir() + name;
    }

    static eng::Image solid(int w, int h, const eng::Color4B& c) {
        eng::Image image(w, h, false);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.setPixel(x, y, c);
        return image;
    }

    eng::Window& window() { return *window_; }

  private:
    std::unique_ptr<eng::Window> window_;
    int captures_ = 0;
};

// Channel-wise closeness, for pixels that went through blending or filtering.
inline ::testing::AssertionResult near(const eng::Color4B& actual, const eng::Color4B& expected,
                                       int tolerance = 2) {
    auto diff = [](int a, int b) { return a > b ? a - b : b - a; };
    if (diff(actual.r, expected.r) <= tolerance && diff(actual.g, expected.g) <= tolerance &&
        diff(actual.b, expected.b) <= tolerance && diff(actual.a, expected.a) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b) << ","
           << int(actual.a) << ") != (" << int(expected.r) << "," << int(expected.g) << "," << int(expected.b)
           << "," << int(expected.a) << ")";
}

// The pixel whose centre is the design point (x + 0.5, y + 0.5) in an upright capture.
inline eng::Color4B at(const eng::Image& image, int x, int y) {
    return image.pixel(x, image.height() - 1 - y);
}

// A 40 x 20 picture in four colours: red top-left, green top-right, blue bottom-left, white
// bottom-right, so that any flip or turn shows.
inline eng::Image quadrants() {
    eng::Image image(40, 20, false);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool top = y < 10, left = x < 20;
            image.setPixel(x, y,
                           top ? (left ? eng::Color4B{255, 0, 0, 255} : eng::Color4B{0, 255, 0, 255})
                               : (left ? eng::Color4B{0, 0, 255, 255} : eng::Color4B{255, 255, 255, 255}));
        }
    return image;
}

inline constexpr eng::Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};
