/*
 * Maps custom type names to loader functions, with one shared instance held for the whole run.
 */
#include "engine/scene/NodeLoaderLibrary.h"

namespace eng {

NodeLoaderLibrary* NodeLoaderLibrary::create() {
    return createAutoreleased<NodeLoaderLibrary>();
}

NodeLoaderLibrary* NodeLoaderLibrary::getShared() {
    static RefPtr<NodeLoaderLibrary> shared(create());
    return shared.get();
}

void NodeLoaderLibrary::registerNodeLoader(const std::string& typeName, NodeLoader loader) {
    // An empty loader is ignored and leaves an existing entry in place, so getNodeLoader never
    // returns one that cannot be called.
    if (loader) loaders_[typeName] = std::move(loader);
}

void NodeLoaderLibrary::unregisterNodeLoader(const std::string& typeName) {
    loaders_.erase(typeName);
}

const NodeLoader* NodeLoaderLibrary::getNodeLoader(const std::string& typeName) const {
    auto it = loaders_.find(typeName);
    return it == loaders_.end() ? nullptr : &it->second;
}

}  // namespace eng
