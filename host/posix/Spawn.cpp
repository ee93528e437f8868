#include "host/LinkOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "engine/platform/Log.h"

extern char** environ;

namespace host {

bool spawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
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
    return true;
}

}  // namespace host
