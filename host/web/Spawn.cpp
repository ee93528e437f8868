#include "host/LinkOpener.h"

#include <emscripten.h>

#include "engine/platform/Log.h"

namespace host {
namespace {

// JavaScript, laid out as JavaScript.
// clang-format off
EM_JS(int, openInNewTab, (const char* url), {
    return window.open(UTF8ToString(url), "_blank", "noopener") !== null || true;
});
// clang-format on

}  // namespace

// A page starts no programs. The one program the host starts is the link opener (`xdg-open URL`,
// its URL already checked as a web link): in the browser the link opens in a new tab instead.
bool spawnDetached(const std::vector<std::string>& argv) {
    if (argv.size() != 2 || argv[0] != "xdg-open") {
        LOG_WARN("a page cannot start %s", argv.empty() ? "nothing" : argv[0].c_str());
        return false;
    }
    return openInNewTab(argv[1].c_str()) != 0;
}

}  // namespace host
