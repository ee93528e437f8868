#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

// Asset and data file access. Relative names are looked up in the search paths in order (each
// relative to the resources root unless absolute), then in the root itself, then in the writable
// folder. Names are confined: a relative name whose normalized form climbs out ("../x",
// "a/../../x"), or an absolute name outside the root, the search folders and the writable folder,
// resolves to nothing and logs one warning per name. Lookups and reads may run on worker threads;
// set the folders at start-up, before any worker uses them.
class FileUtils {
  public:
    static FileUtils& getInstance();

    void setResourceRoot(const std::string& dir);
    const std::string& getResourceRoot() const { return root_; }  // absolute, ends with '/'
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    void setWritablePath(const std::string& dir);                     // created if missing
    const std::string& getWritablePath() const { return writable_; }  // absolute, ends with '/'

    // Full path of an existing file, or "" when not found (or not allowed).
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    std::optional<std::string> getStringFromFile(const std::string& name) const;
    // The file's bytes, or only its first `most` bytes.
    std::optional<std::vector<unsigned char>> getDataFromFile(const std::string& name,
                                                              size_t most = SIZE_MAX) const;
    // Writes an absolute path (or one relative to the writable folder), replacing the file whole and
    // never writing through a link at its name.
    bool writeStringToFile(const std::string& data, const std::string& path) const;
    bool writeDataToFile(const std::vector<unsigned char>& data, const std::string& path) const;
    bool createDirectory(const std::string& path) const;  // with parents
    bool isDirectoryExist(const std::string& path) const;
    bool removeFile(const std::string& path) const;

    // Files were put into the writable folder other than through the functions above (an archive
    // unpacked there): names found among the resources look again whether one now stands in front
    // of them. The writes above tell it themselves.
    void writableFolderChanged() const;
    // Whether a full path lies in the writable folder, whose files may change while the game runs.
    bool isInWritableFolder(const std::string& fullPath) const;
    // Counts the times the folders were set: what was read from the resources under an earlier
    // count may no longer be what a name finds.
    uint64_t foldersVersion() const { return foldersVersion_; }

    // `name` joined under `folder` (lexically normalized), or "" when `name` is absolute, empty or
    // climbs out of `folder`. For names that come from outside the program (archive entries).
    static std::string confinedPath(const std::string& folder, const std::string& name);

    // The program's own files in the writable folder (the settings, the window file, ...), named by
    // their owners at start-up, so that files unpacked there from outside never replace them.
    void keepWritableName(const std::string& name);
    std::vector<std::string> keptWritableNames() const;

  private:
    FileUtils();
    // The folders a name is looked up in, in order, made again whenever one of them is set.
    void makeLookupFolders();
    // A code-given path: absolute as is, relative under the writable folder (confined).
    std::string writablePathFor(const std::string& path) const;
    bool writeFile(const std::string& path, const void* data, size_t size) const;
    void warnOnce(const std::string& name, const char* why) const;
    void forgetFound();

    std::string root_;
    std::vector<std::string> searchPaths_;
    std::string writable_;
    std::vector<std::string> folders_;
    uint64_t foldersVersion_ = 0;
    mutable std::mutex warnedMutex_;
    mutable std::set<std::string> warned_;
    // Names already found among the resources (never the writable folder, whose files come and go),
    // so that showing a picture again does not walk every search folder on disk; and names found in
    // none of the resource folders, for which only the folders in the writable folder are tried again.
    // The writable places searched before a found name are looked at again after the writable folder
    // changed (a generation the changes count up), since only this process puts files there while it
    // holds the folder.
    mutable std::mutex foundMutex_;
    struct Found {
        std::string path;
        std::vector<std::string> shadows;  // writable places that come first, should a file appear there
        uint64_t shadowsAbsentAt = 0;      // the writable generation in which none of them was there
    };
    mutable uint64_t writableGeneration_ = 1;
    mutable std::unordered_map<std::string, Found> found_;
    mutable std::unordered_set<std::string> missing_;
    mutable std::mutex keptMutex_;
    std::set<std::string> kept_;
};

}  // namespace eng
