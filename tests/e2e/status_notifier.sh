#!/usr/bin/env bash
# End to end on a StatusNotifier tray (a stand-in host on a private session bus, in an X server
# whose desktop keeps a bar of 28 px at the bottom out of the work area):
# - the program's own item registers, with the used percentage as the text beside the icon;
# - Activate(x, y) at a place in the bar shows the panel above that place, inside the work area;
#   a tray that says 0, 0 gets it at the pointer;
# - the panel is in the accessibility tree with its buttons; Escape and a click outside close it;
# - the tray host ends: within a few seconds the panel window stands in; the host comes back: the
#   item registers again and the window only hides on close; Quit in the item's menu ends the
#   program with status 0.
# Usage: status_notifier.sh PATH/TO/dustlet PATH/TO/tray_host PATH/TO/close_window. Exits 77
# (skipped) only when no X server can start.
set -u

DUSTLET=${1:?usage: status_notifier.sh PATH/TO/dustlet PATH/TO/tray_host PATH/TO/close_window}
TRAY_HOST=${2:?usage: status_notifier.sh PATH/TO/dustlet PATH/TO/tray_host PATH/TO/close_window}
CLOSE_WINDOW=${3:?usage: status_notifier.sh PATH/TO/dustlet PATH/TO/tray_host PATH/TO/close_window}
. "$(dirname "$0")/lib.sh"
command -v xprop >/dev/null 2>&1 || { echo "FAIL: xprop is missing (scripts/setup installs it)"; exit 1; }

start_x
# The desktop's work area leaves out a bar at the bottom (a window manager publishes it so).
xprop -root -f _NET_SUPPORTED 32a -set _NET_SUPPORTED _NET_WORKAREA
xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 0, 1280, 772"
start_bus
start_host
make_returning_home
start_dustlet

registered() { grep -q '^registered ' "$work/host.log"; }
wait_for 150 registered || { echo "FAIL: the item did not register with the tray host"; cat "$work/dustlet.log"; exit 1; }
item=$(awk '/^registered /{print $2}' "$work/host.log" | tail -n1)
echo "item $item registered"
label=$("$TRAY_HOST" property "$item" XAyatanaLabel)
[[ "$label" =~ ^[0-9]+%$ ]] || { echo "FAIL: the text beside the icon is \"$label\", not the used percentage"; exit 1; }
echo "text beside the icon: $label"

panel() { dustlet_windows | awk '$4 > 50 && $5 > 50' | head -n1; }
panel_shown() { [ -n "$(panel)" ]; }
panel_gone() { [ -z "$(panel)" ]; }
window_type() { xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | sed 's/.*= //'; }

# A click on the icon in the bottom bar, at (1200, 786): the panel stands above it, in the work area.
"$TRAY_HOST" activate "$item" 1200 786 || { echo "FAIL: Activate failed"; exit 1; }
wait_for 50 panel_shown || { echo "FAIL: Activate showed no panel"; cat "$work/dustlet.log"; exit 1; }
read -r win wx wy ww wh <<<"$(panel)"
echo "panel $win at $wx,$wy (${ww}x${wh}), $(window_type "$win")"
[ $((wy + wh)) -le 772 ] || { echo "FAIL: the panel reaches into the bar (bottom at $((wy + wh)))"; exit 1; }
[ $((wy + wh)) -ge 760 ] || { echo "FAIL: the panel is not right above the bar (bottom at $((wy + wh)))"; exit 1; }
[ "$wx" -le 1200 ] && [ $((wx + ww)) -ge 1200 ] || { echo "FAIL: the panel is not above the click"; exit 1; }
[ $((wx + ww)) -le 1280 ] || { echo "FAIL: the panel ends past the screen"; exit 1; }

# Assistive tools find it, with its buttons (the first asking starts the accessibility bus, which
# the program then joins).
wait_for 50 "$TRAY_HOST" find Dustlet Dustlet >/dev/null 2>&1 || { echo "FAIL: the panel is not in the accessibility tree"; exit 1; }
buttons=$("$TRAY_HOST" find Dustlet Dustlet)
grep -qx "Quit" <<<"$buttons" || { echo "FAIL: the panel's Quit is not reachable through the accessibility tree"; echo "$buttons"; exit 1; }
echo "in the accessibility tree with $(wc -l <<<"$buttons") buttons"

xdotool key Escape
wait_for 50 panel_gone || { echo "FAIL: Escape left the panel open"; exit 1; }

# A tray that says 0, 0: the panel goes where the pointer is, on the icon just clicked.
xdotool mousemove 900 790
"$TRAY_HOST" activate "$item" || { echo "FAIL: Activate failed"; exit 1; }
wait_for 50 panel_shown || { echo "FAIL: Activate at 0, 0 showed no panel"; exit 1; }
read -r win wx wy ww wh <<<"$(panel)"
echo "panel at the pointer: $wx,$wy (${ww}x${wh})"
[ "$wx" -le 900 ] && [ $((wx + ww)) -ge 900 ] && [ $((wy + wh)) -le 772 ] \
  || { echo "FAIL: the panel is not above the pointer"; exit 1; }
xdotool mousemove 200 200 click 1
wait_for 50 panel_gone || { echo "FAIL: a click outside left the panel open"; exit 1; }

# The tray host ends (a panel restarting or crashing): the panel window stands in.
kill "$host_pid"; wait "$host_pid" 2>/dev/null
gone_at=$(date +%s%N)
wait_for 80 panel_shown || { echo "FAIL: with the tray host gone no window came"; cat "$work/dustlet.log"; exit 1; }
read -r win wx wy ww wh <<<"$(panel)"
echo "tray gone: panel window after $(( ($(date +%s%N) - gone_at) / 1000000 )) ms, $(window_type "$win")"
! window_type "$win" | grep -q _NET_WM_WINDOW_TYPE_UTILITY || { echo "FAIL: not a normal window"; exit 1; }

# It comes back: the item registers again; the window, closed, only hides.
start_host 1
reregistered() { [ "$(grep -c "^registered $item\$" "$work/host.log")" -ge 2 ]; }
wait_for 100 reregistered || { echo "FAIL: the item did not register with the tray host come back"; exit 1; }
sleep 0.5
"$CLOSE_WINDOW" "$win" || { echo "FAIL: could not ask the window to close"; exit 1; }
wait_for 50 panel_gone || { echo "FAIL: the window did not close"; exit 1; }
sleep 0.5
kill -0 "$dustlet_pid" 2>/dev/null || { echo "FAIL: closing the window ended the program although the tray was back"; exit 1; }
"$TRAY_HOST" activate "$item" 1200 786 || { echo "FAIL: Activate failed"; exit 1; }
wait_for 50 panel_shown || { echo "FAIL: the icon come back does not show the panel"; exit 1; }

"$TRAY_HOST" menu "$item" Quit || { echo "FAIL: the item's menu has no Quit"; exit 1; }
ended() { ! kill -0 "$dustlet_pid" 2>/dev/null; }
wait_for 50 ended || { echo "FAIL: Quit left the program running"; exit 1; }
wait "$dustlet_pid"; code=$?
[ "$code" -eq 0 ] || { echo "FAIL: the program ended with status $code"; cat "$work/dustlet.log"; exit 1; }
echo "PASS"
