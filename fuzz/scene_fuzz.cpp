// Scene files: a node tree with its properties, bindings and timelines (custom classes stand as
// plain layers; nested files resolve against an empty folder).
#include "FuzzSupport.h"
#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/SceneReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        const std::string& folder = fuzz::freshFolder();
        eng::FileUtils::getInstance().setResourceRoot(folder);
        eng::FileUtils::getInstance().setWritablePath(folder);
        eng::Director::getInstance()->setRenderer(nullptr);
        return true;
    }();
    (void)ready;
    eng::SceneReader reader(nullptr);
    reader.readNodeGraphFromString(fuzz::text(data, size), "fuzz");
    eng::AutoreleasePool::getInstance().clear();
    return 0;
}
