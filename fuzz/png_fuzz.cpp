// Pictures from disk (a house-ad download is one).
#include <vector>

#include "FuzzSupport.h"
#include "engine/render/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    std::string error;
    eng::Image::decode(std::vector<unsigned char>(data, data + size), &error);
    return 0;
}
