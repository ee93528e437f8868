// Archives as a server might send them, unpacked into a folder of their own.
#include <fstream>

#include "FuzzSupport.h"
#include "engine/platform/Zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = fuzz::freshFolder();
    std::ofstream(folder + "in.zip", std::ios::binary) << fuzz::text(data, size);
    eng::ZipResult result = eng::extractZip(folder + "in.zip", folder + "out", 1 << 20);
    // Whatever the archive says, nothing lands beside the target folder.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        if (entry.path().filename() != "in.zip" && entry.path().filename() != "out") abort();
    (void)result;
    return 0;
}
