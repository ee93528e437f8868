/*
 * Ties the type names written in scene files to the game's C++ classes and builds node trees from
 * those files. A fixed table pairs each name with a loader; registration copies the table's pairs
 * into the engine's shared library, and loading hands that same library to a reader. Registration
 * has to run before the first load, since loading does not trigger it. The singleton holds no
 * loader data itself, so the two steps meet only in the shared library.
 */
#include "Classes/LoadlytInstance.h"

#include <utility>
#include <vector>

#include "Classes/CountDownLayer.h"
#include "Classes/CrushRocket.h"
#include "Classes/DailySign.h"
#include "Classes/DailyTaskLayer.h"
#include "Classes/DropItemsLayer.h"
#include "Classes/DuckBarLayer.h"
#include "Classes/GameHallLayer.h"
#include "Classes/GameOverLayer.h"
#include "Classes/GradeLayer.h"
#include "Classes/InterLayer.h"
#include "Classes/KeyHelpLayer.h"
#include "Classes/MagicHelpLayer.h"
#include "Classes/QvIcon.h"
#include "Classes/RestartAskLayer.h"
#include "Classes/RewardCoinLayer.h"
#include "Classes/RocketFire.h"
#include "Classes/RotiDiceLayer.h"
#include "Classes/SettingLayer.h"
#include "Classes/StatsLayer.h"
#include "Classes/TaskLoseLayer.h"
#include "Classes/TaskTipLayer.h"
#include "Classes/TaskWin.h"
#include "Classes/TipLayer.h"
#include "engine/scene/NodeLoaderLibrary.h"
#include "engine/scene/SceneReader.h"

LoadlytInstance* LoadlytInstance::instance_ = nullptr;

namespace {
// Scene-file type names and the game classes that stand for them, in order of registration. Each
// class adds its line: {"TypeName", eng::nodeLoaderFor<ClassName>()}.
const std::vector<std::pair<const char*, eng::NodeLoader>>& gameLoaders() {
    // Built on the first call and kept for the rest of the run. The left-hand names are data
    // matched against scene files, so they need not equal the class names: a node of type "setup"
    // becomes a SettingLayer. Renaming a class leaves its key alone; changing a key means changing
    // the scene files too.
    static const std::vector<std::pair<const char*, eng::NodeLoader>> loaders = {
        {"GameStartLayer", eng::nodeLoaderFor<GameHallLayer>()},
        {"setup", eng::nodeLoaderFor<SettingLayer>()},
        {"overLayer2", eng::nodeLoaderFor<GameOverLayer>()},
        {"shaizizhuan", eng::nodeLoaderFor<RotiDiceLayer>()},
        {"countdown", eng::nodeLoaderFor<CountDownLayer>()},
        {"efxCrush_S_H", eng::nodeLoaderFor<CrushRocket>()},
        {"efxCrush_S_H_OO", eng::nodeLoaderFor<RocketFire>()},
        {"wuxing", eng::nodeLoaderFor<GradeLayer>()},
        {"SignLayer", eng::nodeLoaderFor<DailySign>()},
        {"TipLayer", eng::nodeLoaderFor<TipLayer>()},
        {"RewardCoinLayer", eng::nodeLoaderFor<RewardCoinLayer>()},
        {"MagicHelpLayer", eng::nodeLoaderFor<MagicHelpLayer>()},
        {"DailyTaskLayer", eng::nodeLoaderFor<DailyTaskLayer>()},
        {"TaskTipLayer", eng::nodeLoaderFor<TaskTipLayer>()},
        {"TaskWin", eng::nodeLoaderFor<TaskWin>()},
        {"TaskLose", eng::nodeLoaderFor<TaskLoseLayer>()},
        {"InterLayer", eng::nodeLoaderFor<InterLayer>()},
        {"QvIcon", eng::nodeLoaderFor<QvIcon>()},
        {"KeyHelpLayer", eng::nodeLoaderFor<KeyHelpLayer>()},
        {"RestartAskLayer", eng::nodeLoaderFor<RestartAskLayer>()},
        {"DuckBarLayer", eng::nodeLoaderFor<DuckBarLayer>()},
        {"DropItemsLayer", eng::nodeLoaderFor<DropItemsLayer>()},
        {"StatsLayer", eng::nodeLoaderFor<StatsLayer>()},
    };
    return loaders;
}
}  // namespace

LoadlytInstance* LoadlytInstance::getInstance() {
    // Created on first use, and again on the first call after clearInstance. The reference that
    // comes with `new` belongs to instance_.
    if (!instance_) instance_ = new LoadlytInstance();
    return instance_;
}

void LoadlytInstance::clearInstance() {
    if (instance_) instance_->release();
    // Without this reset, getInstance would go on handing out the released object.
    instance_ = nullptr;
}

void LoadlytInstance::registerNodeLoaderLibrary() {
    eng::NodeLoaderLibrary* library = eng::NodeLoaderLibrary::getShared();
    for (const auto& [typeName, loader] : gameLoaders()) library->registerNodeLoader(typeName, loader);
}

eng::Node* LoadlytInstance::load(const std::string& path, eng::Ref* owner) {
    // Uses no member of this object, so loads share nothing here but the library.
    eng::SceneReader reader(eng::NodeLoaderLibrary::getShared());
    return reader.readNodeGraphFromFile(path, owner);
}
