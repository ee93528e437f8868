#include "engine/platform/Zip.h"

#include "engine/platform/Log.h"

namespace eng {

// The web build has no ZIP reader yet: house-ad archives are not unpacked there, and so no house ad
// shows. Said in the log, once for each archive asked for.
ZipResult extractZip(const std::string& archivePath, const std::string& folder, uint64_t, const std::vector<std::string>&) {
    ZipResult result;
    result.error = "ZIP archives are not unpacked in the web build";
    LOG_WARN("zip: %s not unpacked into %s: %s", archivePath.c_str(), folder.c_str(), result.error.c_str());
    return result;
}

}  // namespace eng
