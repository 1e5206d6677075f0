# Shared by the end-to-end scripts: sourced after `set -u` with DUSTLET set. Gives a work folder
# cleaned up at exit, an X server (exit 77 when none can start), a tray host, a fake home and the
# program started in it, and helpers to find the program's windows.

[ -x "$DUSTLET" ] || { echo "FAIL: $DUSTLET is not an executable"; exit 1; }
for tool in Xvfb trayer xdotool xwininfo; do
  command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is missing (scripts/setup installs it)"; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# Polls a command for up to $1 tenths of a second.
wait_for() {
  local tries=$1; shift
  while [ "$tries" -gt 0 ]; do
    "$@" && return 0
    sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}

# An X server of 1280 × 800 on a free display (it writes the number it picked to fd 3). It
# never resets: by default it does so whenever its last client leaves, and a client connecting
# during that reset (the tray host or the program, while a poll's xwininfo just left) is turned
# away with "cannot open display".
start_x() {
  Xvfb -displayfd 3 -noreset -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  pids+=($xvfb_pid)
  display_settled() { test -s "$work/display" || ! kill -0 "$xvfb_pid" 2>/dev/null; }
  wait_for 100 display_settled
  if ! test -s "$work/display"; then
    echo "SKIP: the X server could not start:"; cat "$work/xvfb.log"; exit 77
  fi
  export DISPLAY=":$(head -n1 "$work/display")"
  echo "X server on $DISPLAY"
}

# x y width height of a window, absolute; nothing when it is not viewable.
geometry() {
  xwininfo -id "$1" 2>/dev/null | awk '
    /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} /Map State: IsViewable/ {v=1}
    END { if (v) print x, y, w, h }'
}

# A tray host at the top right, as on a desktop; its window id goes into `panel`, its process
# into `trayer_pid`.
start_tray() {
  trayer --edge top --align right --widthtype request --height 24 --SetDockType true >"$work/trayer.log" 2>&1 &
  trayer_pid=$!
  pids+=($trayer_pid)
  tray_panel() { xwininfo -root -tree 2>/dev/null | grep -E '"panel" "trayer"' | awk '{print $1}' | head -n1; }
  has_panel() { [ -n "$(tray_panel)" ]; }
  wait_for 100 has_panel || { echo "FAIL: the tray host did not come up"; cat "$work/trayer.log"; exit 1; }
  panel=$(tray_panel)
}

# A fake home (nothing of the real one is read or written), in `home`, and a private runtime
# folder: the program's one-instance socket is this run's own, never a running Dustlet's.
make_home() {
  home="$work/home"
  mkdir -p "$home/.config/dustlet" "$home/.local/share" "$home/.cache" "$work/run"
  chmod 700 "$work/run"
}

# A home where the welcome flow has been completed: later launches open no window.
make_returning_home() {
  make_home
  cat >"$home/.config/dustlet/defaults.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict><key>hasCompletedOnboarding</key><true/></dict></plist>
PLIST
}

# A home whose daily cleanup is due: it starts at launch and moves every entry of ~/.cache to the
# Trash, one by one.
schedule_due_home() {
  make_home
  cat >"$home/.config/dustlet/defaults.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>hasCompletedOnboarding</key><true/>
<key>cleanupSchedule</key><string>daily</string>
<key>lastAutoCleanup</key><date>2020-01-01T00:00:00Z</date>
</dict></plist>
PLIST
}

# The program in the fake home, as `dustlet_pid`; its output in $work/dustlet$1.log. It has no
# session bus, unless start_bus gave this run one of its own.
start_dustlet() {
  local bus=(-u DBUS_SESSION_BUS_ADDRESS)
  [ -n "${private_bus:-}" ] && bus=(DBUS_SESSION_BUS_ADDRESS="$private_bus" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)
  env "${bus[@]}" HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb "$DUSTLET" \
    >"$work/dustlet${1:-}.log" 2>&1 &
  dustlet_pid=$!
  pids+=($dustlet_pid)
}

# A session bus of this run's own, for a stand-in tray and the accessibility bus; the program
# started after it uses it, with its accessibility on as under a screen reader.
start_bus() {
  command -v dbus-daemon >/dev/null 2>&1 || { echo "FAIL: dbus-daemon is missing (scripts/setup installs it)"; exit 1; }
  dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >/dev/null 2>&1 &
  pids+=($!)
  bus_up() { test -s "$work/bus"; }
  wait_for 50 bus_up || { echo "FAIL: no session bus"; exit 1; }
  private_bus=$(head -n1 "$work/bus")
  export DBUS_SESSION_BUS_ADDRESS=$private_bus
}

# A stand-in StatusNotifier tray (`tray_host watch`) on that bus, as `host_pid`; what it hears in
# $work/host.log.
start_host() {
  "$TRAY_HOST" watch >>"$work/host.log" 2>&1 &
  host_pid=$!
  pids+=($host_pid)
  local before=${1:-0}
  watching() { [ "$(grep -c '^watching$' "$work/host.log" 2>/dev/null)" -gt "$before" ]; }
  wait_for 50 watching || { echo "FAIL: the tray host did not start"; cat "$work/host.log"; exit 1; }
}

# The program's visible windows, one "id x y w h" per line.
dustlet_windows() {
  local id
  for id in $(xdotool search --onlyvisible --classname dustlet 2>/dev/null); do
    local g; g=$(geometry "$id")
    [ -n "$g" ] && echo "$id $g"
  done
}

# With a tray host: the program's icon in it, and its other windows.
inside_tray() { [ "$2" -ge "$px" ] && [ "$3" -ge "$py" ] && [ $(($2 + $4)) -le $((px + pw)) ] && [ $(($3 + $5)) -le $((py + ph)) ]; }
tray_icon() {
  local line
  while read -r line; do
    [ -n "$line" ] || continue
    # shellcheck disable=SC2086
    inside_tray $line && { echo "$line"; return 0; }
  done <<<"$(dustlet_windows)"
  return 1
}
# re-reads the tray geometry: it grows to fit the icon
find_icon() { read -r px py pw ph <<<"$(geometry "$panel")"; tray_icon >/dev/null; }
other_windows() {
  local line
  while read -r line; do
    [ -n "$line" ] || continue
    # shellcheck disable=SC2086
    inside_tray $line || echo "$line"
  done <<<"$(dustlet_windows)"
}
panel_shown() { [ -n "$(other_windows | awk '$4 > 50 && $5 > 50')" ]; }
panel_gone() { [ -z "$(other_windows | awk '$4 > 50 && $5 > 50')" ]; }
