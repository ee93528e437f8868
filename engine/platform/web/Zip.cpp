#include "engine/platform/Zip.h"

#include "engine/platform/Log.h"

namespace eng {

namespace {

// The web build has no ZIP reader yet: house-ad archives are not unpacked there, and so no house ad
// shows. Said in the log, once for each archive asked for.
ZipResult notUnpacked(const std::string& archivePath, const std::string& folder) {
    ZipResult result;
    result.error = "ZIP archives are not unpacked in the web build";
    LOG_WARN("zip: %s not unpacked into %s: %s", archivePath.c_str(), folder.c_str(), result.error.c_str());
    return result;
}

}  // namespace

ZipResult extractZip(const std::string& archivePath, const std::string& folder, uint64_t,
                     const std::vector<std::string>&) {
    return notUnpacked(archivePath, folder);
}

ZipResult extractZipWhole(const std::string& archivePath, const std::string& folder, const ZipLimits&,
                          const std::vector<std::string>&) {
    return notUnpacked(archivePath, folder);
}

void removeZipStaging(const std::string&) {}  // nothing is ever unpacked here

}  // namespace eng
