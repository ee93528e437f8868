/*
 * A link passes three gates in order: its form is checked, a headless run stops at logging it, and
 * only then is the spawner given the program name and the address as separate arguments. Log lines
 * carry the redacted form, while the spawner gets the full one.
 */
#include "host/LinkOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <thread>

#include "engine/platform/Http.h"
#include "engine/platform/Log.h"

extern char** environ;

namespace host {

bool isWebUrl(const std::string& url) {
    std::string lower;
    for (char c : url.substr(0, 8)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t start;
    if (lower.rfind("https://", 0) == 0)
        start = 8;
    else if (lower.rfind("http://", 0) == 0)
        start = 7;
    else
        return false;
    if (start >= url.size() || url[start] == '/') return false;  // no host
    // The bytes are read as unsigned so that those of UTF-8 text, from 0x80 up, do not turn
    // negative and fall below the space.
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}

bool spawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    // These pointers borrow the strings in argv, which outlive the spawn call; the list must end
    // in a null pointer.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (error != 0) {
        LOG_ERROR("cannot start %s (error %d)", argv[0].c_str(), error);
        return false;
    }
    // The browser outlives the call; a waiting thread keeps it from staying a zombie.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    // True means only that the program started; its exit status is dropped.
    return true;
}

bool LinkOpener::open(const std::string& url) const {
    const std::string shown = eng::HttpClient::redactedUrl(url);
    if (!isWebUrl(url)) {
        LOG_WARN("link refused (only http and https open): %s", shown.c_str());
        return false;
    }
    if (headless_) {
        LOG_INFO("link (headless, not opened): %s", shown.c_str());
        return true;
    }
    LOG_INFO("opening link %s", shown.c_str());
    return spawner_({"xdg-open", url});
}

}  // namespace host
