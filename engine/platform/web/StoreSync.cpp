#include "engine/platform/StoreSync.h"

#include <emscripten.h>

namespace eng::storesync {
namespace {

// The page mounts the writable folder on IDBFS before the game starts (app/web/main.cpp).
// JavaScript, laid out as JavaScript.
// clang-format off
EM_JS(void, syncToIndexedDb, (), {
    const sync = Module.dicejarStore || (Module.dicejarStore = {running: false, again: false, done: 0});
    if (sync.running) {
        sync.again = true;
        return;
    }
    sync.running = true;
    FS.syncfs(false, function(error) {
        sync.running = false;
        if (error) console.warn("store: cannot copy the saved files to IndexedDB: " + error);
        else sync.done++;
        if (sync.again) {
            sync.again = false;
            _dicejar_sync_again();
        }
    });
});
// clang-format on

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void dicejar_sync_again() {
    syncToIndexedDb();
}

void fileWritten() {
    syncToIndexedDb();
}

}  // namespace eng::storesync
