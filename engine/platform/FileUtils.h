#pragma once
#include <optional>
#include <string>
#include <vector>

namespace eng {

// Asset and data file access. Relative names are looked up in the search paths in order (each
// relative to the resources root unless absolute), then in the writable folder. Names given by
// content (scene files, plists) are confined: a name that would climb out of the resources root or
// the writable folder resolves to nothing.
class FileUtils {
public:
    static FileUtils& getInstance();

    void setResourceRoot(const std::string& dir);
    const std::string& getResourceRoot() const { return root_; }
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    void setWritablePath(const std::string& dir);  // created if missing
    const std::string& getWritablePath() const { return writable_; }  // ends with '/'

    // Full path of an existing file, or "" when not found (or not allowed).
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    std::optional<std::string> getStringFromFile(const std::string& name) const;
    std::optional<std::vector<unsigned char>> getDataFromFile(const std::string& name) const;
    // Writes an absolute path (or one relative to the writable folder).
    bool writeStringToFile(const std::string& data, const std::string& path) const;
    bool writeDataToFile(const std::vector<unsigned char>& data, const std::string& path) const;
    bool createDirectory(const std::string& path) const;  // with parents
    bool isDirectoryExist(const std::string& path) const;
    bool removeFile(const std::string& path) const;

private:
    std::string root_;
    std::vector<std::string> searchPaths_;
    std::string writable_;
};

}  // namespace eng
