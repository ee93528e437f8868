#include "app/ScriptRunner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "app/Driver.h"
#include "app/NodeKindCache.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/FloatText.h"
#include "engine/platform/Log.h"
#include "engine/ui/Control.h"

namespace dj {
namespace {

using Arg = ScriptCommand::Arg;
using Args = ScriptCommand::Args;
using Lifecycle = ScriptCommand::Lifecycle;

// How long `wait` lets worker threads finish after its game time has passed.
constexpr std::chrono::milliseconds kBackgroundWorkLimit{5000};
constexpr double kDefaultDragSeconds = 0.3;

double number(const std::string& text) {
    double value = 0;
    parseScriptNumber(text, value);  // already checked when the script was read
    return value;
}

eng::Vec2 point(const Args& args, size_t first) {
    return {static_cast<float>(number(args[first])), static_cast<float>(number(args[first + 1]))};
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string word; in >> word;) {
        if (word.front() == '#') break;
        out.push_back(word);
    }
    return out;
}

std::string argumentCountError(const std::string& name, const ScriptCommand& command) {
    const size_t most = command.args.size();
    std::string count = command.required == most
                            ? std::to_string(most)
                            : std::to_string(command.required) + " or " + std::to_string(most);
    const char* noun = most == 1 && command.required == 1 ? "argument" : "arguments";
    if (most == 0) return name + " takes no arguments";
    return name + " takes " + count + " " + noun + ": " + command.usage;
}

std::string argumentError(const std::string& text, Arg kind) {
    double value = 0;
    switch (kind) {
        case Arg::Word:
            return "";
        case Arg::Number:
            return parseScriptNumber(text, value) ? "" : "'" + text + "' is not a number";
        case Arg::Seconds:
            if (!parseScriptNumber(text, value)) return "'" + text + "' is not a number of seconds";
            if (value > kScriptSecondsLimit) return "at most a day (86400 seconds), not '" + text + "'";
            return value >= 0 ? "" : "seconds must be 0 or more, not '" + text + "'";
    }
    return "";
}

// A command that acts with the finger (and maybe the clock): it needs the app in the foreground.
ScriptCommand touchCommand(const char* usage, size_t points, std::function<void(const Args&, Driver&)> act) {
    ScriptCommand c;
    c.usage = usage;
    c.args.assign(points * 2, Arg::Number);
    c.required = c.args.size();
    c.lifecycle = Lifecycle::NeedsForeground;
    c.run = [act = std::move(act)](const Args& a, ScriptContext& ctx) {
        act(a, ctx.driver());
        return std::string();
    };
    return c;
}

// A command that acts on the game through one name (a selector, a node's name).
ScriptCommand nameCommand(const char* usage, std::function<std::string(const Args&, ScriptContext&)> run) {
    ScriptCommand c;
    c.usage = usage;
    c.args = {Arg::Word};
    c.required = 1;
    c.lifecycle = Lifecycle::NeedsForeground;
    c.run = std::move(run);
    return c;
}

bool shownWithParents(const eng::Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

// Where a finger touches a node: the centre of its content, in world points.
eng::Vec2 centreOf(const eng::Node* node) {
    const eng::Size& size = node->getContentSize();
    return node->convertToWorldSpace({size.width / 2, size.height / 2});
}

void collectButtons(eng::Node* node, std::vector<SceneButton>& out) {
    if (auto* control = dynamic_cast<eng::Control*>(node)) {
        const eng::Vec2 centre = centreOf(control);
        for (std::string& selector : control->getSelectors())
            out.push_back({control, std::move(selector), centre, shownWithParents(control)});
    }
    for (eng::Node* child : node->getChildren()) collectButtons(child, out);
}

// A tap at `centre`, where a finger would touch `what`: whatever covers it there takes the tap. A
// point outside the visible frame cannot be reached by a finger either.
std::string tapAt(const eng::Vec2& centre, const std::string& what, ScriptContext& ctx) {
    const eng::Rect view = eng::Director::getInstance()->getVisibleRect();
    if (!view.containsPoint(centre)) {
        char where[96];
        std::snprintf(where, sizeof where, "(%.1f, %.1f)", centre.x, centre.y);
        return what + " at " + where + " lies outside the visible frame";
    }
    ctx.driver().tap(centre);
    return "";
}

// For each selector, the last control under `node`, in the order sceneButtons() lists them, that takes
// touches and is bound to it. A hidden node hides every control below it, so its subtree is left out.
void lastPressable(eng::Node* node, const std::vector<std::string>& selectors,
                   std::vector<eng::Control*>& found, NodeKindCache<eng::Control>& controls) {
    if (!node->isVisible()) return;
    if (eng::Control* control = controls.as(node); control && control->canTakeTouches())
        for (size_t i = 0; i < selectors.size(); ++i)
            if (control->isBoundTo(selectors[i])) found[i] = control;
    for (eng::Node* child : node->getChildren()) lastPressable(child, selectors, found, controls);
}

// What `press` taps for each selector (null for none), found in one walk over the running scene.
std::vector<eng::Control*> pressables(const std::vector<std::string>& selectors) {
    std::vector<eng::Control*> found(selectors.size(), nullptr);
    if (eng::Scene* scene = eng::Director::getInstance()->getRunningScene()) {
        NodeKindCache<eng::Control> controls;
        lastPressable(scene, selectors, found, controls);
    }
    return found;
}

std::string pressAt(eng::Control* control, const std::string& selector, ScriptContext& ctx) {
    if (!control) return "no visible button is bound to '" + selector + "'";
    return tapAt(centreOf(control), "the button bound to '" + selector + "'", ctx);
}

// A tap at the centre of the last button in draw order (children are kept sorted once drawn) that
// takes touches and is bound to the selector.
std::string press(const Args& a, ScriptContext& ctx) {
    return pressAt(pressables({a[0]}).front(), a[0], ctx);
}

// The visible nodes of that name under `node`, in the order they are drawn: the children below it
// (negative z) first, then the node, then the others, each group by z and then by arrival.
void collectNamed(eng::Node* node, const std::string& name, std::vector<eng::Node*>& out) {
    std::vector<eng::Node*> children = node->getChildren();
    std::stable_sort(children.begin(), children.end(), [](const eng::Node* x, const eng::Node* y) {
        return x->getLocalZOrder() < y->getLocalZOrder();
    });
    auto above = std::find_if(children.begin(), children.end(),
                              [](const eng::Node* child) { return child->getLocalZOrder() >= 0; });
    for (auto it = children.begin(); it != above; ++it) collectNamed(*it, name, out);
    if (node->getName() == name && shownWithParents(node)) out.push_back(node);
    for (auto it = above; it != children.end(); ++it) collectNamed(*it, name, out);
}

// A tap at the centre of the last drawn visible node of that name.
std::string tapNode(const Args& a, ScriptContext& ctx) {
    std::vector<eng::Node*> found;
    if (eng::Scene* scene = eng::Director::getInstance()->getRunningScene()) collectNamed(scene, a[0], found);
    if (found.empty()) return "no visible node is named '" + a[0] + "'";
    return tapAt(centreOf(found.back()), "the node '" + a[0] + "'", ctx);
}

}  // namespace

std::optional<size_t> pressFirst(const std::vector<std::string>& selectors, ScriptContext& ctx) {
    const std::vector<eng::Control*> found = pressables(selectors);
    for (size_t i = 0; i < selectors.size(); ++i)
        if (found[i] && pressAt(found[i], selectors[i], ctx).empty()) return i;
    return std::nullopt;
}

bool parseScriptNumber(const std::string& text, double& out) {
    // Plain decimal only: an optional minus, digits, an optional fraction. No exponent, hex,
    // infinity or bytes after the number (a NUL included).
    size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    size_t digits = 0, point = 0;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            ++digits;
        else if (text[i] == '.' && point++ == 0)
            continue;
        else
            return false;
    }
    const std::optional<double> value = digits ? eng::parseDouble(text) : std::nullopt;
    if (!value || std::fabs(*value) > kScriptNumberLimit) return false;
    out = *value;
    return true;
}

CommandTable CommandTable::withBuiltins() {
    CommandTable table;

    ScriptCommand wait;
    wait.usage = "wait S";
    wait.args = {Arg::Seconds};
    wait.required = 1;
    wait.run = [](const Args& a, ScriptContext& ctx) {
        ctx.driver().advance(number(a[0]));
        if (!ctx.driver().deliverBackgroundWork(kBackgroundWorkLimit))
            LOG_WARN("wait: background work still running after %lld s; going on",
                     static_cast<long long>(kBackgroundWorkLimit.count() / 1000));
        return std::string();
    };
    table.add("wait", std::move(wait));

    table.add("down",
              touchCommand("down X Y", 1, [](const Args& a, Driver& d) { d.touches().down(point(a, 0)); }));
    table.add("move",
              touchCommand("move X Y", 1, [](const Args& a, Driver& d) { d.touches().move(point(a, 0)); }));
    table.add("up", touchCommand("up X Y", 1, [](const Args& a, Driver& d) { d.touches().up(point(a, 0)); }));
    table.add("tap", touchCommand("tap X Y", 1, [](const Args& a, Driver& d) { d.tap(point(a, 0)); }));
    table.add("press", nameCommand("press SELECTOR", press));
    table.add("tapnode", nameCommand("tapnode NAME", tapNode));
    ScriptCommand drag = touchCommand("drag X1 Y1 X2 Y2 [S]", 2, [](const Args& a, Driver& d) {
        d.drag(point(a, 0), point(a, 2), a.size() > 4 ? number(a[4]) : kDefaultDragSeconds);
    });
    drag.args.push_back(Arg::Seconds);
    table.add("drag", std::move(drag));

    ScriptCommand key;
    key.usage = "key NAME";
    key.args = {Arg::Word};
    key.required = 1;
    key.lifecycle = Lifecycle::NeedsForeground;
    key.check = [](const Args& a, const eng::RunConfig&) {
        if (eng::KeyPress::parse(a[0])) return std::string();
        return "'" + a[0] + "' is not a key (an SDL key name such as Escape, Return, Space, Left, F1 or M, " +
               "with ctrl+ or alt+ before it)";
    };
    key.run = [](const Args& a, ScriptContext& ctx) {
        ctx.pressKey(*eng::KeyPress::parse(a[0]));
        return std::string();
    };
    table.add("key", std::move(key));

    ScriptCommand background;
    background.usage = "background";
    background.lifecycle = Lifecycle::GoesBackground;
    background.run = [](const Args&, ScriptContext& ctx) {
        ctx.enterBackground();
        return std::string();
    };
    table.add("background", background);

    ScriptCommand foreground;
    foreground.usage = "foreground";
    foreground.lifecycle = Lifecycle::GoesForeground;
    foreground.run = [](const Args&, ScriptContext& ctx) {
        ctx.enterForeground();
        return std::string();
    };
    table.add("foreground", std::move(foreground));

    // As when the system closes the app: it goes to the background first.
    ScriptCommand quit = background;
    quit.usage = "quit";
    quit.ends = true;
    table.add("quit", std::move(quit));
    return table;
}

void CommandTable::add(const std::string& name, ScriptCommand command) {
    commands_[name] = std::move(command);
}

const ScriptCommand* CommandTable::find(const std::string& name) const {
    auto it = commands_.find(name);
    return it == commands_.end() ? nullptr : &it->second;
}

ParsedScript parseScript(const std::string& text, const CommandTable& table, const eng::RunConfig& config) {
    ParsedScript result;
    auto fail = [&result](int line, std::string message) {
        result.lines.clear();
        result.error = ScriptError{line, std::move(message)};
        return result;
    };
    std::istringstream in(text);
    bool inBackground = false;
    bool ended = false;
    int number = 0;
    for (std::string raw; std::getline(in, raw);) {
        ++number;
        std::vector<std::string> tokens = words(raw);
        if (tokens.empty()) continue;
        ScriptLine line{number, tokens.front(), Args(tokens.begin() + 1, tokens.end())};
        const ScriptCommand* command = table.find(line.name);
        if (!command) return fail(number, "unknown command '" + line.name + "'");
        if (line.args.size() < command->required || line.args.size() > command->args.size())
            return fail(number, argumentCountError(line.name, *command));
        for (size_t i = 0; i < line.args.size(); ++i)
            if (std::string error = argumentError(line.args[i], command->args[i]); !error.empty())
                return fail(number, line.name + ": " + error);
        if (command->check)
            if (std::string error = command->check(line.args, config); !error.empty())
                return fail(number, line.name + ": " + error);
        // Lines after the end are still checked for mistakes, but the app is gone by then.
        switch (ended ? Lifecycle::Either : command->lifecycle) {
            case Lifecycle::NeedsForeground:
                if (inBackground)
                    return fail(number, line.name + ": the app is in the background (foreground first)");
                break;
            case Lifecycle::GoesBackground:
                inBackground = true;
                break;
            case Lifecycle::GoesForeground:
                inBackground = false;
                break;
            case Lifecycle::Either:
                break;
        }
        ended = ended || command->ends;
        result.lines.push_back(std::move(line));
    }
    return result;
}

std::optional<ScriptError> runScript(const std::vector<ScriptLine>& lines, const CommandTable& table,
                                     ScriptContext& context) {
    for (const ScriptLine& line : lines) {
        const ScriptCommand* command = table.find(line.name);
        if (!command) return ScriptError{line.number, "unknown command '" + line.name + "'"};
        if (std::string error = command->run(line.args, context); !error.empty())
            return ScriptError{line.number, line.name + ": " + error};
        if (command->ends || context.isQuitRequested() || eng::Director::getInstance()->getEndStatus()) break;
    }
    return std::nullopt;
}

std::vector<SceneButton> sceneButtons() {
    std::vector<SceneButton> buttons;
    if (eng::Scene* scene = eng::Director::getInstance()->getRunningScene()) collectButtons(scene, buttons);
    return buttons;
}

std::optional<std::string> readScriptText(const std::string& path) {
    if (path == "-") return std::string(std::istreambuf_iterator<char>(std::cin), {});
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), {});
    if (in.bad()) return std::nullopt;
    return text;
}

}  // namespace dj
