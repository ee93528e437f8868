#pragma once
#include <string>
#include <vector>

// Runs a program to its end, without a shell: standard input from `input`, both outputs captured.
struct RunResult {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out, err;
};

struct RunRequest {
    std::vector<std::string> args;      // without the program
    std::string input;                  // standard input
    std::vector<std::string> unsetEnv;  // variables removed from the child's environment
};

// A script's first line: through the loading scene (its bar fills in 51 frames) into the hall, with
// the first piece dealt and settled in the tray.
inline const std::string kIntoTheHall = "wait 1.5\n";

RunResult runProgram(const std::string& program, const RunRequest& request);
// The built dicejar binary.
RunResult runDicejar(const RunRequest& request);
RunResult runDicejar(const std::vector<std::string>& args);
