/*
 * Times one sprite scene drawn two ways in the same loop: by the engine's Director, then by a
 * replay of triangles recorded from that scene. The scene has to be running and ticked once before
 * it is recorded. The benchmark's own time covers both drawings together, so the separate costs
 * are reported as counters.
 */
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <chrono>

#include "bench/OffscreenView.h"
#include "bench/RawTriangles.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/gl/GLTexture2D.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSprites = 500;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// A frame of 500 sprites from one sheet through the Director and the GL renderer, against the
// same quads drawn the shortest way GL allows (RawTriangles); both finish on the GPU (glFinish)
// before the clock stops.
void BM_FiveHundredSprites(benchmark::State& state) {
    OffscreenView view;
    if (!view.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    director->setDesignResolutionSize(640, 1388);
    {
        eng::Image sheet(256, 256, false);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                sheet.setPixel(
                    x, y,
                    {uint8_t(x), uint8_t(y), uint8_t(255 - x), uint8_t(((x / 32 + y / 32) % 2) ? 255 : 160)});
        eng::RefPtr<eng::Texture2D> texture = eng::Texture2D::createWithImage(sheet);
        eng::Scene* scene = eng::Scene::create();
        for (int i = 0; i < kSprites; ++i) {
            // Steps through the sheet's 16 tiles of 64 by 64, row by row: i = 5 takes the tile at
            // (64, 64), and i = 16 starts again at (0, 0).
            eng::Sprite* s = eng::Sprite::createWithTexture(
                texture.get(), eng::Rect(64.f * (i % 4), 64.f * (i / 4 % 4), 64, 64));
            // The remainders keep x within 40 to 599 and y within 60 to 1319, inside the 640 by
            // 1388 design size.
            s->setPosition(40.f + (i * 37) % 560, 60.f + (i * 53) % 1260);
            s->setRotation(static_cast<float>(i % 90));
            s->setScale(0.8f + 0.1f * (i % 5));
            scene->addChild(s);
        }
        director->runWithScene(scene);
        director->tick(1 / 60.f);  // the scene enters and draws once
        TriangleRecorder recorder(director->getWinSize());
        scene->visit(recorder, eng::AffineTransform::identity());
        RawTriangles hand(std::move(recorder.pieces), eng::GLTexture2D::nameOf(*texture));

        double ours = 0, theirs = 0;
        for (auto _ : state) {
            // Called before t0, so its own cost stays out of the engine's time.
            director->getRenderer().redrawWindow();  // each frame drawn in full, though it repeats the last
            Clock::time_point t0 = Clock::now();
            director->drawScene();
            glFinish();
            Clock::time_point t1 = Clock::now();
            hand.frame(director->getWinSize());
            glFinish();
            Clock::time_point t2 = Clock::now();
            ours += seconds(t1 - t0);
            theirs += seconds(t2 - t1);
        }
        const double n = static_cast<double>(state.iterations());
        state.counters["engine_ms"] = ours / n * 1e3;
        state.counters["hand_ms"] = theirs / n * 1e3;
        // Above 1 the engine is the slower: 3 ms against 2 ms gives 1.5. The test avoids dividing
        // by zero.
        state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
        // Taken from the last frame alone, not averaged like the times.
        state.counters["draw_calls"] = director->getRenderer().lastFrameStats().drawCalls;
    }
}
BENCHMARK(BM_FiveHundredSprites)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
