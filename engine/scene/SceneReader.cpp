/*
 * Turns scene JSON into a live node tree. readTop() resets the per-load state and gets a parsed
 * document from the given text or, through readFile(), from a cache shared by all readers.
 * readDocument() then sets up an animation manager for that document, and readNode() walks its
 * nodes, recursing into children and, through makeNode(), back into readFile() for nested files. A
 * bad node is logged and dropped while its siblings go on, whereas passing a limit fills
 * overLimit_ and voids the whole load. Autoplay and the loaded calls wait in managers_ and loaded_
 * until the full tree stands.
 */
#include "engine/scene/SceneReader.h"

#include <algorithm>
#include <cstdarg>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Json.h"
#include "engine/platform/Log.h"
#include "engine/scene/NodeKinds.h"
#include "engine/scene/NodeLoaderLibrary.h"
#include "engine/scene/SceneAnimationManager.h"
#include "engine/scene/SceneBinding.h"
#include "engine/scene/SceneProps.h"
#include "engine/ui/Control.h"

namespace eng {
namespace {

// Spellings a selector's "event" may have. The match is exact, case included, and bindSelectors()
// skips a selector whose event is not listed.
const std::pair<const char*, Control::EventType> kEvents[] = {
    {"touchDown", Control::EventType::TouchDown},
    {"dragInside", Control::EventType::DragInside},
    {"dragOutside", Control::EventType::DragOutside},
    {"dragEnter", Control::EventType::DragEnter},
    {"dragExit", Control::EventType::DragExit},
    {"touchUpInside", Control::EventType::TouchUpInside},
    {"touchUpOutside", Control::EventType::TouchUpOutside},
    {"touchCancel", Control::EventType::TouchCancel},
};

// Track names allowed under a timeline in "animations". The property found here also decides in
// parseValue() which JSON shape a keyframe value must have, so a new row needs a case there too.
const std::pair<const char*, SceneTrackProperty> kProperties[] = {
    {"position", SceneTrackProperty::Position}, {"scale", SceneTrackProperty::Scale},
    {"rotation", SceneTrackProperty::Rotation}, {"opacity", SceneTrackProperty::Opacity},
    {"visible", SceneTrackProperty::Visible},   {"spriteFrame", SceneTrackProperty::SpriteFrame},
};

// Values of a keyframe's "ease". A keyframe without one keeps the default of SceneKeyframe, while
// an unknown name makes parseKeyframes() refuse the whole track.
const std::pair<const char*, SceneEase> kEases[] = {
    {"linear", SceneEase::Linear},
    {"in", SceneEase::In},
    {"out", SceneEase::Out},
    {"inOut", SceneEase::InOut},
    {"sineIn", SceneEase::SineIn},
    {"sineOut", SceneEase::SineOut},
    {"sineInOut", SceneEase::SineInOut},
    {"exponentialIn", SceneEase::ExponentialIn},
    {"exponentialOut", SceneEase::ExponentialOut},
    {"exponentialInOut", SceneEase::ExponentialInOut},
    {"backIn", SceneEase::BackIn},
    {"backOut", SceneEase::BackOut},
    {"elasticOut", SceneEase::ElasticOut},
    {"bounceOut", SceneEase::BounceOut},
};

// The value of `name` in one of the tables above.
template <class T, size_t N>
bool lookup(const std::pair<const char*, T> (&table)[N], const std::string& name, T& out) {
    for (const auto& [key, value] : table)
        if (name == key) {
            out = value;
            return true;
        }
    // `out` is untouched here, so a caller's starting value survives a failed lookup.
    return false;
}

// `v` must be a string. Its length is taken from the value, so a NUL inside the text is kept and
// isSafeFileName() can see it.
std::string text(const rapidjson::Value& v) {
    return std::string(v.GetString(), v.GetStringLength());
}

// Null for a missing key and also when `object` is not an object, since FindMember() may only be
// called on objects; callers can therefore pass array items unchecked. The pointer leads into the
// document and is good only while that lives.
const rapidjson::Value* member(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// A missing key, a value of another type and an empty string all come back empty. A caller that
// must tell "missing" from "wrong" asks member() first, as bindingTarget() does.
std::string stringMember(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* v = member(object, key);
    return v && v->IsString() ? text(*v) : std::string();
}

// One line to the log about a file.
__attribute__((format(printf, 2, 3))) void warn(const std::string& file, const char* fmt, ...) {
    // A message longer than 1023 characters is cut, as vsnprintf() stops at the given size and
    // ends the text with a NUL.
    char buffer[1024];
    va_list args;
    va_start(args, fmt);
    vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    LOG_WARN("scene %s: %s", file.c_str(), buffer);
}

// What a node is called in log lines: its name, else its kind.
std::string label(const rapidjson::Value& json) {
    // A value that is not an object has neither key and comes out as "(node)", so a malformed
    // entry can still be logged.
    std::string name = stringMember(json, "name");
    if (!name.empty()) return "\"" + name + "\"";
    std::string kind = stringMember(json, "kind");
    return "(" + (kind.empty() ? std::string("node") : kind) + ")";
}

// A file name from content stays inside the scene folders: relative, no "..", no NUL.
bool isSafeFileName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    // Checks the name piece by piece between slashes. "a/../b" gives "a", then the piece from 2 to
    // 4, which is ".." and refuses the name; "a..b" is one piece and passes. After a trailing
    // slash `start` equals the size, which compare() still accepts as a position, and the empty
    // last piece is harmless.
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

// Converts one keyframe value to the type its property is animated with. False means the shape
// does not fit the property, and parseKeyframes() then refuses the track.
bool parseValue(SceneTrackProperty property, const rapidjson::Value& v, SceneKeyValue& out) {
    Vec2 pair;
    uint8_t opacity;
    switch (property) {
        case SceneTrackProperty::Position:
            if (!SceneProps::toVec2(v, pair)) return false;
            out = pair;
            return true;
        case SceneTrackProperty::Scale:
            // A single number scales both axes, so 2 is stored as the pair (2, 2).
            if (v.IsNumber())
                pair = {v.GetFloat(), v.GetFloat()};
            else if (!SceneProps::toVec2(v, pair))
                return false;
            out = pair;
            return true;
        case SceneTrackProperty::Rotation:
            if (!v.IsNumber()) return false;
            out = v.GetFloat();
            return true;
        case SceneTrackProperty::Opacity:
            if (!SceneProps::toOpacity(v, opacity)) return false;
            // Stored as a float, as rotation is: 128 becomes 128.0.
            out = static_cast<float>(opacity);
            return true;
        case SceneTrackProperty::Visible:
            if (!v.IsBool()) return false;
            out = v.GetBool();
            return true;
        case SceneTrackProperty::SpriteFrame:
            if (!v.IsString()) return false;
            out = text(v);
            return true;
    }
    return false;
}

// The keyframes of one track, or an empty list with `error` set.
std::vector<SceneKeyframe> parseKeyframes(SceneTrackProperty property, const rapidjson::Value& json,
                                          std::string& error) {
    // One bad keyframe discards the whole list, so a track is never added with some of its keys
    // missing. `error` must be empty on entry, because the loop takes any text in it for a
    // failure.
    std::vector<SceneKeyframe> keys;
    if (!json.IsArray() || json.Empty()) {
        error = "keyframes must be a non-empty array";
        return {};
    }
    for (const rapidjson::Value& k : json.GetArray()) {
        SceneKeyframe key;
        const rapidjson::Value* t = member(k, "t");
        const rapidjson::Value* value = member(k, "value");
        // The order of these tests matters: `t` is known to be a number before it is compared with
        // the previous key. Equal times pass, so 0, 0.5, 0.5 is accepted and 0, 0.5, 0.2 is not.
        if (!t || !t->IsNumber() || t->GetFloat() < 0)
            error = "a keyframe needs a time \"t\" of at least 0";
        else if (!keys.empty() && t->GetFloat() < keys.back().time)
            error = "keyframes must be in time order";
        else if (!value || !parseValue(property, *value, key.value))
            error = "a keyframe has a bad \"value\"";
        if (!error.empty()) return {};
        key.time = t->GetFloat();
        if (const rapidjson::Value* ease = member(k, "ease")) {
            if (!ease->IsString() || !lookup(kEases, text(*ease), key.ease)) {
                error = "unknown \"ease\"";
                return {};
            }
        }
        if (const rapidjson::Value* rate = member(k, "rate")) {
            // Zero is refused along with negative rates. Without a "rate" the default of
            // SceneKeyframe stays.
            if (!rate->IsNumber() || rate->GetFloat() <= 0) {
                error = "\"rate\" must be a number above 0";
                return {};
            }
            key.easeRate = rate->GetFloat();
        }
        keys.push_back(std::move(key));
    }
    return keys;
}

// The text parsed, or null with a log line.
std::shared_ptr<const rapidjson::Document> parseScene(const std::string& text, const std::string& name) {
    auto doc = std::make_shared<rapidjson::Document>();
    std::string problem;
    if (!parseJson(text, *doc, problem)) {
        warn(name, "not valid JSON: %s", problem.c_str());
        return nullptr;
    }
    return doc;
}

// Scene files among the resources, parsed, by full path: the resources do not change while the
// game runs, and a piece or a popup is built from its file again and again. Dropped when the
// folders are set again.
struct KeptScenes {
    uint64_t foldersVersion = 0;
    std::unordered_map<std::string, std::shared_ptr<const rapidjson::Document>> byPath;
};

// One cache for the whole process, built on first use, so separate readers share the parsed
// documents.
KeptScenes& keptScenes() {
    static KeptScenes kept;
    return kept;
}

// The parsed file at `path` (a name through the search paths), or null with a log line.
std::shared_ptr<const rapidjson::Document> sceneFile(const std::string& path, const std::string& name) {
    FileUtils& files = FileUtils::getInstance();
    // The cache key is the resolved path, so two names that lead to the same file share one
    // document.
    const std::string full = files.fullPathForFilename(path);
    KeptScenes& kept = keptScenes();
    // After a change of folders the same name may resolve to another file, so everything kept is
    // dropped before the lookup. A document still being read survives this, because readFile()
    // holds its own shared pointer.
    if (kept.foldersVersion != files.foldersVersion()) {
        kept.byPath.clear();
        kept.foldersVersion = files.foldersVersion();
    }
    if (auto it = kept.byPath.find(full); it != kept.byPath.end()) return it->second;
    // An empty path means the name was not found, and is treated like a file that cannot be read.
    // Neither this failure nor a parse error is kept, so the next request tries the file again.
    std::optional<std::string> text = full.empty() ? std::nullopt : files.getStringFromFile(full);
    if (!text) {
        warn(name, "cannot read %s", path.c_str());
        return nullptr;
    }
    std::shared_ptr<const rapidjson::Document> doc = parseScene(*text, name);
    // The writable folder's files (house ads) may be unpacked anew while the game runs.
    if (doc && !files.isInWritableFolder(full)) kept.byPath.emplace(full, doc);
    return doc;
}

}  // namespace

// State of one file while its nodes are read. A nested file gets its own, which keeps its
// timelines and its "root" bindings apart from those of the file around it. `root` stays null
// until readNode() has made the first node.
struct SceneReader::File {
    std::string name;
    RefPtr<SceneAnimationManager> manager;
    Node* root = nullptr;
};

SceneReader::SceneReader(NodeLoaderLibrary* library) : library_(library) {}
SceneReader::~SceneReader() = default;

Node* SceneReader::readNodeGraphFromFile(const std::string& name, Ref* owner) {
    return readTop(name, nullptr, owner);
}

Node* SceneReader::readNodeGraphFromString(const std::string& text, const std::string& name, Ref* owner) {
    return readTop(name, &text, owner);
}

Node* SceneReader::readTop(const std::string& name, const std::string* text, Ref* owner) {
    // Clears what an earlier read left behind, so a reader can be used again.
    // getAnimationManager() gives null from here until this read succeeds.
    owner_ = owner;
    manager_.reset();
    depth_ = 0;
    // readFile() counts each file it is asked for, but scene text does not pass through it, so the
    // text is counted here as the first file.
    files_ = text ? 1 : 0;
    nodes_ = 0;
    overLimit_.clear();
    Node* root = nullptr;
    if (!text)
        root = readFile(name);
    else if (std::shared_ptr<const rapidjson::Document> doc = parseScene(*text, name))
        root = readDocument(*doc, name);
    // Checked even when a root came back: a limit hit deep in the tree only makes that child null,
    // and its parents are still returned.
    if (!overLimit_.empty()) {
        warn(name, "%s; nothing loaded", overLimit_.c_str());
        root = nullptr;  // the partial tree goes with the autorelease pool
    }
    if (root) {
        // Finds the manager that readNode() attached to the root. A root cannot be a file node, so
        // no second manager competes for it.
        manager_ = SceneAnimationManager::of(root);
        for (auto& manager : managers_)
            if (!manager->getAutoPlaySequenceName().empty())
                manager->runAnimationsForSequenceNamed(manager->getAutoPlaySequenceName());
        // The cast cannot give null, because readNode() queues nothing but listeners.
        for (auto& node : loaded_) dynamic_cast<SceneLoadedListener*>(node.get())->onNodeLoaded(node.get());
    }
    // Drops the references that kept managers and nodes alive during the load, and forgets the
    // owner, which is a plain pointer that may not outlive this call.
    managers_.clear();
    loaded_.clear();
    owner_ = nullptr;
    return root;
}

Node* SceneReader::readFile(const std::string& name) {
    // Counts requests, not disk reads: a file taken from the cache counts again. The 257th request
    // is the one that fails.
    if (++files_ > kMaxFiles) {
        overLimit_ = "more than " + std::to_string(kMaxFiles) + " files read in one load";
        return nullptr;
    }
    if (!isSafeFileName(name)) {
        LOG_WARN("scene file name \"%s\" is not allowed", name.c_str());
        return nullptr;
    }
    // "menu" becomes "menu.json" and "menu.json" stays as it is. The size test comes first so that
    // the subtraction cannot wrap for short names.
    bool hasSuffix = name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0;
    std::string path = hasSuffix ? name : name + ".json";
    std::shared_ptr<const rapidjson::Document> doc = sceneFile(path, name);
    return doc ? readDocument(*doc, name) : nullptr;
}

Node* SceneReader::readDocument(const rapidjson::Document& doc, const std::string& name) {
    // openFiles_ holds just the chain of files being read now, not all that were read. A file may
    // therefore be included twice side by side, but not from within itself.
    if (std::find(openFiles_.begin(), openFiles_.end(), name) != openFiles_.end()) {
        warn(name, "the file includes itself");
        return nullptr;
    }
    const rapidjson::Value* rootJson = member(doc, "root");
    if (!rootJson || !rootJson->IsObject() || stringMember(*rootJson, "kind") == "file") {
        // A nested file as the root would have two sets of timelines for one node.
        warn(name, "no \"root\" node object, or the root is a file node");
        return nullptr;
    }

    // The manager is made even for a file without timelines, so that each root has one attached.
    File file{name, SceneAnimationManager::create(), nullptr};
    if (const rapidjson::Value* timelines = member(doc, "timelines")) {
        if (!timelines->IsArray()) {
            warn(name, "\"timelines\" must be an array; ignored");
        } else {
            // Timelines must be registered before the nodes are read, as readTracks() ignores
            // animations of a sequence the manager does not know.
            for (const rapidjson::Value& t : timelines->GetArray()) {
                const rapidjson::Value* length = member(t, "length");
                std::string timeline = stringMember(t, "name");
                if (timeline.empty() || !length || !length->IsNumber() || length->GetFloat() < 0)
                    warn(name, "a timeline needs a \"name\" and a \"length\" of at least 0; skipped");
                else if (!file.manager->addSequence(timeline, length->GetFloat()))
                    warn(name, "timeline \"%s\" appears twice; the second is skipped", timeline.c_str());
            }
        }
    }
    if (member(doc, "autoplay")) {
        std::string autoplay = stringMember(doc, "autoplay");
        if (file.manager->hasSequence(autoplay))
            file.manager->setAutoPlaySequenceName(autoplay);
        else
            warn(name, "\"autoplay\" names no timeline; ignored");
    }

    // The name must be on the chain during the whole descent and be taken off before any return,
    // or a later include of the same file would be refused.
    openFiles_.push_back(name);
    // A root has no parent here, so "%" positions are shares of the window size. For a nested
    // file, a "position" on the including node is applied afterwards by makeNode(), against the
    // real parent's size.
    Node* root = readNode(*rootJson, file, Director::getInstance()->getWinSize());
    openFiles_.pop_back();
    if (!root) {
        warn(name, "its root node is bad; nothing loaded");
        return nullptr;
    }
    // Queued after the nodes are read, so the managers of nested files are already in the list and
    // start first.
    managers_.push_back(file.manager);
    return root;
}

// Builds one node with its subtree, or returns null after taking back what it queued. A null child
// is simply left out by its parent.
Node* SceneReader::readNode(const rapidjson::Value& json, File& file, const Size& parentSize) {
    // Once a limit is passed nothing more is counted, and every later call returns at once, so the
    // rest of the walk ends quickly. An include counts as two nodes and two levels: the file node
    // and the root of its file.
    if (overLimit_.empty() && ++nodes_ > kMaxNodes)
        overLimit_ = "more than " + std::to_string(kMaxNodes) + " nodes";
    if (overLimit_.empty() && depth_ >= kMaxDepth)
        overLimit_ = "nodes nested more than " + std::to_string(kMaxDepth) + " deep";
    if (!overLimit_.empty()) return nullptr;
    // Lowers the depth again on every way out of the function, of which there are several.
    struct Deeper {
        int& depth;
        explicit Deeper(int& d) : depth(++d) {}
        ~Deeper() { --depth; }
    } deeper(depth_);

    // Remembers the queue lengths because a nested file may load well and queue its entries before
    // the including node turns out to have a bad property.
    size_t loadedMark = loaded_.size(), managersMark = managers_.size();
    std::string error;
    Node* node = makeNode(json, file, parentSize, error);
    // No line for each node in this case: readTop() reports the limit once for the whole load.
    if (!node && !overLimit_.empty()) return nullptr;
    if (!node) {
        warn(file.name, "node %s skipped: %s", label(json).c_str(), error.c_str());
        // Forget what a nested file of the skipped node had queued.
        loaded_.resize(loadedMark);
        managers_.resize(managersMark);
        return nullptr;
    }
    bool nested = stringMember(json, "kind") == "file";
    // The first node to get here is the file's root, since children are read further down. It has
    // to be known before any binding, as bindingTarget() hands it out for "root".
    if (!file.root) {
        file.root = node;
        file.manager->attachTo(node);  // before its own tracks: the manager must not hold its root
    }
    // For a file node these tracks go to the including file's manager, beside those the nested
    // file gave to its own.
    readTracks(json, *node, file);

    if (const rapidjson::Value* children = member(json, "children")) {
        if (nested) {
            warn(file.name, "node %s: a file node takes no children; ignored", label(json).c_str());
        } else if (!children->IsArray()) {
            warn(file.name, "node %s: \"children\" must be an array; ignored", label(json).c_str());
        } else {
            // The node already has its own size, so a child at "50%" in a node 200 wide lands at x
            // = 100. Adding children as they are read keeps the file order.
            for (const rapidjson::Value& c : children->GetArray())
                if (Node* child = readNode(c, file, node->getContentSize())) node->addChild(child);
        }
    }
    bindSelectors(json, *node, file);
    bindMember(json, *node, file);
    // A nested root was queued by its own file.
    if (!nested && dynamic_cast<SceneLoadedListener*>(node)) loaded_.emplace_back(node);
    return node;
}

// Makes the node and gives it its properties, but does not touch children, tracks or bindings. On
// null, `error` holds the reason for the log, unless a limit was passed, in which case readNode()
// does not use it.
Node* SceneReader::makeNode(const rapidjson::Value& json, File& file, const Size& parentSize,
                            std::string& error) {
    if (!json.IsObject()) {
        error = "not an object";
        return nullptr;
    }
    SceneProps props(json, parentSize);
    std::string kindName = props.getString("kind", "node");
    std::string className = props.getString("class");
    Node* node = nullptr;
    if (kindName == "file") {
        std::string fileName = props.getString("file");
        if (!className.empty())
            warn(file.name, "node %s: a file node takes its class from its file; \"class\" ignored",
                 label(json).c_str());
        // The result is the nested file's finished root itself, without a wrapper. Common
        // properties on the file node are applied below and so override those the root got from
        // its own file.
        node = fileName.empty() ? nullptr : readFile(fileName);
        if (!node)
            error = fileName.empty() ? "a file node needs \"file\""
                                     : "its file \"" + fileName + "\" did not load";
    } else {
        const NodeKind* kind = NodeKindRegistry::getInstance().find(kindName);
        if (!kind) {
            error = "unknown kind \"" + kindName + "\"";
            return nullptr;
        }
        // A class is looked up only when one is named and there is a library; otherwise the node
        // is made by its kind.
        const NodeLoader* loader =
            className.empty() || !library_ ? nullptr : library_->getNodeLoader(className);
        if (loader) {
            node = (*loader)();
            if (!node) error = "class \"" + className + "\" failed to initialise";
        } else {
            if (!className.empty())
                warn(file.name, "node %s: unknown class \"%s\"; made a plain one instead",
                     label(json).c_str(), className.c_str());
            // Any file can be viewed alone: an unknown container class stands as a plain layer.
            bool container = kindName == "node" || kindName == "layer";
            node = !className.empty() && container ? Layer::create() : kind->make();
            if (!node) error = "could not be made";
        }
        // The kind's own properties come before the common ones, so an explicit "size" wins over a
        // size the kind may set, such as that of a picture.
        if (node) kind->apply(*node, props);
    }
    if (!node) return nullptr;
    applyCommon(*node, props);
    // Asked last, so a wrong shape met in any of the reads above drops the node, even though
    // fallback values have already been applied to it.
    if (!props.ok()) {
        error = props.error();
        return nullptr;
    }
    return node;
}

// Sets only what the JSON names; an absent key leaves whatever the class, the kind or a nested
// file has set.
void SceneReader::applyCommon(Node& node, SceneProps& props) {
    if (props.has("name")) node.setName(props.getString("name"));
    if (props.has("tag")) node.setTag(props.getInt("tag"));
    if (props.has("z")) node.setLocalZOrder(props.getInt("z"));
    if (props.has("ignoreAnchor")) node.setIgnoreAnchorPointForPosition(props.getBool("ignoreAnchor"));
    if (props.has("anchor")) node.setAnchorPoint(props.getVec2("anchor"));
    if (props.has("size")) node.setContentSize(props.getSize("size"));
    if (props.has("position")) node.setPosition(props.getPosition("position"));
    if (const rapidjson::Value* scale = props.find("scale")) {
        if (scale->IsNumber())
            node.setScale(scale->GetFloat());
        else {
            Vec2 s = props.getVec2("scale", {1, 1});
            node.setScale(s.x, s.y);
        }
    }
    // After "scale", so one axis can be overridden: "scale" 2 with "scaleX" 3 gives 3 across and 2
    // up.
    if (props.has("scaleX")) node.setScaleX(props.getFloat("scaleX"));
    if (props.has("scaleY")) node.setScaleY(props.getFloat("scaleY"));
    if (props.has("rotation")) node.setRotation(props.getFloat("rotation"));
    if (props.has("opacity")) node.setOpacity(props.getOpacity("opacity"));
    if (props.has("color")) node.setColor(props.getColor("color"));
    if (props.has("visible")) node.setVisible(props.getBool("visible", true));
}

// Mistakes here cost a timeline or a track, not the node. The file's manager must already be
// attached to its root, which readNode() sees to.
void SceneReader::readTracks(const rapidjson::Value& json, Node& node, File& file) {
    const rapidjson::Value* animations = member(json, "animations");
    if (!animations) return;
    if (!animations->IsObject()) {
        warn(file.name, "node %s: \"animations\" must be an object; ignored", label(json).c_str());
        return;
    }
    for (const auto& timeline : animations->GetObject()) {
        std::string sequence = text(timeline.name);
        if (!file.manager->hasSequence(sequence) || !timeline.value.IsObject()) {
            warn(file.name, "node %s: animations of \"%s\" ignored: no such timeline, or not an object",
                 label(json).c_str(), sequence.c_str());
            continue;
        }
        for (const auto& track : timeline.value.GetObject()) {
            // `error` is new for each track, so a bad one does not spoil the next.
            std::string propertyName = text(track.name), error;
            SceneTrackProperty property = SceneTrackProperty::Position;
            std::vector<SceneKeyframe> keys;
            if (!lookup(kProperties, propertyName, property))
                error = "unknown property";
            else if (property == SceneTrackProperty::SpriteFrame && !dynamic_cast<Sprite*>(&node))
                error = "only sprites change frames";
            else
                keys = parseKeyframes(property, track.value, error);
            if (error.empty())
                file.manager->addTrack(&node, sequence, property, std::move(keys));
            else
                warn(file.name, "node %s: track \"%s\" of \"%s\" skipped: %s", label(json).c_str(),
                     propertyName.c_str(), sequence.c_str(), error.c_str());
        }
    }
}

// `what` and `name` serve the log lines alone. A missing "target" means "root", but one that is
// not a string reads as empty and is refused.
Ref* SceneReader::bindingTarget(const rapidjson::Value& binding, const File& file, const char* what,
                                const std::string& name) {
    std::string target = member(binding, "target") ? stringMember(binding, "target") : "root";
    if (target == "root") return file.root;
    if (target == "owner") {
        if (!owner_)
            warn(file.name, "%s \"%s\" is bound to the owner, but there is none", what, name.c_str());
        return owner_;
    }
    warn(file.name, "%s \"%s\": \"target\" must be \"root\" or \"owner\"", what, name.c_str());
    return nullptr;
}

// Runs after the children are in place. Each selector stands alone: a bad one is skipped and the
// others are still bound.
void SceneReader::bindSelectors(const rapidjson::Value& json, Node& node, File& file) {
    const rapidjson::Value* selectors = member(json, "selectors");
    if (!selectors) return;
    auto* control = dynamic_cast<Control*>(&node);
    if (!control || !selectors->IsArray()) {
        warn(file.name, "node %s: \"selectors\" need a control and an array; ignored", label(json).c_str());
        return;
    }
    for (const rapidjson::Value& s : selectors->GetArray()) {
        std::string name = stringMember(s, "name");
        Control::EventType event = Control::EventType::TouchUpInside;
        if (name.empty() || !lookup(kEvents, stringMember(s, "event"), event)) {
            warn(file.name, "node %s: a selector needs a \"name\" and a known \"event\"; skipped",
                 label(json).c_str());
            continue;
        }
        Ref* target = bindingTarget(s, file, "selector", name);
        // Casting a null target gives null, so this needs no test of its own. When there is no
        // target, bindingTarget() has already logged it and the warning below stays silent.
        auto* resolver = dynamic_cast<SceneSelectorResolver*>(target);
        Control::Handler handler = resolver ? resolver->resolveSelector(target, name) : nullptr;
        if (handler)
            control->addHandler(event, std::move(handler), name);
        else if (target)
            warn(file.name, "no selector \"%s\" on its target", name.c_str());
    }
}

void SceneReader::bindMember(const rapidjson::Value& json, Node& node, File& file) {
    const rapidjson::Value* binding = member(json, "member");
    if (!binding) return;
    std::string name = stringMember(*binding, "name");
    if (name.empty()) {
        warn(file.name, "node %s: \"member\" needs a \"name\"; ignored", label(json).c_str());
        return;
    }
    Ref* target = bindingTarget(*binding, file, "member", name);
    // The target has to implement SceneMemberAssigner and accept the name; failing either gives
    // the same line. The node stays in the tree whether or not it was assigned.
    auto* assigner = dynamic_cast<SceneMemberAssigner*>(target);
    if (target && !(assigner && assigner->assignMember(target, name, &node)))
        warn(file.name, "no member \"%s\" on its target", name.c_str());
}

}  // namespace eng
