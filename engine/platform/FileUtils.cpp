/*
 * Turns names into full paths on disk and reads and writes the files there. Reads go through
 * fullPathForFilename, which tries folders_ in order and keeps hits and resource misses in maps
 * guarded by foundMutex_. Writes, folder creation and removal resolve their paths through
 * writablePathFor instead and ignore the search paths. A successful write inside the writable
 * folder raises a generation count, which makes remembered hits check again whether a writable
 * file now comes first. Each folder setter rebuilds folders_ and empties the maps.
 */
#include "engine/platform/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "engine/platform/Log.h"
#include "engine/platform/StoreFiles.h"

namespace eng {

namespace {

std::string withSlash(std::string dir) {
    // The closing slash lets later prefix comparisons stop at a folder boundary: "/data/" does not
    // match "/database/x".
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

// Lexical normalization: drops empty and "." parts and resolves "..". For a relative path, nullopt
// when a ".." would climb above its start; for an absolute one, ".." stops at "/".
std::optional<std::string> normalize(const std::string& path) {
    const bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // "a/../../x" pushes and pops "a", then finds nothing left to pop and fails, while
            // "/../x" becomes "/x".
            if (!parts.empty())
                parts.pop_back();
            else if (!absolute)
                return std::nullopt;
            continue;
        }
        parts.push_back(std::move(part));
    }
    // A path that cancels out, such as "a/..", gives an empty string rather than nullopt, so
    // callers that need a real name must test for both.
    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '/';
        out += parts[i];
    }
    return out;
}

std::string absoluteFolder(const std::string& dir) {
    std::error_code ec;
    auto abs = std::filesystem::absolute(dir.empty() ? "." : dir, ec);
    return withSlash(normalize(ec ? dir : abs.string()).value_or(dir));
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    // stat follows links, so a link to a regular file counts, while a folder or a dangling link
    // does not.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file's bytes, at most `most` of them.
template <typename Container>
std::optional<Container> readWhole(const std::string& path, size_t most = SIZE_MAX) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    Container out;
    struct stat st;
    // The size is only a hint for reserving; the loop below reads until the end of the file or the
    // limit, whatever fstat reported.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(std::min(most, static_cast<size_t>(st.st_size)));
    char chunk[65536];
    while (out.size() < most) {
        // With `most` at 100000, the first read asks for 65536 bytes and, if that is filled, the
        // second for 34464. With `most` at 0 the loop never runs and the result is empty, not
        // nullopt.
        ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, most - out.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            LOG_WARN("files: cannot read %s: %s", path.c_str(), std::strerror(errno));
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        out.insert(out.end(), chunk, chunk + n);
    }
    ::close(fd);
    return out;
}

bool writeWhole(const std::string& path, const void* data, size_t size) {
    // An empty path means writablePathFor refused the name and has already warned.
    if (path.empty()) return false;
    const DiskError error = replaceFile(path, std::string_view(static_cast<const char*>(data), size), false);
    if (error) LOG_WARN("files: %s", error.text().c_str());
    return !error;
}

}  // namespace

FileUtils& FileUtils::getInstance() {
    static FileUtils instance;
    return instance;
}

FileUtils::FileUtils() : root_(absoluteFolder(".")) {
    makeLookupFolders();
}

void FileUtils::setResourceRoot(const std::string& dir) {
    // searchPaths_ keeps the paths as given, so relative ones move along with the new root, and
    // the root and the search paths may be set in either order.
    root_ = absoluteFolder(dir);
    forgetFound();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_ = paths;
    forgetFound();
}

void FileUtils::addSearchPath(const std::string& path) {
    searchPaths_.push_back(path);
    forgetFound();
}

// Remembered paths, shadows and misses all depend on the folder list, so they are dropped
// together. The lock covers only the maps; lookups read folders_ without it.
void FileUtils::forgetFound() {
    makeLookupFolders();
    ++foldersVersion_;
    std::lock_guard<std::mutex> lock(foundMutex_);
    found_.clear();
    missing_.clear();
}

void FileUtils::setWritablePath(const std::string& dir) {
    writable_ = absoluteFolder(dir);
    forgetFound();
    std::error_code ec;
    std::filesystem::create_directories(writable_, ec);
    if (ec) LOG_ERROR("files: cannot create writable folder %s: %s", writable_.c_str(), ec.message().c_str());
}

void FileUtils::keepWritableName(const std::string& name) {
    std::lock_guard<std::mutex> lock(keptMutex_);
    kept_.insert(name);
}

std::vector<std::string> FileUtils::keptWritableNames() const {
    std::lock_guard<std::mutex> lock(keptMutex_);
    return {kept_.begin(), kept_.end()};
}

void FileUtils::makeLookupFolders() {
    folders_.clear();
    folders_.reserve(searchPaths_.size() + 2);
    for (const auto& p : searchPaths_) {
        // Joining to the root comes before normalizing, so a search path may leave the root,
        // unlike a looked-up name: with root "/game/", "../shared" becomes "/shared/".
        std::string dir = !p.empty() && p[0] == '/' ? p : root_ + p;
        folders_.push_back(withSlash(normalize(dir).value_or(dir)));
    }
    folders_.push_back(root_);
    if (!writable_.empty()) folders_.push_back(writable_);
}

bool FileUtils::isInWritableFolder(const std::string& path) const {
    return !writable_.empty() && path.compare(0, writable_.size(), writable_) == 0;
}

void FileUtils::writableFolderChanged() const {
    std::lock_guard<std::mutex> lock(foundMutex_);
    // One increment makes every remembered hit stale at once; each one checks its shadows again
    // when it is next asked for.
    ++writableGeneration_;
}

void FileUtils::warnOnce(const std::string& name, const char* why) const {
    std::lock_guard<std::mutex> lock(warnedMutex_);
    // Keyed by name alone, so a second refusal of the same name stays silent even for another
    // reason.
    if (warned_.insert(name).second) LOG_WARN("files: refused \"%s\": %s", name.c_str(), why);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    // c_str() ends at the first NUL, so the disk would be asked about a shorter name than the one
    // given.
    if (name.find('\0') != std::string::npos) {
        warnOnce(name, "contains a NUL byte");
        return "";
    }
    bool knownMissing = false;
    {
        std::unique_lock<std::mutex> lock(foundMutex_);
        if (auto known = found_.find(name); known != found_.end()) {
            if (known->second.shadowsAbsentAt == writableGeneration_) return known->second.path;
            // Copied because the lock is released during the disk checks, when another thread may
            // change found_.
            const Found found = known->second;
            // Taken before the checks: if a write raises the count from 4 to 5 meanwhile, 4 is
            // stored and the next lookup checks again.
            const uint64_t generation = writableGeneration_;
            lock.unlock();
            // A shadow that exists is returned without updating the entry, so the shadows are
            // checked on each lookup until none is there, and the resource path then serves again.
            for (const std::string& shadow : found.shadows)
                if (isRegularFile(shadow)) return shadow;
            lock.lock();
            if (auto again = found_.find(name); again != found_.end())
                again->second.shadowsAbsentAt = generation;
            return found.path;
        }
        knownMissing = missing_.count(name) > 0;
    }
    if (name[0] == '/') {
        // Absolute names are fine when they point inside a folder we serve (e.g. a path this class
        // returned earlier); anything else is refused. One among the resources is remembered.
        std::string path = *normalize(name);
        for (const auto& folder : folders_) {
            // The comparison uses the normalized path, so "/game/../other/x" is judged as
            // "/other/x".
            if (path.compare(0, folder.size(), folder) != 0) continue;
            if (!isRegularFile(path)) return "";
            if (!isInWritableFolder(path)) {
                std::lock_guard<std::mutex> lock(foundMutex_);
                // An absolute name has just one possible place, hence no shadows.
                found_.emplace(name, Found{path, {}, writableGeneration_});
            }
            return path;
        }
        warnOnce(name, "absolute path outside the resource and writable folders");
        return "";
    }
    auto relative = normalize(name);
    if (!relative) {
        warnOnce(name, "climbs out of its folder");
        return "";
    }
    // Files appear and vanish in the writable folder while the game runs: a hit is remembered with
    // the writable places looked in before it, which are looked at again once the writable folder
    // changed; a miss is remembered for the other folders.
    std::vector<std::string> shadows;
    uint64_t generation;
    {
        std::lock_guard<std::mutex> lock(foundMutex_);
        // Read before walking the folders, so a write during the walk leaves the stored entry
        // already out of date.
        generation = writableGeneration_;
    }
    for (const auto& folder : folders_) {
        const bool writable = isInWritableFolder(folder);
        if (knownMissing && !writable) continue;
        std::string path = folder + *relative;
        if (!isRegularFile(path)) {
            // Only writable places ahead of the hit become shadows. With folders "/w/mod/",
            // "/game/" and "/w/", a file found in "/game/" records just its place in "/w/mod/".
            if (writable) shadows.push_back(std::move(path));
            continue;
        }
        if (!writable) {
            std::lock_guard<std::mutex> lock(foundMutex_);
            // emplace keeps an entry that another thread stored first.
            found_.emplace(name, Found{path, std::move(shadows), generation});
        }
        return path;
    }
    std::lock_guard<std::mutex> lock(foundMutex_);
    missing_.insert(name);
    return "";
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) return std::nullopt;
    return readWhole<std::string>(path);
}

std::optional<std::vector<unsigned char>> FileUtils::getDataFromFile(const std::string& name,
                                                                     size_t most) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) return std::nullopt;
    return readWhole<std::vector<unsigned char>>(path, most);
}

std::string FileUtils::confinedPath(const std::string& folder, const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos) return "";
    auto relative = normalize(name);
    // A name such as "a/.." would stand for the folder itself, so it is refused too.
    if (!relative || relative->empty()) return "";
    return withSlash(folder) + *relative;
}

std::string FileUtils::writablePathFor(const std::string& path) const {
    if (!path.empty() && path[0] == '/') return path;
    if (writable_.empty()) {
        warnOnce(path, "no writable folder set");
        return "";
    }
    std::string full = confinedPath(writable_, path);
    if (full.empty()) warnOnce(path, "not a name inside the writable folder");
    return full;
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& path) const {
    return writeFile(path, data.data(), data.size());
}

bool FileUtils::writeDataToFile(const std::vector<unsigned char>& data, const std::string& path) const {
    return writeFile(path, data.data(), data.size());
}

bool FileUtils::writeFile(const std::string& path, const void* data, size_t size) const {
    const std::string full = writablePathFor(path);
    const bool written = writeWhole(full, data, size);
    // A failed write, or one to an absolute path elsewhere, leaves remembered hits as they are.
    if (written && isInWritableFolder(full)) writableFolderChanged();
    return written;
}

bool FileUtils::createDirectory(const std::string& path) const {
    std::string full = writablePathFor(path);
    if (full.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(full, ec);
    if (ec) LOG_WARN("files: cannot create folder %s: %s", full.c_str(), ec.message().c_str());
    // Judged by whether the folder is there now, since create_directories also returns false when
    // it already existed.
    return std::filesystem::is_directory(full, ec);
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    std::string full = writablePathFor(path);
    std::error_code ec;
    return !full.empty() && std::filesystem::is_directory(full, ec);
}

bool FileUtils::removeFile(const std::string& path) const {
    std::string full = writablePathFor(path);
    std::error_code ec;
    // False also when nothing was there. Removing a file from the writable folder needs no new
    // generation, as hits there are never remembered and nothing new comes in front of a resource.
    return !full.empty() && std::filesystem::remove(full, ec);
}

}  // namespace eng
