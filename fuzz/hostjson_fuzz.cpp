// The desktop host's configuration file, host.json.
#include <fstream>

#include "FuzzSupport.h"
#include "host/HostConfig.h"

// Writes the input to a file in an emptied folder; the temporary stream closes it before load
// reads it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = fuzz::freshFolder();
    std::ofstream(folder + "host.json", std::ios::binary) << fuzz::text(data, size);
    host::HostConfig::load(folder + "host.json");
    return 0;
}
