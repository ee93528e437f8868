// The automation script parser with every command the game registers.
#include "FuzzSupport.h"
#include "app/App.h"
#include "app/ScriptRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    static const dj::CommandTable table = dj::makeCommandTable();
    eng::RunConfig config;
    config.renderMode = eng::RunConfig::RenderMode::Headless;
    dj::parseScript(fuzz::text(data, size), table, config);
    return 0;
}
