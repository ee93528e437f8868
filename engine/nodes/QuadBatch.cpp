/*
 * Splits a list of quads into triangle commands that each stay inside the range of 16-bit indices.
 * The index list is built on first use and then shared, since each command counts its vertices
 * from its own first one.
 */
#include "engine/nodes/QuadBatch.h"

namespace eng {
namespace {

// 65535 / 4 gives 16383 quads, or 65532 vertices, so the highest index, 65531, fits uint16_t.
constexpr size_t kQuadsPerCommand = 65535 / 4;

// The index pattern of kQuadsPerCommand quads, shared by every command.
const std::vector<uint16_t>& quadIndices() {
    static const std::vector<uint16_t> indices = [] {
        std::vector<uint16_t> out;
        out.reserve(kQuadsPerCommand * 6);
        for (size_t q = 0; q < kQuadsPerCommand; ++q) {
            auto base = static_cast<uint16_t>(q * 4);
            for (uint16_t i : {0, 1, 2, 2, 1, 3}) out.push_back(static_cast<uint16_t>(base + i));
        }
        return out;
    }();
    return indices;
}

}  // namespace

void drawQuads(Renderer& renderer, Texture2D* texture, ProgramState* program, const BlendFunc& blend,
               const std::vector<Vertex>& quads, const AffineTransform& transform) {
    const size_t count = quads.size() / 4;
    for (size_t first = 0; first < count; first += kQuadsPerCommand) {
        // The last command takes the remainder: 20000 quads go out as 16383 and then 3617.
        size_t n = std::min(kQuadsPerCommand, count - first);
        TrianglesCommand command;
        command.texture = texture;
        command.program = program;
        command.blend = blend;
        command.vertices = quads.data() + first * 4;
        command.vertexCount = n * 4;
        command.indices = quadIndices().data();
        command.indexCount = n * 6;
        command.transform = transform;
        renderer.drawTriangles(command);
    }
}

}  // namespace eng
