#pragma once
#include <vector>

#include "engine/render/Renderer.h"

namespace eng {

// Draws quads given four vertices each (bottom-left, bottom-right, top-left, top-right), in as
// few commands as the renderer's 65535-vertex limit allows.
void drawQuads(Renderer& renderer, Texture2D* texture, ProgramState* program, const BlendFunc& blend,
               const std::vector<Vertex>& quads, const AffineTransform& transform);

}  // namespace eng
