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

// What one archive may unpack to, all entries together.
struct ZipLimits {
    uint64_t entryBytes = kZipMaxEntryBytes;
    uint64_t totalBytes = UINT64_MAX;  // the unpacked bytes of every entry together
    uint64_t entries = UINT64_MAX;     // entries in the archive, folders included
};

// Unpacks the archive whole or not at all: the entries go into a fresh staging folder inside
// `folder` and are moved into place only when every one passed (the archive read to its end, no
// entry refused, within `limits`, checked from the index before anything is written and again
// while inflating); otherwise the staging folder goes, and nothing of the archive is left. Files
// already in `folder` are replaced by the archive's, folders merged; a link or file in the way of a
// folder fails the move. Runs on any thread.
ZipResult extractZipWhole(const std::string& archivePath, const std::string& folder, const ZipLimits& limits,
                          const std::vector<std::string>& kept = {});
// Removes what an unpacking cut short (the process ended meanwhile) left in `folder`: its staging
// folders. Only while no other unpacking into `folder` runs.
void removeZipStaging(const std::string& folder);

}  // namespace eng
