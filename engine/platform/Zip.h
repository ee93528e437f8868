#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

struct ZipResult {
    bool ok = false;  // the archive was read to its end; refused entries do not make it fail
    int filesWritten = 0;
    std::vector<std::string> refused;  // names of the entries left out, in archive order
    std::string error;                 // why the archive could not be read to its end
};

// Stops archives that inflate to absurd sizes.
inline constexpr uint64_t kZipMaxEntryBytes = 64ull << 20;

// Unpacks a ZIP archive into `folder`, creating it and the entries' folders as needed. Entry names
// come from outside the program: an absolute name, a drive letter, a backslash or a ".." that climbs
// out of `folder` is refused (and logged), as is an entry larger than `maxEntryBytes`; the others
// still extract. Each file is written under a temporary name and renamed into place when complete
// and its checksum matched, so a damaged or truncated archive fails without leaving a half file;
// entries written before the damage stay. An entry whose first name part is one of `kept`, or
// starts with one of them and a dot (its ".bad" and temporary siblings), is refused: the folder's
// owner keeps those files.
ZipResult extractZip(const std::string& archivePath, const std::string& folder,
                     uint64_t maxEntryBytes = kZipMaxEntryBytes, const std::vector<std::string>& kept = {});

}  // namespace eng
