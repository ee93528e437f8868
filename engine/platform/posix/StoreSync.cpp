#include "engine/platform/StoreSync.h"

namespace eng::storesync {

// The file system is the lasting copy.
void fileWritten() {}

}  // namespace eng::storesync
