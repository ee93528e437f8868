#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "engine/events/KeyPress.h"
#include "engine/platform/Application.h"

namespace eng {
class Control;
}

namespace dj {

class Driver;

// What script commands act on: the running app, seen from the script.
class ScriptContext {
  public:
    virtual ~ScriptContext() = default;
    virtual Driver& driver() = 0;
    virtual const eng::RunConfig& config() const = 0;
    // Both do nothing when the app is already there.
    virtual void enterBackground() = 0;
    virtual void enterForeground() = 0;
    // A key pressed and released, as from the keyboard.
    virtual void pressKey(const eng::KeyPress&) {}
    // A key asked the app to quit: the script ends there.
    virtual bool isQuitRequested() const { return false; }
};

// One command of the script language. Arguments are checked against their kinds before anything
// runs, so a handler can convert them without looking again.
struct ScriptCommand {
    enum class Arg {
        Number,   // a finite number (coordinates)
        Seconds,  // a finite number, 0 or more
        Word,     // any text without blanks (file names, tags, selector names)
    };
    // Where the app must be for the command, and where it leaves it; lets a whole script be
    // checked for touches sent while the app is away.
    enum class Lifecycle { Either, NeedsForeground, GoesBackground, GoesForeground };
    using Args = std::vector<std::string>;

    std::string usage;      // "drag X1 Y1 X2 Y2 [S]", for messages
    std::vector<Arg> args;  // every argument's kind, optional ones last
    size_t required = 0;    // how many arguments must be given
    Lifecycle lifecycle = Lifecycle::Either;
    bool ends = false;  // the script stops after this command
    // Optional extra check when the script is read (e.g. a command refused by a run mode):
    // an error message or "".
    std::function<std::string(const Args&, const eng::RunConfig&)> check;
    // Runs the command: an error message or "".
    std::function<std::string(const Args&, ScriptContext&)> run;
};

// The commands a script may use, by name. Game-level commands are added to it beside the built-in
// ones (waits, touches, background, foreground, quit).
class CommandTable {
  public:
    static CommandTable withBuiltins();
    void add(const std::string& name, ScriptCommand command);  // replaces a command of that name
    const ScriptCommand* find(const std::string& name) const;

  private:
    std::map<std::string, ScriptCommand> commands_;
};

struct ScriptLine {
    int number = 0;  // 1-based line in the file
    std::string name;
    ScriptCommand::Args args;
};

struct ScriptError {
    int line = 0;
    std::string message;
    std::string text() const { return "script:" + std::to_string(line) + ": " + message; }
};

struct ParsedScript {
    std::vector<ScriptLine> lines;
    std::optional<ScriptError> error;  // the first bad line; then `lines` is empty
};

// Script numbers stay far from where doubles, floats and frame counts lose their meaning.
inline constexpr double kScriptNumberLimit = 1e9;
inline constexpr double kScriptSecondsLimit = 86400;  // a day of game time

// Number text as the script reads it: the whole token, plain decimal ("-12", "0.25", "3."), at most
// kScriptNumberLimit in size.
bool parseScriptNumber(const std::string& text, double& out);

// One command a line; blank lines are skipped and a word starting with '#' starts a comment.
// Checks every line before returning, so nothing runs from a script with a bad line.
ParsedScript parseScript(const std::string& text, const CommandTable& table, const eng::RunConfig& config);

// Runs checked lines in order; stops at the first failing command or at one that ends the script.
std::optional<ScriptError> runScript(const std::vector<ScriptLine>& lines, const CommandTable& table,
                                     ScriptContext& context);

// A control of the running scene bound to a selector, as automation sees it.
struct SceneButton {
    eng::Control* control = nullptr;
    std::string selector;
    eng::Vec2 centre;      // world design points
    bool visible = false;  // it and all its parents are visible
};
// Every control of the running scene bound to a selector, once per selector name, in draw order.
std::vector<SceneButton> sceneButtons();
// Does what `press` does for the first of the selectors it can press, trying them in turn, with one
// walk over the scene: the index of the one pressed, or none.
std::optional<size_t> pressFirst(const std::vector<std::string>& selectors, ScriptContext& ctx);

// The script text from a file, or from standard input for "-"; nullopt when it cannot be read.
std::optional<std::string> readScriptText(const std::string& path);

}  // namespace dj
