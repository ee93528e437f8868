/*
 * Runs a program in a forked child whose three standard streams are temporary files: the input is
 * written before the fork, and the outputs are read back after the child has ended. When a
 * temporary file or the fork fails, the result keeps its default exit code of -1 and empty
 * outputs.
 */
#include "support/RunBinary.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace {

// Output goes to files rather than pipes, so a chatty child never blocks on a full pipe.
struct TempFile {
    std::string path;
    TempFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "dicejar-run-XXXXXX").string();
        int fd = mkstemp(pattern.data());
        if (fd >= 0) {
            // mkstemp is used for its unique name and the file it creates; the streams open it
            // again by path.
            close(fd);
            path = pattern;
        }
    }
    ~TempFile() {
        if (!path.empty()) std::remove(path.c_str());
    }
    std::string read() const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

std::vector<std::string> childEnvironment(const std::vector<std::string>& unset) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool drop = false;
        for (const std::string& u : unset) drop = drop || u == name;
        if (!drop) env.push_back(entry);
    }
    return env;
}

// The pointers borrow the strings' own buffers, so `strings` must outlive them unchanged. The
// closing null is what execve takes as the end.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

RunResult runProgram(const std::string& program, const RunRequest& request) {
    RunResult result;
    TempFile in, out, err;
    if (in.path.empty() || out.path.empty() || err.path.empty()) return result;
    // The unnamed stream closes at the end of this statement, so the input is on file before the
    // child opens it.
    std::ofstream(in.path, std::ios::binary) << request.input;

    std::vector<std::string> argv{program};
    argv.insert(argv.end(), request.args.begin(), request.args.end());
    std::vector<std::string> env = childEnvironment(request.unsetEnv);
    std::vector<char*> argvp = pointers(argv), envp = pointers(env);

    pid_t pid = fork();
    if (pid < 0) return result;
    if (pid == 0) {
        int fds[3] = {open(in.path.c_str(), O_RDONLY), open(out.path.c_str(), O_WRONLY | O_TRUNC),
                      open(err.path.c_str(), O_WRONLY | O_TRUNC)};
        for (int i = 0; i < 3; ++i)
            if (fds[i] < 0 || dup2(fds[i], i) < 0) _exit(127);
        execve(program.c_str(), argvp.data(), envp.data());
        // _exit ends the child here: returning would run its copies of the TempFile destructors
        // and remove the files the parent still reads.
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.out = out.read();
    result.err = err.read();
    return result;
}

RunResult runDicejar(const RunRequest& request) {
    return runProgram(DJ_BINARY, request);
}

RunResult runDicejar(const std::vector<std::string>& args) {
    RunRequest request;
    request.args = args;
    return runDicejar(request);
}
