#pragma once
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace eng {

class Node;
class NodeLoaderLibrary;
class SceneAnimationManager;
class SceneProps;

// Builds node trees from scene files (docs/scene-format.md). A file is named by its base name and
// read as "<name>.json" through FileUtils (the scene folder is one of the search paths). One
// reader reads one file at a time; each read makes a new, independent tree. A file among the
// resources is parsed once and kept for later reads (until the folders are set again); one in the
// writable folder is read afresh every time.
//
// Order of the work, which the game's classes rely on:
//  1. Nodes are made depth first, a parent (with its properties) before its children; a custom
//     class is made by its loader, so its init() runs before anything is bound to it.
//  2. Once a node's children are all in place, its selectors are bound, then its member; so
//     bindings run children first, siblings in file order, and a node is complete when bound.
//  3. A nested file is read whole at its place: its "root" targets are its own root.
//  4. When the whole tree stands, each file's autoplay timeline starts (nested files first), then
//     every node that is a SceneLoadedListener is told, children first, the root last.
class SceneReader {
  public:
    // Limits of one load, nested files included: past one, nothing loads (with a log line), so no
    // set of files can make the reader recurse or build without end.
    static constexpr int kMaxDepth = 64;         // nodes nested in one another
    static constexpr size_t kMaxFiles = 256;     // files read, the top one and every include
    static constexpr size_t kMaxNodes = 10'000;  // nodes made

    // Custom classes come from `library` (may be null: every custom type is then unknown).
    explicit SceneReader(NodeLoaderLibrary* library);
    ~SceneReader();
    SceneReader(const SceneReader&) = delete;
    SceneReader& operator=(const SceneReader&) = delete;

    // The root, autoreleased, or null (with a log line) when the file is missing or malformed or
    // its root node is bad. `owner` receives the bindings whose target is "owner" (may be null).
    Node* readNodeGraphFromFile(const std::string& name, Ref* owner = nullptr);
    // Same, from scene text; `name` only labels the log lines.
    Node* readNodeGraphFromString(const std::string& text, const std::string& name, Ref* owner = nullptr);
    // The animation manager of the root read last (null if that read failed).
    SceneAnimationManager* getAnimationManager() const { return manager_.get(); }

  private:
    struct File;
    Node* readTop(const std::string& name, const std::string* text, Ref* owner);
    Node* readFile(const std::string& name);
    Node* readDocument(const rapidjson::Document& doc, const std::string& name);
    Node* readNode(const rapidjson::Value& json, File& file, const Size& parentSize);
    Node* makeNode(const rapidjson::Value& json, File& file, const Size& parentSize, std::string& error);
    static void applyCommon(Node& node, SceneProps& props);
    void readTracks(const rapidjson::Value& json, Node& node, File& file);
    void bindSelectors(const rapidjson::Value& json, Node& node, File& file);
    void bindMember(const rapidjson::Value& json, Node& node, File& file);
    // The object a binding goes to, or null (logged).
    Ref* bindingTarget(const rapidjson::Value& binding, const File& file, const char* what,
                       const std::string& name);

    RefPtr<NodeLoaderLibrary> library_;
    Ref* owner_ = nullptr;
    std::vector<std::string> openFiles_;                   // nesting chain, to refuse a file inside itself
    std::vector<RefPtr<SceneAnimationManager>> managers_;  // every file read, nested first
    std::vector<RefPtr<Node>> loaded_;                     // to be told, in order
    RefPtr<SceneAnimationManager> manager_;
    int depth_ = 0;
    size_t files_ = 0, nodes_ = 0;
    std::string overLimit_;  // the limit the load passed, once it has
};

}  // namespace eng
