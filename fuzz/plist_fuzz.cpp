// Property lists (station layout, sprite sheets) and their geometry strings.
#include "FuzzSupport.h"
#include "engine/platform/Plist.h"

// Parses the input as a property list, reads the result both as rows of cells and as a dictionary,
// then gives the same text to the geometry parsers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    const std::string text = fuzz::text(data, size);
    if (auto value = eng::Plist::parse(text)) {
        for (const auto& row : value->asArray())
            for (const auto& cell : row.asArray()) cell["x"].asDouble();
        for (const auto& [key, member] : value->asDict()) member.asString();
    }
    eng::Plist::parseRect(text);
    eng::Plist::parseVec2(text);
    return 0;
}
