// The settings store reading whatever is on disk as settings.json, then writing it back.
#include <fstream>

#include "FuzzSupport.h"
#include "engine/platform/Settings.h"

// The settings store is one shared instance, so each input gets a fresh folder and open must point
// the store at it before any read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = fuzz::freshFolder();
    // The temporary stream closes at the end of this statement, so the input is on disk before
    // open looks for it.
    std::ofstream(folder + "settings.json", std::ios::binary) << fuzz::text(data, size);
    eng::Settings& settings = eng::Settings::getInstance();
    settings.open(folder);
    // Each key is read as five types, whatever type the input gave it.
    for (const char* key : {"coinNum", "BestScore", "DiceInfo", "effect", "DuckPercent"}) {
        settings.getIntegerForKey(key);
        settings.getInteger64ForKey(key);
        settings.getBoolForKey(key);
        settings.getDoubleForKey(key);
        settings.getStringForKey(key);
    }
    settings.setIntegerForKey("coinNum", 1);
    return 0;
}
