#pragma once
#include "engine/core/Types.h"

namespace eng {

// What nodes draw through. The null backend ignores everything; the GL backend batches.
// Nodes hand over their world transform and display colour; everything else is backend-specific
// and reached through the concrete renderer by the node kinds that need it.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual bool isNull() const { return true; }
    virtual void beginFrame(const Size& designSize, const Color4F& clear) {}
    virtual void endFrame() {}
};

class NullRenderer : public Renderer {};

}  // namespace eng
