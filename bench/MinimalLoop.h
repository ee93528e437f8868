/*
 * Draws a fixed list of textured triangles with one GL call per frame. The constructor builds the
 * program, the vertex layout and one merged index buffer that never changes; each frame() then
 * moves the vertices to clip space on the CPU, uploads them and draws. Construction, frame() and
 * destruction all need the same GL context current.
 */
#pragma once
#include <GLES3/gl3.h>

#include <cstdint>
#include <vector>

#include "bench/RawTriangles.h"

// A check on the floor: the same triangles drawn by a loop that shares nothing with the engine (its
// own two-line shaders, buffers and state), so that a cost the floor picks up from the engine's
// objects shows as a gap between the two.
class MinimalLoop {
  public:
    MinimalLoop(const std::vector<RawTriangles::Piece>& pieces, GLuint texture)
        : pieces_(pieces), texture_(texture) {
        program_ = glCreateProgram();
        attach(GL_VERTEX_SHADER,
               "#version 300 es\n"
               "layout(location = 0) in vec2 p; layout(location = 1) in vec2 t; layout(location = 2) in vec4 "
               "c;\n"
               "out vec2 vt; out vec4 vc;\n"
               "void main() { gl_Position = vec4(p, 0.0, 1.0); vt = t; vc = c; }\n");
        attach(GL_FRAGMENT_SHADER,
               "#version 300 es\n"
               "precision mediump float;\n"
               "in vec2 vt; in vec4 vc; uniform sampler2D s; out vec4 o;\n"
               "void main() { o = texture(s, vt) * vc; }\n");
        glLinkProgram(program_);
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ibo_);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glEnableVertexAttribArray(0);
        // Offsets follow V: position at 0, texture coordinates at 8, colour bytes at 16, 20 bytes
        // in all. The colour is normalized, so 255 reaches the shader as 1.0.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(8));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), reinterpret_cast<void*>(16));
        std::vector<uint16_t> indices;
        size_t base = 0;
        for (const RawTriangles::Piece& p : pieces_) {
            // Piece indices count from their own first vertex, so each is shifted by the vertices
            // before it: after a piece of 4, index 2 becomes 6. Being 16-bit, they require at most
            // 65536 vertices in total.
            for (uint32_t i : p.indices) indices.push_back(static_cast<uint16_t>(base + i));
            base += p.vertices.size();
        }
        indexCount_ = static_cast<GLsizei>(indices.size());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(),
                     GL_STATIC_DRAW);
        glBindVertexArray(0);
        // Sized once to the total vertex count, which lets frame() write by position without
        // growing it.
        vertices_.resize(base);
    }
    ~MinimalLoop() {
        glDeleteProgram(program_);
        glDeleteVertexArrays(1, &vao_);
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
    }
    MinimalLoop(const MinimalLoop&) = delete;
    MinimalLoop& operator=(const MinimalLoop&) = delete;

    void frame(const eng::Size& design) {
        // Maps design points to clip space: with 640 x 1388, (0, 0) goes to (-1, -1) and (640,
        // 1388) to (1, 1).
        const eng::AffineTransform projection{2 / design.width, 0, 0, 2 / design.height, -1, -1};
        size_t n = 0;
        for (const RawTriangles::Piece& p : pieces_) {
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
        glUseProgram(program_);
        // The sampler is never set and so reads unit 0, which must be the active unit here, as
        // RawTriangles::frame leaves it.
        glBindTexture(GL_TEXTURE_2D, texture_);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(vao_);
        // The vertex array does not remember this binding, unlike the index buffer's, so the
        // upload needs it made again.
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(V)), vertices_.data(),
                     GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_SHORT, nullptr);
        glBindVertexArray(0);
    }

  private:
    struct V {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };
    void attach(GLenum kind, const char* source) {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program_, shader);
        // Only marks the shader for deletion; it lives until the program it is attached to goes.
        glDeleteShader(shader);
    }

    std::vector<RawTriangles::Piece> pieces_;
    // Borrowed: the destructor leaves it alone, so it must outlive the drawing.
    GLuint texture_;
    GLuint program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
    GLsizei indexCount_ = 0;
    std::vector<V> vertices_;
};
