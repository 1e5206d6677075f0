#!/usr/bin/env bash
# End to end: a first launch in a fresh home on a desktop without a tray. The welcome window
# takes the keyboard although the panel window opened too, Return alone goes through every page
# and "Get Started", and afterwards no hint points at a tray that is not there: the panel window
# is where the program lives, and it has the keyboard.
# Usage: no_tray_first_launch.sh PATH/TO/dustlet. Exits 77 (skipped) only when no X server can start.
set -u

DUSTLET=${1:?usage: no_tray_first_launch.sh PATH/TO/dustlet}
. "$(dirname "$0")/lib.sh"

start_x   # and no tray host
make_home
start_dustlet

welcome_id() { dustlet_windows | awk '$4 == 1280 && $5 == 800 {print $1}' | head -n1; }
welcome_shown() { [ -n "$(welcome_id)" ]; }
welcome_gone() { ! welcome_shown; }
# The hint is a band as wide as the screen; nothing else of the program is, once the welcome
# window is gone.
hint_shown() { [ -n "$(dustlet_windows | awk '$4 == 1280')" ]; }
panel_id() { dustlet_windows | awk '$4 > 50 && $4 < 1280 && $5 > 50 {print $1}' | head -n1; }

wait_for 150 welcome_shown || { echo "FAIL: no welcome window over the whole screen"; cat "$work/dustlet.log"; exit 1; }
wait_for 100 panel_id >/dev/null || true
welcome_focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(welcome_id)" ]; }
wait_for 100 welcome_focused \
  || { echo "FAIL: the welcome window did not get the keyboard (focus on $(xdotool getwindowfocus 2>/dev/null))"; dustlet_windows; exit 1; }
echo "welcome window shown and focused"

# Three pages on with Return, then Return once more is "Get Started".
for page in 2 3 4; do
  xdotool key Return
  sleep 0.7
  welcome_shown || { echo "FAIL: Return before page $page closed the welcome window"; exit 1; }
done
xdotool key Return
wait_for 50 welcome_gone || { echo "FAIL: Return on the last page did not finish the flow"; cat "$work/dustlet.log"; exit 1; }
echo "welcome flow finished with Return alone"

# No hint, now or a little later.
for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
  hint_shown && { echo "FAIL: a tray hint showed on a desktop without a tray"; dustlet_windows; exit 1; }
  sleep 0.1
done
# The panel window is the answer: it is there and has the keyboard.
panel=$(panel_id)
[ -n "$panel" ] || { echo "FAIL: no panel window after the welcome flow"; dustlet_windows; exit 1; }
panel_focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$panel" ]; }
wait_for 50 panel_focused || { echo "FAIL: the panel window did not come forward after the welcome flow"; exit 1; }
kill -0 "$dustlet_pid" 2>/dev/null || { echo "FAIL: dustlet exited after the welcome flow"; cat "$work/dustlet.log"; exit 1; }
tr -d ' \t\n' <"$home/.config/dustlet/defaults.plist" 2>/dev/null | grep -q 'hasCompletedOnboarding</key><true/>' \
  || { echo "FAIL: the finished flow was not stored"; exit 1; }
echo "PASS"
