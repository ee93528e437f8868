#pragma once
#include <GLES3/gl3.h>

#include <algorithm>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/GLProgram.h"

// The floor a renderer is measured against: triangles drawn the shortest way GL allows. Each frame
// the vertices are moved to clip space on the CPU (as any 2D renderer must), uploaded in one buffer
// and drawn with one call, one texture and the standard sprite program, blending as sprites do.
class RawTriangles {
  public:
    struct Piece {
        std::vector<eng::Vertex> vertices;  // node space
        std::vector<uint32_t> indices;      // into `vertices`
        eng::AffineTransform transform;     // node space to world design points
    };

    RawTriangles(std::vector<Piece> pieces, GLuint texture) : pieces_(std::move(pieces)), texture_(texture) {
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
        std::vector<uint32_t> indices;
        uint32_t base = 0;
        for (const Piece& p : pieces_) {
            for (uint32_t i : p.indices) indices.push_back(base + i);
            base += static_cast<uint32_t>(p.vertices.size());
        }
        indexCount_ = static_cast<GLsizei>(indices.size());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(),
                     GL_STATIC_DRAW);
        glBindVertexArray(0);
        vertices_.resize(base);
    }
    ~RawTriangles() {
        glDeleteVertexArrays(1, &vao_);
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
    }
    RawTriangles(const RawTriangles&) = delete;
    RawTriangles& operator=(const RawTriangles&) = delete;

    size_t triangleCount() const { return static_cast<size_t>(indexCount_) / 3; }

    void frame(const eng::Size& design) {
        const eng::AffineTransform projection{2 / design.width, 0, 0, 2 / design.height, -1, -1};
        size_t n = 0;
        for (const Piece& p : pieces_) {
            const eng::AffineTransform m = projection * p.transform;
            for (const eng::Vertex& v : p.vertices) {
                const eng::Vec2 at = m.apply(v.position);
                vertices_[n++] = {at.x,      at.y,      v.texCoord.x, v.texCoord.y,
                                  v.color.r, v.color.g, v.color.b,    v.color.a};
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(eng::GLProgram::of(*eng::Program::getStandard()).getName());
        glUniform1i(eng::GLProgram::of(*eng::Program::getStandard()).getUniformLocation("u_texture"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(V)), vertices_.data(),
                     GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
    }

  private:
    struct V {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };
    std::vector<Piece> pieces_;
    GLuint texture_;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    GLsizei indexCount_ = 0;
    std::vector<V> vertices_;
};

// Records what a tree submits to the window, for the floor: draws into offscreen targets and
// shapes wholly outside the window (which no renderer need draw) are left out; clipped content is
// kept whole, so the floor draws a little more than the frame shows.
class TriangleRecorder : public eng::Renderer {
  public:
    explicit TriangleRecorder(const eng::Size& design) : design_(design) {}
    bool isNull() const override { return false; }
    void drawTriangles(const eng::TrianglesCommand& c) override {
        if (offscreen_ > 0 || c.vertexCount == 0 || outside(c)) return;
        if (coversWindow(c)) pieces.clear();  // nobody draws what cannot show
        RawTriangles::Piece piece;
        piece.vertices.assign(c.vertices, c.vertices + c.vertexCount);
        piece.indices.assign(c.indices, c.indices + c.indexCount);
        piece.transform = c.transform;
        pieces.push_back(std::move(piece));
    }
    void pushRenderTarget(eng::Framebuffer*) override { ++offscreen_; }
    void popRenderTarget() override { --offscreen_; }

    std::vector<RawTriangles::Piece> pieces;

  private:
    // An opaque picture's quad over the whole design, at full opacity.
    bool coversWindow(const eng::TrianglesCommand& c) const {
        if (c.vertexCount != 4 || !c.texture || !c.texture->isOpaque() || c.program ||
            !(c.blend == eng::BlendFunc::alphaPremultiplied()))
            return false;
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (size_t i = 0; i < 4; ++i) {
            if (c.vertices[i].color.a != 255) return false;
            const eng::Vec2 p = c.transform.apply(c.vertices[i].position);
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
        return x0 <= 0 && y0 <= 0 && x1 >= design_.width && y1 >= design_.height;
    }
    bool outside(const eng::TrianglesCommand& c) const {
        bool left = true, right = true, below = true, above = true;
        for (size_t i = 0; i < c.vertexCount; ++i) {
            const eng::Vec2 p = c.transform.apply(c.vertices[i].position);
            left = left && p.x < 0, right = right && p.x > design_.width;
            below = below && p.y < 0, above = above && p.y > design_.height;
        }
        return left || right || below || above;
    }

    eng::Size design_;
    int offscreen_ = 0;
};
