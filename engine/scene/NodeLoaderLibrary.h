#pragma once
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/core/Ref.h"

namespace eng {

class Node;

// Makes a fresh instance of one custom class: initialised and autoreleased, or null when its
// initialisation failed.
using NodeLoader = std::function<Node*()>;

// The loader of a class T made with createAutoreleased<T>() (T::init() with no arguments).
template <class T>
NodeLoader nodeLoaderFor() {
    return [] { return static_cast<Node*>(createAutoreleased<T>()); };
}

// Custom type names of scene files -> the loaders of the classes that stand for them.
class NodeLoaderLibrary : public Ref {
  public:
    static NodeLoaderLibrary* create();
    bool init() { return true; }
    // The one library the game registers its classes in; made on first use, kept for the run.
    static NodeLoaderLibrary* getShared();

    // Registering a name again replaces its loader.
    void registerNodeLoader(const std::string& typeName, NodeLoader loader);
    void unregisterNodeLoader(const std::string& typeName);
    // The loader for a type name, or null.
    const NodeLoader* getNodeLoader(const std::string& typeName) const;
    size_t size() const { return loaders_.size(); }

  private:
    std::unordered_map<std::string, NodeLoader> loaders_;
};

}  // namespace eng
