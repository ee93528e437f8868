#include "host/DesktopHost.h"

#include "engine/platform/Log.h"

namespace host {

// The web build checks no house-ad archive (it unpacks none either): every check fails, so no
// house ad shows there. Said once in the log.
std::string sha256OfFile(const std::string& path) {
    static bool said = false;
    if (!said)
        LOG_WARN("house ads: archives are not checked or unpacked in the web build; no house ad shows");
    said = true;
    return "";
}

}  // namespace host
