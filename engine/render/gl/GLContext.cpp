#include "engine/render/gl/GLContext.h"

#include <vector>

namespace eng {

GLContext& GLContext::getInstance() {
    // Never destroyed: resources freed during static teardown still unregister here.
    static GLContext* instance = new GLContext();
    return *instance;
}

GLResource::GLResource() {
    GLContext& context = GLContext::getInstance();
    order_ = context.nextOrder_++;
    context.resources_[order_] = this;
}

GLResource::~GLResource() {
    GLContext::getInstance().resources_.erase(order_);
}

void GLContext::attached() {
    current_ = true;
    // A restore may make further resources (a texture reloading through the cache); take a snapshot.
    std::vector<GLResource*> snapshot;
    for (auto& [order, resource] : resources_) snapshot.push_back(resource);
    for (GLResource* resource : snapshot) resource->restoreGL();
}

void GLContext::detaching() {
    for (auto it = resources_.rbegin(); it != resources_.rend(); ++it) it->second->releaseGL();
    current_ = false;
}

}  // namespace eng
