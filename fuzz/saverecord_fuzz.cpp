// The saved game ("DiceInfo") read from any text and written again.
#include "Classes/SaveRecord.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    SaveRecord::read(fuzz::text(data, size)).write();
    return 0;
}
