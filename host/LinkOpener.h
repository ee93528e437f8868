#pragma once
#include <functional>
#include <string>
#include <vector>

namespace host {

// True for an http:// or https:// address with a host part and no white space or control
// characters: the only links the desktop hands to the system.
bool isWebUrl(const std::string& url);

// Runs a program found on PATH with exactly these arguments (argv[0] first), never through a shell;
// false when it could not be started. The child is reaped in the background.
bool spawnDetached(const std::vector<std::string>& argv);

// Opens links in the desktop's browser through `xdg-open`.
class LinkOpener {
  public:
    using Spawner = std::function<bool(const std::vector<std::string>& argv)>;

    // headless: links are only logged.
    explicit LinkOpener(bool headless, Spawner spawner = spawnDetached)
        : headless_(headless), spawner_(std::move(spawner)) {}
    // False when the link was refused or could not be handed over.
    bool open(const std::string& url) const;

  private:
    bool headless_;
    Spawner spawner_;
};

}  // namespace host
