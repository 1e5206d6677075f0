#!/usr/bin/env bash
# End to end: Put Back of a cleanup of many files in the real program, interrupted. The scheduled
# cleanup moves FILES files (default 20,000) of ~/.cache to the Trash; then each run presses About
# and Put Back (through the accessibility bus, as assistive software does: without a tray host the
# panel is a window) and is interrupted once more of the files are back:
# - SIGTERM or SIGHUP (a logout): status 0, and before any new start the history offers exactly
#   what is still in the Trash, and the total is what the records hold;
# - SIGTERM and SIGINT 50 ms after it: the second ends the program at once;
# - kill -9: after the next start the history is right again.
# A last Put Back brings every file home, with nothing left in the Trash and the total at 0.
# Usage: put_back_signals.sh PATH/TO/dustlet PATH/TO/history_check PATH/TO/tray_host. Exits 77
# (skipped) only when no X server can start. DUSTLET_PUT_BACK_FILES and DUSTLET_PUT_BACK_STEPS
# (see below) change the number of files and the runs.
set -u

DUSTLET=${1:?usage: put_back_signals.sh PATH/TO/dustlet PATH/TO/history_check PATH/TO/tray_host}
HISTORY_CHECK=${2:?usage: put_back_signals.sh PATH/TO/dustlet PATH/TO/history_check PATH/TO/tray_host}
TRAY_HOST=${3:?usage: put_back_signals.sh PATH/TO/dustlet PATH/TO/history_check PATH/TO/tray_host}
FILES=${DUSTLET_PUT_BACK_FILES:-20000}
# The runs: how many eighths of the files are back when the signals (one or two) come.
STEPS=${DUSTLET_PUT_BACK_STEPS:-"1 TERM,2 KILL,3 TERM INT,4 HUP,5 KILL,6 TERM"}
. "$(dirname "$0")/lib.sh"
command -v dbus-daemon >/dev/null 2>&1 || { echo "FAIL: dbus-daemon is missing (scripts/setup installs it)"; exit 1; }

start_x

# A private session bus: the accessibility bus is this run's own.
dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >/dev/null 2>&1 &
pids+=($!)
bus_up() { test -s "$work/bus"; }
wait_for 50 bus_up || { echo "FAIL: no session bus"; exit 1; }
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")

# The program in the fake home with its accessibility on, as `dustlet_pid`; its output in
# $work/dustlet$1.log.
run=0
start_accessible() {
  run=$((run + 1))
  env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
    XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$DUSTLET" \
    >"$work/dustlet$run.log" 2>&1 &
  dustlet_pid=$!
  pids+=($dustlet_pid)
}
ended() { ! kill -0 "$dustlet_pid" 2>/dev/null; }
back_count() { find "$home/.cache" -mindepth 1 -maxdepth 1 -name 'f*' 2>/dev/null | wc -l; }
trash_count() { find "$home/.local/share/Trash/files" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l; }
history_sound() { "$HISTORY_CHECK" "$home" >"$work/check" 2>&1; }
fail() { echo "FAIL: $1"; cat "$work/check" 2>/dev/null; cat "$work/dustlet$run.log"; exit 1; }
# Waits for the program to end; its status in `code`, the time since `sent` in `took`.
await_end() {
  wait_for 150 ended || fail "$1 left the program running"
  { wait "$dustlet_pid"; } 2>/dev/null; code=$?
  took=$((($(date +%s%N) - sent) / 1000000))
}
# A start: the program runs until its panel window shows, then quits (as after a logout).
start_and_quit() {
  start_accessible
  wait_for 300 panel_shown || fail "no panel window at a start"
  kill -TERM "$dustlet_pid"; sent=$(date +%s%N)
  await_end "SIGTERM at a start"
  [ "$code" -eq 0 ] || fail "a start ended with status $code"
}
# Starts the program and presses About, then Put Back.
put_back() {
  start_accessible
  wait_for 300 panel_shown || fail "no panel window"
  wait_for 100 "$TRAY_HOST" press Dustlet About >/dev/null 2>&1 || fail "found no About to press"
  wait_for 100 "$TRAY_HOST" press Dustlet "Put Back" >/dev/null 2>&1 || fail "found no Put Back to press"
}
panel_shown() { [ -n "$(other_windows)" ]; }
other_windows() { dustlet_windows | awk '$4 > 50 && $5 > 50'; }

# The cleanup to put back.
schedule_due_home
(cd "$home/.cache" && for i in $(seq 1 "$FILES"); do printf x >"f$i"; done)
start_accessible
cleared() { [ "$(back_count)" -eq 0 ] && [ "$(trash_count)" -eq "$FILES" ] && history_sound; }
wait_for 1800 cleared || fail "the scheduled cleanup did not move everything to the Trash"
kill -TERM "$dustlet_pid"; sent=$(date +%s%N)
await_end "SIGTERM after the cleanup"
echo "cleared $FILES files to the Trash; $(head -n1 "$work/check" 2>/dev/null)"

# Each run goes on with what the one before left, and is interrupted once `eighths` of the files
# are back.
IFS=, read -r -a steps <<<"$STEPS"
for step in "${steps[@]}"; do
  read -r eighths first second <<<"$step"
  put_back
  enough() { [ "$(back_count)" -ge $((FILES * eighths / 8)) ] || ended; }
  wait_for 600 enough || fail "the put-back did not get on"
  kill -"$first" "$dustlet_pid"; sent=$(date +%s%N)
  if [ -n "${second:-}" ]; then sleep 0.05; kill -"$second" "$dustlet_pid" 2>/dev/null; sent=$(date +%s%N); fi
  await_end "SIG$first"
  echo "SIG$first${second:+ then SIG$second} with $((FILES * eighths / 8)) back: status $code after $took ms, $(back_count) of $FILES back"
  case "$first${second:-}" in
    TERM|HUP)
      [ "$code" -eq 0 ] || fail "SIG$first during a put-back ended the program with status $code"
      history_sound || fail "after SIG$first, before a start, the history does not offer what is in the Trash"
      ;;
    TERMINT)
      # Ended by the second signal at once, or by the first before the second came.
      [ "$code" -eq 0 ] || [ "$code" -eq 130 ] || fail "SIGTERM, SIGINT: status $code"
      ;;
  esac
  # Cut short: the program did not go on putting back until everything was home.
  [ "$(back_count)" -lt "$FILES" ] || fail "SIG$first${second:+ and SIG$second} did not stop the put-back: every file went back first"
  start_and_quit
  history_sound || fail "after SIG$first and a start, the history does not offer what is in the Trash"
  [ $(($(back_count) + $(trash_count))) -eq "$FILES" ] || fail "files were lost: $(back_count) back, $(trash_count) in the Trash"
  second=
done

# The last Put Back brings the rest home.
put_back
done_back() { [ "$(back_count)" -eq "$FILES" ] && [ "$(trash_count)" -eq 0 ]; }
wait_for 1200 done_back || fail "the last Put Back did not bring everything home"
settled() { history_sound && grep -q "total 0" "$work/check"; }
wait_for 100 settled || fail "after the last Put Back the history or the total is wrong"
kill -TERM "$dustlet_pid"; sent=$(date +%s%N)
await_end "SIGTERM after the last Put Back"
[ "$code" -eq 0 ] || fail "status $code after the last Put Back"
history_sound || fail "the history is wrong after the last Put Back"
echo "$(cat "$work/check")"
echo "PASS"
