#pragma once
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/Renderer.h"

// A renderer that keeps copies of the triangles handed to it, in world design points, so node
// geometry can be checked without a GPU.
class RecordingRenderer : public eng::Renderer {
  public:
    struct Draw {
        eng::Texture2D* texture;
        eng::ProgramState* program;
        eng::BlendFunc blend;
        std::vector<eng::Vertex> vertices;  // one per index, transformed to world space
    };

    bool isNull() const override { return false; }
    void drawTriangles(const eng::TrianglesCommand& c) override {
        Draw d{c.texture, c.program, c.blend, {}};
        for (size_t i = 0; i < c.indexCount; ++i) {
            eng::Vertex v = c.vertices[c.indices[i]];
            v.position = c.transform.apply(v.position);
            d.vertices.push_back(v);
        }
        draws.push_back(std::move(d));
    }
    void pushScissor(const eng::Rect& world) override { scissors.push_back(world); }
    void popScissor() override { ++scissorPops; }

    // Visits `node` as the root of a frame.
    void record(eng::Node& node) {
        draws.clear();
        node.visit(*this, eng::AffineTransform::identity());
    }
    // All vertices of every draw.
    std::vector<eng::Vertex> allVertices() const {
        std::vector<eng::Vertex> out;
        for (const Draw& d : draws) out.insert(out.end(), d.vertices.begin(), d.vertices.end());
        return out;
    }
    // Summed area of the drawn triangles (world points²), a check of covered surface.
    double area() const {
        double sum = 0;
        for (const Draw& d : draws)
            for (size_t i = 0; i + 2 < d.vertices.size(); i += 3) {
                const eng::Vec2 &a = d.vertices[i].position, &b = d.vertices[i + 1].position,
                                &c = d.vertices[i + 2].position;
                sum += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
            }
        return sum;
    }

    std::vector<Draw> draws;
    std::vector<eng::Rect> scissors;
    int scissorPops = 0;
};
