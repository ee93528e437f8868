/*
 * Turns a quad's four vertices into an indexed command of two triangles for the backend's
 * drawTriangles.
 */
#include "engine/render/Renderer.h"

namespace eng {

void Renderer::drawQuad(Texture2D* texture, ProgramState* program, const BlendFunc& blend,
                        const Vertex (&quad)[4], const AffineTransform& transform) {
    // Corners 1 and 2 form the shared diagonal; GLRenderer::coversTarget looks for exactly this
    // index order.
    static constexpr uint16_t kIndices[6] = {0, 1, 2, 2, 1, 3};
    TrianglesCommand command;
    command.texture = texture;
    command.program = program;
    command.blend = blend;
    command.vertices = quad;
    command.vertexCount = 4;
    command.indices = kIndices;
    command.indexCount = 6;
    command.transform = transform;
    drawTriangles(command);
}

}  // namespace eng
