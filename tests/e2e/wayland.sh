#!/usr/bin/env bash
# End to end on a Wayland compositor (headless weston), each part in seconds:
# - Wayland alone, no tray host: the panel is a window; Quit (pressed through the accessibility
#   bus, as assistive software does) ends the program with status 0; nothing is printed.
# - A first run there: the welcome flow is full screen and the panel window waits until it ends.
# - A StatusNotifier tray host on a private session bus: the item registers, its Activate shows the
#   panel as a titled window, a second start hands over, the menu's Quit ends with status 0.
# - Without Qt's Wayland platform plugin: one line that names the fix, and status 1.
# - With XWayland as well: the program uses X11.
# The program's side of the Wayland protocol (WAYLAND_DEBUG=client) tells which windows it has
# the compositor show. With DUSTLET_E2E_SHOTS=FOLDER the first runs are photographed there.
# Usage: wayland.sh PATH/TO/dustlet PATH/TO/tray_host. Exits 77 (skipped) only when weston can't
# start.
set -u

DUSTLET=${1:?usage: wayland.sh PATH/TO/dustlet PATH/TO/tray_host}
TRAY_HOST=${2:?usage: wayland.sh PATH/TO/dustlet PATH/TO/tray_host}
. "$(dirname "$0")/lib.sh"
for tool in weston dbus-daemon; do
  command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is missing (scripts/setup installs it)"; exit 1; }
done
[ -x "$TRAY_HOST" ] || { echo "FAIL: $TRAY_HOST is not an executable"; exit 1; }
mkdir -p "$work/run" && chmod 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"

# weston on a socket of its own, with XWayland where the X socket folder can be had.
xwayland=--xwayland
mkdir -p /tmp/.X11-unix 2>/dev/null && chmod 1777 /tmp/.X11-unix 2>/dev/null || true
[ -w /tmp/.X11-unix ] || xwayland=
weston --backend=headless-backend.so --socket=dustlet-wayland --width=1280 --height=800 --use-pixman \
  --idle-time=0 $xwayland ${DUSTLET_E2E_SHOTS:+--debug} >"$work/weston.log" 2>&1 &
weston_pid=$!
pids+=($weston_pid)
weston_up() { [ -S "$work/run/dustlet-wayland" ] || ! kill -0 "$weston_pid" 2>/dev/null; }
wait_for 100 weston_up
if ! [ -S "$work/run/dustlet-wayland" ]; then
  echo "SKIP: weston could not start:"; cat "$work/weston.log"; exit 77
fi
echo "weston on dustlet-wayland"

# A private session bus: the tray host and the accessibility bus are this run's own.
dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >/dev/null 2>&1 &
pids+=($!)
bus_up() { test -s "$work/bus"; }
wait_for 50 bus_up || { echo "FAIL: no session bus"; exit 1; }
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")

# The program in the fake home, on Wayland alone (or as `$@` adds); `dustlet_pid`, its output in
# $work/dustlet$1.log, with the protocol it speaks.
start_wayland() {
  local n=$1; shift
  env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=dustlet-wayland WAYLAND_DEBUG=client \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" "$@" "$DUSTLET" >"$work/dustlet$n.log" 2>&1 &
  dustlet_pid=$!
  pids+=($dustlet_pid)
}
# What the program printed itself, without the protocol.
printed() { grep -v '^\[' "$work/dustlet$1.log"; }
# How many windows titled $2 the program has had shown.
titled() { grep -c "xdg_toplevel@[0-9]*\.set_title(\"$2\")" "$work/dustlet$1.log"; }
# Has a window titled $2 shown (the compositor configured it) more than $3 times?
shown_titled() {
  local ids; ids=$(grep -o "xdg_toplevel@[0-9]*\.set_title(\"$2\")" "$work/dustlet$1.log" | sed 's/\..*//')
  local count=0 id
  for id in $ids; do grep -q "$id\.configure(" "$work/dustlet$1.log" && count=$((count + 1)); done
  [ "$count" -gt "${3:-0}" ]
}
ended() { ! kill -0 "$1" 2>/dev/null; }
expect_exit() {   # pid, status, what
  wait_for 50 ended "$1" || { echo "FAIL: $3: the program kept running"; exit 1; }
  wait "$1"; local code=$?
  [ "$code" -eq "$2" ] || { echo "FAIL: $3: status $code, not $2"; exit 1; }
}
quiet() {
  [ -z "$(printed "$1")" ] || { echo "FAIL: $2: the program printed:"; printed "$1"; exit 1; }
}
shoot() {   # name
  [ -n "${DUSTLET_E2E_SHOTS:-}" ] || return 0
  mkdir -p "$DUSTLET_E2E_SHOTS"
  sleep 1.5 # the welcome card's entrance
  (cd "$work" && rm -f wayland-screenshot*.png && WAYLAND_DISPLAY=dustlet-wayland weston-screenshooter >/dev/null 2>&1 \
    && mv wayland-screenshot*.png "$DUSTLET_E2E_SHOTS/$1.png") || echo "(no screenshot $1)"
}

# 1. Wayland alone, no tray host: the panel window; Quit in it ends the program.
make_returning_home
start_wayland 1
first=$dustlet_pid
wait_for 150 shown_titled 1 Dustlet || { echo "FAIL: no panel window on Wayland without a tray"; printed 1; exit 1; }
sleep 0.5
kill -0 "$first" 2>/dev/null || { echo "FAIL: the program ended by itself"; printed 1; exit 1; }
quiet 1 "a start on Wayland"
wait_for 50 "$TRAY_HOST" press Dustlet Quit >/dev/null 2>&1 || { echo "FAIL: found no Quit to press"; exit 1; }
expect_exit "$first" 0 "Quit on Wayland without a tray"
quiet 1 "quitting on Wayland"
echo "Wayland alone: panel window shown, Quit ends with status 0"

# 2. A first run there: the welcome flow full screen, the panel window only once it ends.
rm -rf "$work/home"
make_home
start_wayland 2
run=$dustlet_pid
wait_for 150 shown_titled 2 "Welcome to Dustlet" || { echo "FAIL: no welcome window"; printed 2; exit 1; }
grep -q 'xdg_toplevel@[0-9]*\.set_fullscreen(' "$work/dustlet2.log" || { echo "FAIL: the welcome window is not full screen"; exit 1; }
sleep 0.5
shoot wayland-native-first-run-welcome
[ "$(titled 2 Dustlet)" -eq 0 ] || { echo "FAIL: the panel window opened during the welcome flow"; exit 1; }
"$TRAY_HOST" press Dustlet "Skip for now" || { echo "FAIL: found no \"Skip for now\" to press"; exit 1; }
wait_for 100 shown_titled 2 Dustlet || { echo "FAIL: no panel window after the welcome flow"; printed 2; exit 1; }
sleep 0.5
shoot wayland-native-first-run-after-skip-panel-window
quiet 2 "a first run on Wayland"
"$TRAY_HOST" press Dustlet Quit >/dev/null 2>&1 || { echo "FAIL: found no Quit to press"; exit 1; }
expect_exit "$run" 0 "Quit after the first run"
echo "first run on Wayland: full-screen welcome, then the panel window"

# 3. XWayland as well (still no tray host): X11, as through it the panel can go under its icon.
xdisplay=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" | head -n1)
if [ -z "$xdisplay" ]; then
  echo "(no XWayland: /tmp/.X11-unix could not be had)"
else
  rm -rf "$work/home"
  make_home
  start_wayland 5 DISPLAY="$xdisplay"
  run=$dustlet_pid
  welcome_on_x() { DISPLAY=$xdisplay xdotool search --onlyvisible --name "Welcome to Dustlet" >/dev/null 2>&1; }
  wait_for 150 welcome_on_x || { echo "FAIL: no welcome window through XWayland"; printed 5; exit 1; }
  [ "$(titled 5 'Welcome to Dustlet')" -eq 0 ] || { echo "FAIL: the program used Wayland where X11 answers"; exit 1; }
  welcome=$(DISPLAY=$xdisplay xdotool search --onlyvisible --name "Welcome to Dustlet" | head -n1)
  read -r wx wy ww wh <<<"$(DISPLAY=$xdisplay geometry "$welcome")"
  [ "$wx $wy $ww $wh" = "0 0 1280 800" ] || { echo "FAIL: the welcome window through XWayland is at $wx,$wy ${ww}x$wh"; exit 1; }
  sleep 0.5
  shoot xwayland-first-run-welcome
  DISPLAY=$xdisplay xdotool search --onlyvisible --name "Welcome to Dustlet" windowactivate --sync key Escape >/dev/null 2>&1 || true
  panel_on_x() { DISPLAY=$xdisplay xdotool search --onlyvisible --name '^Dustlet$' >/dev/null 2>&1; }
  wait_for 100 panel_on_x || { echo "FAIL: no panel window after the welcome flow through XWayland"; exit 1; }
  sleep 0.5
  shoot xwayland-first-run-after-skip-panel-window
  quiet 5 "a start through XWayland"
  "$TRAY_HOST" press Dustlet Quit >/dev/null 2>&1 || { echo "FAIL: found no Quit to press"; exit 1; }
  expect_exit "$run" 0 "Quit through XWayland"
  echo "XWayland: X11 used, full-screen welcome, then the panel window"
fi

# 4. A tray host: the item registers, Activate shows the panel as a titled window, a second start
# hands over, the menu's Quit ends the program.
"$TRAY_HOST" watch >"$work/host.log" 2>&1 &
pids+=($!)
watching() { grep -q '^watching$' "$work/host.log"; }
wait_for 50 watching || { echo "FAIL: the tray host did not start"; cat "$work/host.log"; exit 1; }
make_returning_home
start_wayland 3
run=$dustlet_pid
registered() { grep -q '^registered ' "$work/host.log"; }
wait_for 100 registered || { echo "FAIL: the item did not register with the tray host"; printed 3; exit 1; }
item=$(awk '/^registered /{print $2}' "$work/host.log" | tail -n1)
sleep 0.5
[ "$(titled 3 Dustlet)" -eq 0 ] || { echo "FAIL: a window opened at a start with a tray"; exit 1; }
"$TRAY_HOST" activate "$item" || { echo "FAIL: Activate failed"; exit 1; }
wait_for 50 shown_titled 3 Dustlet || { echo "FAIL: Activate did not show the panel"; printed 3; exit 1; }
! grep -q 'get_popup(' "$work/dustlet3.log" || { echo "FAIL: the panel is a popup the user can't move"; exit 1; }
shoot wayland-native-tray-activate-panel-window
"$TRAY_HOST" activate "$item"   # hides it again
sleep 0.5
start_wayland 4
expect_exit "$dustlet_pid" 0 "a second start"
wait_for 50 shown_titled 3 Dustlet 1 || { echo "FAIL: the running instance did not show its panel"; exit 1; }
"$TRAY_HOST" menu "$item" Quit || { echo "FAIL: the item's menu has no Quit"; exit 1; }
expect_exit "$run" 0 "Quit from the item's menu"
quiet 3 "a start with a tray host"
quiet 4 "a second start"
echo "tray host: item registered, Activate shows the panel window, second start hands over, Quit"

# 5. Without Qt's Wayland platform plugin (only xcb and offscreen where Qt looks for plugins: a
# copy of the program with a qt.conf of its own, since Qt also searches its built-in folder).
plugins=$(dirname "$(find /usr/lib /usr/lib64 -path '*qt6/plugins/platforms/libqxcb.so' 2>/dev/null | head -n1)")
[ -d "$plugins" ] || { echo "FAIL: Qt's platform plugins not found"; exit 1; }
mkdir -p "$work/noplugin/bin" "$work/noplugin/plugins/platforms"
cp "$plugins/libqxcb.so" "$plugins/libqoffscreen.so" "$work/noplugin/plugins/platforms/"
ln "$DUSTLET" "$work/noplugin/bin/dustlet" 2>/dev/null || cp "$DUSTLET" "$work/noplugin/bin/dustlet"
printf '[Paths]\nPlugins=%s\n' "$work/noplugin/plugins" >"$work/noplugin/bin/qt.conf"
env -u DISPLAY -u QT_QPA_PLATFORM -u QT_PLUGIN_PATH WAYLAND_DISPLAY=dustlet-wayland HOME="$home" \
  XDG_CONFIG_HOME="$home/.config" "$work/noplugin/bin/dustlet" >"$work/noplugin.log" 2>&1
code=$?
[ "$code" -eq 1 ] || { echo "FAIL: a start without the Wayland plugin ended with status $code"; cat "$work/noplugin.log"; exit 1; }
expected="dustlet: can't use the Wayland display dustlet-wayland without Qt's Wayland platform plugin: install qt6-wayland, or start under X11"
[ "$(cat "$work/noplugin.log")" = "$expected" ] \
  || { echo "FAIL: a start without the Wayland plugin did not say so in one line:"; cat "$work/noplugin.log"; exit 1; }
echo "without the Wayland plugin: one line, status 1"

echo "PASS"
