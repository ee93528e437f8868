// The window stays where the player put it: ten starts in a real window under a window manager
// (Xvfb and openbox, driven by xdotool) open it at the same place, and a place on no screen opens it
// centred. Skipped, with a message, where those tools are not installed (scripts/setup.sh installs
// them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace {

bool onPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// $1: the game, $2: its data folder, $3: the number of starts, $4: "move" to move the first start
// to (300, 100) as a player would; every start prints where window.json says the window was, and its width.
// Each step waits for what it needs (the display, the window manager, the window framed), never for a guessed
// time.
constexpr const char* kStarts = R"sh(
set -eu
game=$1 data=$2 starts=$3 move=$4
exec 3>"$data/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
trap 'kill $wm $xvfb 2>/dev/null || true' EXIT
while [ ! -s "$data/display" ]; do sleep 0.05; done
export DISPLAY=:$(cat "$data/display")
openbox >/dev/null 2>&1 & wm=$!
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do sleep 0.05; done
# Running, and not only waiting to be reaped.
alive() { [ -r /proc/$1/stat ] && ! grep -q '^[0-9]* (.*) Z' /proc/$1/stat; }
for i in $(seq 1 "$starts"); do
  "$game" --data-dir "$data" --mute >/dev/null 2>&1 & pid=$!
  # A search dies on a window that goes while it looks (SDL opens and closes one of its own at the
  # start): it looks again.
  w=
  until [ -n "$w" ]; do w=$(xdotool search --sync --pid $pid --name 'Dice Jar' 2>/dev/null | head -1); done
  until xprop -id "$w" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; do sleep 0.05; done
  if [ "$i" = 1 ] && [ "$move" = move ]; then xdotool windowmove --sync "$w" 300 100; fi
  # The key goes again every half second until the game has quit: a window that has no focus yet may
  # miss it, and the game may close its window on the key's press, before xdotool's releases (which
  # xdotool then reports as an error).
  tries=0
  while alive $pid; do
    tries=$((tries + 1)); [ $tries -le 200 ] || { kill $pid; exit 1; }
    if [ $((tries % 10)) = 1 ]; then
      w=$(xdotool search --pid $pid --name 'Dice Jar' 2>/dev/null | tail -1)
      [ -z "$w" ] || xdotool key --window "$w" ctrl+q 2>/dev/null || true
    fi
    sleep 0.05
  done
  wait $pid
  tr -d ' \n' < "$data/window.json" | sed 's/.*"x":\(-*[0-9]*\),"y":\(-*[0-9]*\),"width":\([0-9]*\),.*/\1 \2 \3/'
  echo
done
)sh";

class WindowPlace : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop"})
            if (!onPath(tool))
                GTEST_SKIP() << tool << " is not installed here (scripts/setup.sh installs it)";
        ASSERT_TRUE(temp.ok());
    }
    struct Place {
        int x, y, width;
    };
    // window.json after each start.
    std::vector<Place> starts(int count, bool moveFirst) {
        RunRequest request;
        // A window that never comes or never quits fails the test in two minutes rather than hanging it.
        request.args = {"120",
                        "/bin/sh",
                        "-c",
                        kStarts,
                        "sh",
                        DJ_BINARY,
                        temp.path().string(),
                        std::to_string(count),
                        moveFirst ? "move" : "stay"};
        const RunResult run = runProgram("/usr/bin/timeout", request);
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        std::vector<Place> places;
        std::istringstream lines(run.out);
        for (Place p{}; lines >> p.x >> p.y >> p.width;) places.push_back(p);
        return places;
    }
    TempDir temp{"dicejar-window-place"};
};

TEST_F(WindowPlace, TenStartsLeaveTheWindowWhereThePlayerPutItAndNoScreenMeansCentred) {
    const auto places = starts(10, true);
    ASSERT_EQ(places.size(), 10u);
    for (const Place& place : places)
        EXPECT_EQ(std::make_pair(place.x, place.y), std::make_pair(places[0].x, places[0].y))
            << "the window walked";
    // The frame's top-left corner where it was moved to, within the frame's border.
    EXPECT_NEAR(places[0].x, 300, 2);
    EXPECT_NEAR(places[0].y, 100, 2);

    std::ofstream(temp.path() / "window.json")
        << R"({"x": 5000, "y": 4000, "width": 440, "height": 954, "fullscreen": false})";
    const auto lost = starts(1, false);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_NEAR(lost[0].x + lost[0].width / 2, 1600 / 2, 4) << "centred on the screen";
}

}  // namespace
