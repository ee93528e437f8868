#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "bench/OffscreenView.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/GLProgram.h"
#include "engine/nodes/Sprite.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSprites = 500;

// The same quads drawn the shortest way GL allows: one buffer of vertices moved to clip space on
// the CPU, one draw call, the standard sprite program.
class HandLoop {
public:
    explicit HandLoop(const std::vector<eng::Sprite*>& sprites, GLuint texture) : texture_(texture) {
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ibo_);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(8));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), reinterpret_cast<void*>(16));
        std::vector<uint16_t> indices;
        for (int q = 0; q < kSprites; ++q)
            for (int i : {0, 1, 2, 2, 1, 3}) indices.push_back(static_cast<uint16_t>(q * 4 + i));
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
        glBindVertexArray(0);
        for (eng::Sprite* s : sprites) {
            Quad q;
            s->buildQuad(q.local);
            quads_.push_back(q);
        }
        sprites_ = sprites;
        vertices_.resize(static_cast<size_t>(kSprites) * 4);
    }
    ~HandLoop() {
        glDeleteVertexArrays(1, &vao_);
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
    }
    void frame(const eng::Size& design) {
        const eng::AffineTransform projection{2 / design.width, 0, 0, 2 / design.height, -1, -1};
        for (size_t i = 0; i < sprites_.size(); ++i) {
            const eng::AffineTransform m = projection * sprites_[i]->getNodeToParentTransform();
            for (int k = 0; k < 4; ++k) {
                const eng::Vertex& v = quads_[i].local[k];
                const eng::Vec2 p = m.apply(v.position);
                vertices_[i * 4 + k] = {p.x, p.y, v.texCoord.x, v.texCoord.y, v.color.r, v.color.g, v.color.b, v.color.a};
            }
        }
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glUseProgram(eng::GLProgram::getStandard()->getName());
        glUniform1i(eng::GLProgram::getStandard()->getUniformLocation("u_texture"), 0);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(V)), vertices_.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, kSprites * 6, GL_UNSIGNED_SHORT, nullptr);
        glBindVertexArray(0);
    }

private:
    struct V {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };
    struct Quad {
        eng::Vertex local[4];
    };
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, texture_;
    std::vector<eng::Sprite*> sprites_;
    std::vector<Quad> quads_;
    std::vector<V> vertices_;
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A frame of 500 sprites from one sheet through the Director and the GL renderer, against the
// hand-written loop drawing the same quads; both finish on the GPU (glFinish) before the clock stops.
void BM_FiveHundredSprites(benchmark::State& state) {
    OffscreenView view;
    if (!view.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    eng::Director* director = eng::Director::getInstance();
    director->reset();
    director->setDesignResolutionSize(640, 1388, eng::ResolutionPolicy::FixedHeight);
    {
        eng::Image sheet(256, 256, false);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                sheet.setPixel(x, y, {uint8_t(x), uint8_t(y), uint8_t(255 - x), uint8_t(((x / 32 + y / 32) % 2) ? 255 : 160)});
        eng::RefPtr<eng::Texture2D> texture = eng::Texture2D::createWithImage(sheet);
        eng::Scene* scene = eng::Scene::create();
        std::vector<eng::Sprite*> sprites;
        for (int i = 0; i < kSprites; ++i) {
            eng::Sprite* s = eng::Sprite::createWithTexture(texture.get(), eng::Rect(64.f * (i % 4), 64.f * (i / 4 % 4), 64, 64));
            s->setPosition(40.f + (i * 37) % 560, 60.f + (i * 53) % 1260);
            s->setRotation(static_cast<float>(i % 90));
            s->setScale(0.8f + 0.1f * (i % 5));
            scene->addChild(s);
            sprites.push_back(s);
        }
        director->runWithScene(scene);
        HandLoop hand(sprites, texture->getName());
        director->tick(1 / 60.f);  // the scene enters and draws once

        double ours = 0, theirs = 0;
        for (auto _ : state) {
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
        state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
        state.counters["draw_calls"] = director->getRenderer().lastFrameStats().drawCalls;
    }
}
BENCHMARK(BM_FiveHundredSprites)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
