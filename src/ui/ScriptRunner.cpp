/*
 * Runs automation scripts line by line: RunFile reads the whole file and hands it to RunText,
 * which splits each line with TokenizeScriptLine and passes the words to RunLine. RunLine checks
 * the argument count, finds the named control through driver_ and calls the matching driver
 * action. The expect and waitfor actions go to Check, which polls a property until it matches or
 * time runs out, and a screenshot renders a chosen window to PNG on the UI thread. Actions not
 * handled here are offered to the host. Every step returns an Outcome, and the first nonzero
 * status ends the script.
 */
#include "ui/ScriptRunner.h"

#include <cstdio>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/Clock.h"
#include "ui/CairoPainter.h"
#include "ui/LookReview.h"
#include "ui/PaintManager.h"
#include "ui/Window.h"

namespace dravik::ui {
namespace {

// With DRAVIK_LOOK_REVIEW naming a file, every screenshot also reviews its window (texts without
// glyphs or cut off, images that did not load) and appends the findings, one per line, to it.
void AppendLookReview(CPaintManagerUI& pm, const std::string& shot) {
    const char* path = std::getenv("DRAVIK_LOOK_REVIEW");
    // An unset or empty variable turns the review off. The file is opened for appending, so
    // findings from many screenshots collect in it.
    if (!path || !*path)
        return;
    std::ofstream out(path, std::ios::app);
    for (const std::string& finding : ReviewLook(pm))
        out << shot << ": " << finding << "\n";
}

using Outcome = ScriptHost::Outcome;

// Status 2 marks a script error, as against 1 for an expectation that did not hold and 0 for done.
Outcome Error(const std::string& m) {
    return {2, m};
}
Outcome Fail(const std::string& m) {
    return {1, m};
}
Outcome Done() {
    return {0, {}};
}

bool ParseNumber(const std::string& s, long& out) {
    // Base 0 lets strtol take decimal, "0x" hexadecimal and leading-zero octal. The whole text
    // must be consumed, so "12ms" is refused. The empty text is refused before strtol is called.
    if (s.empty())
        return false;
    char* end = nullptr;
    out = std::strtol(s.c_str(), &end, 0);
    return *end == '\0';
}

// Truth values may be written true/false or 1/0.
std::string Normalise(const std::string& prop, const std::string& v) {
    // Only these four properties compare as truth values; a "1" for text or value stays "1".
    if (prop == "visible" || prop == "enabled" || prop == "selected" || prop == "shown") {
        if (v == "1")
            return "true";
        if (v == "0")
            return "false";
    }
    return v;
}

}  // namespace

std::optional<std::vector<std::string>> TokenizeScriptLine(const std::string& line,
                                                           std::string& error) {
    // Spaces, tabs and carriage returns outside quotes separate words.
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // A '#' starts a comment only at the start of a word: `click ok # note` gives two words,
        // while `a#b` stays one word.
        if (c == '#')
            break;
        std::string word;
        // A quote opens a quoted word only at a word's start, and the text up to the next quote is
        // taken as it is. So `""` is the empty word and `"a"b` gives the two words a and b. A
        // quote inside an unquoted word is kept as a character.
        if (c == '"') {
            size_t close = line.find('"', i + 1);
            if (close == std::string::npos) {
                error = "unterminated quote";
                return std::nullopt;
            }
            word = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word += line[i++];
        }
        words.push_back(word);
    }
    return words;
}

ScriptResult ScriptRunner::RunFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {2, 0, "cannot read script " + path};
    std::ostringstream s;
    s << in.rdbuf();
    return RunText(s.str());
}

ScriptResult ScriptRunner::RunText(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // Lines are counted from 1 for messages; blank and comment-only lines are counted but do
    // nothing.
    while (std::getline(in, line)) {
        ++number;
        std::string error;
        auto words = TokenizeScriptLine(line, error);
        if (!words)
            return {2, number, "line " + std::to_string(number) + ": " + error};
        if (words->empty())
            continue;
        // The program can end while a script runs (its tray menu's exit, a signal): the lines
        // left cannot run. A wait needs nothing of the program: once it has quit, a wait is
        // over at once, whether it had started or not.
        if (QuitRequested() && !IsUiThread()) {
            if ((*words)[0] == "wait")
                continue;
            return {1, number, "line " + std::to_string(number) + ": the program ended before it"};
        }
        Outcome o = RunLine(*words);
        if (o.status != 0)
            return {o.status, number, "line " + std::to_string(number) + ": " + o.message};
        // A successful quit stops the script here: the lines after it are not run, and the script
        // counts as passed.
        if ((*words)[0] == "quit")
            break;
    }
    return {0, 0, {}};
}

Outcome ScriptRunner::Check(const std::vector<std::string>& w, bool wait) {
    // expect takes exactly NAME PROP VALUE; waitfor may add a time-out in milliseconds as a fifth
    // word.
    if (w.size() < 4 || w.size() > (wait ? 5u : 4u))
        return Error(w[0] + " needs NAME PROP VALUE" + (wait ? " [MS]" : ""));
    const std::string& prop = w[2];
    static const char* props[] = {"text",  "visible", "enabled", "selected", "value",
                                  "count", "tooltip", "shown",   "width",    "height"};
    if (std::find(std::begin(props), std::end(props), prop) == std::end(props))
        return Error("unknown property " + prop);
    // The time-out is five seconds unless given. For expect, end is now, so the loop body runs
    // once.
    long timeout = 5000;
    if (w.size() == 5 && !ParseNumber(w[4], timeout))
        return Error("bad time-out " + w[4]);
    const std::string want = Normalise(prop, w[3]);
    uint64_t end = platform::NowMs() + static_cast<uint64_t>(wait ? timeout : 0);
    std::optional<std::string> last;
    // known_ is keyed on the lower-cased name, so `OK` and `ok` count as one control for the
    // gone-means-invisible rule. The lookup itself still uses the name as written.
    std::string key = w[1];
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    bool seen = known_.count(key) > 0;
    for (;;) {
        // Each pass lets pending work settle before looking. Between passes it waits 10 ms until
        // end.
        AutomationDriver::Settle();
        if (CControlUI* c = driver_.FindForQuery(w[1])) {
            seen = true;
            known_.insert(key);
            last = driver_.Property(c, prop);
            // A control that is found but lacks this property is a script error at once, without
            // waiting.
            if (!last)
                return Error("property " + prop + " does not apply to " + w[1]);
            if (*last == want)
                return Done();
        } else if (seen && prop == "visible") {
            // A control seen before (in this check or an earlier line) and gone since, its
            // window closed, is not visible.
            last = "false";
            if (want == "false")
                return Done();
        }
        if (!wait || platform::NowMs() >= end)
            break;
        AutomationDriver::WaitMs(10);
    }
    // A name never matched, in this check or earlier, is an unknown control (status 2) rather than
    // a failed expectation. Otherwise the last value read, or the empty text, is reported.
    if (!seen)
        return Error("unknown control " + w[1]);
    return Fail(w[0] + " " + w[1] + " " + prop + ": expected \"" + want + "\", got \"" +
                last.value_or("") + "\"");
}

Outcome ScriptRunner::Screenshot(const std::string& file) {
    AutomationDriver::Settle();
    // out starts as the no-window error; the lambda replaces it with ScreenshotOnUi's result when
    // it runs.
    Outcome out = Error("no window to take a screenshot of");
    RunOnUiThread([&] { out = ScreenshotOnUi(file); });
    return out;
}

Outcome ScriptRunner::ScreenshotOnUi(const std::string& file) {
    // The target is the first window in z-order that is visible and takes focus. Failing that it
    // is the host's main window, and failing that the last window of the list.
    auto windows = WindowsInZOrder();
    CWindowWnd* target = nullptr;
    for (CWindowWnd* w : windows)
        if (w->IsVisible() && w->TakesFocus()) {
            target = w;
            break;
        }
    if (!target && host_)
        target = WindowFromHandle(host_->MainWindow());
    if (!target && !windows.empty())
        target = windows.back();
    // Only a window with a paint manager can be rendered; a target without one ends in the
    // no-window error.
    for (CPaintManagerUI* pm : CPaintManagerUI::AllManagers())
        if (target && pm->GetWindow() == target) {
            if (!RenderToPng(*pm, file))
                return Error("cannot write screenshot " + file);
            AppendLookReview(*pm, file);
            return Done();
        }
    return Error("no window to take a screenshot of");
}

Outcome ScriptRunner::RunLine(const std::vector<std::string>& w) {
    const std::string& action = w[0];
    // Finds the control named by the second word, for the actions that act on one. It returns the
    // error to hand back, or nullopt with c set.
    auto control = [&](CControlUI*& c) -> std::optional<Outcome> {
        if (w.size() < 2)
            return Error(action + " needs a control name");
        c = driver_.FindForAction(w[1]);
        if (!c)
            return Error("unknown control " + w[1] + " (none visible)");
        return std::nullopt;
    };
    // Driver actions return either an error text or nullopt; an error text becomes a script error.
    auto result = [](std::optional<std::string> err) { return err ? Error(*err) : Done(); };
    CControlUI* c = nullptr;
    if (action == "click" || action == "dblclick" || action == "rclick") {
        if (w.size() != 2)
            return Error(action + " needs NAME");
        if (auto e = control(c))
            return *e;
        if (action == "click")
            return result(driver_.Click(c));
        if (action == "dblclick")
            return result(driver_.DoubleClick(c));
        return result(driver_.RightClick(c));
    }
    if (action == "drag") {
        long v[4];
        if (w.size() != 6)
            return Error("drag needs NAME X1 Y1 X2 Y2");
        // All four coordinates are parsed before the control is looked up, so a bad number is
        // reported first.
        for (int i = 0; i < 4; ++i)
            if (!ParseNumber(w[2 + i], v[i]))
                return Error("bad coordinate " + w[2 + i]);
        if (auto e = control(c))
            return *e;
        return result(driver_.Drag(c, int(v[0]), int(v[1]), int(v[2]), int(v[3])));
    }
    if (action == "set") {
        if (w.size() != 3)
            return Error("set needs NAME VALUE");
        if (auto e = control(c))
            return *e;
        return result(driver_.Set(c, w[2]));
    }
    if (action == "choose") {
        long index;
        if (w.size() != 3 || !ParseNumber(w[2], index))
            return Error("choose needs NAME INDEX");
        if (auto e = control(c))
            return *e;
        return result(driver_.Choose(c, int(index)));
    }
    if (action == "locate") {
        // For tests that click through the display themselves: the rectangle goes to standard
        // output as "locate NAME LEFT TOP WIDTH HEIGHT", then its window's the same way (screen
        // pixels), so that the test can wait for that window to be on the screen.
        long index = -1;
        // index stays -1 when only NAME is given.
        if ((w.size() != 2 && w.size() != 3) || (w.size() == 3 && !ParseNumber(w[2], index)))
            return Error("locate needs NAME [INDEX]");
        if (auto e = control(c))
            return *e;
        Rect r, window;
        if (auto err = driver_.Locate(c, static_cast<int>(index), r, window))
            return Error(*err);
        std::printf("locate %s %d %d %d %d %d %d %d %d\n", w[1].c_str(), r.left, r.top, r.Width(),
                    r.Height(), window.left, window.top, window.Width(), window.Height());
        // Flushed at once, so a test reading standard output through a pipe gets the line before
        // the script goes on.
        std::fflush(stdout);
        return Done();
    }
    if (action == "type") {
        if (w.size() != 2)
            return Error("type needs TEXT");
        return result(driver_.Type(w[1]));
    }
    if (action == "key" || action == "button") {
        if (w.size() < 2 || w.size() > 3)
            return Error(action + " needs a name and down|up");
        // Without down or up, the phase passed to the driver is the empty text.
        std::string phase = w.size() == 3 ? w[2] : "";
        return result(action == "key" ? driver_.Key(w[1], phase) : driver_.Button(w[1], phase));
    }
    if (action == "wait") {
        long ms;
        // Negative waits are refused before the cast to unsigned.
        if (w.size() != 2 || !ParseNumber(w[1], ms) || ms < 0)
            return Error("wait needs MS");
        AutomationDriver::WaitMs(static_cast<uint32_t>(ms));
        return Done();
    }
    if (action == "screenshot") {
        if (w.size() != 2)
            return Error("screenshot needs FILE");
        return Screenshot(w[1]);
    }
    if (action == "expect")
        return Check(w, false);
    if (action == "waitfor")
        return Check(w, true);
    // These actions belong to the host. One that the host declines, or any of them when there is
    // no host, is a script error.
    static const char* hostActions[] = {"message", "plug",     "unplug", "answer",
                                        "notify",  "copydata", "quit"};
    if (std::find(std::begin(hostActions), std::end(hostActions), action) !=
        std::end(hostActions)) {
        if (host_)
            if (auto o = host_->RunAction(w))
                return *o;
        return Error(action + ": not available in this build");
    }
    return Error("unknown action " + action);
}

}  // namespace dravik::ui
