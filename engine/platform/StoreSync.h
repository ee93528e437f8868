#pragma once

namespace eng {

// The writable folder's lasting copy. On the desktop the folder is on disk and there is nothing to
// do. In the browser the folder lives in memory and IndexedDB keeps its copy: each written file
// starts a sync (one at a time; files written meanwhile go with the next), so a reload or a closed
// tab loses at most what was being written.
namespace storesync {

void fileWritten();

}  // namespace storesync
}  // namespace eng
