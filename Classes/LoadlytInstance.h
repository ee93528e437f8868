#pragma once
#include <string>

#include "engine/core/Ref.h"

namespace eng {
class Node;
}

// The registry of the game's scene-file classes: it registers each class under its type name in
// the shared node-loader library, once per run, and loads scene files with them.
class LoadlytInstance : public eng::Ref {
  public:
    static LoadlytInstance* getInstance();
    static void clearInstance();

    // Makes the shared loader library if there is none, then registers every game class in it.
    void registerNodeLoaderLibrary();
    // Reads the scene file of that base name with a new reader on the shared library; `owner`
    // (may be null) receives the file's owner bindings. The root, autoreleased, or null.
    eng::Node* load(const std::string& path, eng::Ref* owner);

  private:
    LoadlytInstance() = default;
    static LoadlytInstance* instance_;
};
