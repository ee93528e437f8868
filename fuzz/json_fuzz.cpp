// The one JSON parser every reader uses (settings, saved game, host.json, scene files, the house-ad
// feed): any text parses or is refused, never crashes, and nothing parsed nests too deep.
#include "FuzzSupport.h"
#include "engine/platform/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    rapidjson::Document doc;
    std::string error;
    eng::parseJson(fuzz::text(data, size), doc, error, 16);
    return 0;
}
