// Archives as a server might send them, unpacked into a folder of their own, entry by entry and
// whole or not at all.
#include <fstream>

#include "FuzzSupport.h"
#include "engine/platform/Zip.h"

namespace {

bool isEmptyFolder(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_empty(path, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = fuzz::freshFolder();
    std::ofstream(folder + "in.zip", std::ios::binary) << fuzz::text(data, size);
    eng::ZipResult result = eng::extractZip(folder + "in.zip", folder + "out", 1 << 20);
    (void)result;
    eng::ZipLimits limits;
    limits.entryBytes = 1 << 20;
    limits.totalBytes = 2 << 20;
    limits.entries = 64;
    std::filesystem::create_directories(folder + "whole");
    const eng::ZipResult whole = eng::extractZipWhole(folder + "in.zip", folder + "whole", limits);
    // An archive refused leaves nothing, not even its staging folder.
    if (!whole.ok && !isEmptyFolder(folder + "whole")) abort();
    // Whatever the archive says, nothing lands beside the target folders.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name != "in.zip" && name != "out" && name != "whole") abort();
    }
    return 0;
}
