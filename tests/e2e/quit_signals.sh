#!/usr/bin/env bash
# End to end: SIGTERM (a logout, `systemctl --user stop`, `kill`) during a clearing of 20,000 files
# is a Quit. The program, clearing its scheduled cleanup to the Trash, ends with status 0; before
# any new start, every item in the Trash has its record there and in the stored history, the total
# is what the records hold, and no journal and no temporary Trash record is left. SIGINT and SIGHUP
# end an idle program the same way.
# Usage: quit_signals.sh PATH/TO/dustlet PATH/TO/history_check. Exits 77 (skipped) only when no X
# server can start.
set -u

DUSTLET=${1:?usage: quit_signals.sh PATH/TO/dustlet PATH/TO/history_check}
HISTORY_CHECK=${2:?usage: quit_signals.sh PATH/TO/dustlet PATH/TO/history_check}
FILES=${DUSTLET_QUIT_FILES:-20000}
. "$(dirname "$0")/lib.sh"

start_x
start_tray

ended() { ! kill -0 "$dustlet_pid" 2>/dev/null; }
trash_count() { find "$home/.local/share/Trash/files" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l; }

schedule_due_home
(cd "$home/.cache" && for i in $(seq 1 "$FILES"); do printf x >"f$i"; done)
start_dustlet
moving() { [ "$(trash_count)" -ge 500 ]; }
wait_for 600 moving || { echo "FAIL: the scheduled cleanup did not start moving"; cat "$work/dustlet.log"; exit 1; }
kill -TERM "$dustlet_pid"
sent=$(date +%s%N)
wait_for 100 ended || { echo "FAIL: SIGTERM left the program running"; cat "$work/dustlet.log"; exit 1; }
wait "$dustlet_pid"; code=$?
took=$((($(date +%s%N) - sent) / 1000000))
moved=$(trash_count)
echo "SIGTERM: status $code after $took ms; $moved of $FILES items had moved"
[ "$code" -eq 0 ] || { echo "FAIL: SIGTERM during a clearing ended the program with status $code"; cat "$work/dustlet.log"; exit 1; }
[ "$moved" -lt "$FILES" ] || { echo "FAIL: the clearing ended before the signal; nothing was tried"; exit 1; }
"$HISTORY_CHECK" "$home" || { echo "FAIL: the history does not hold what lies in the Trash"; cat "$work/dustlet.log"; exit 1; }

# SIGINT and SIGHUP: the same Quit, from an idle program.
for signal in INT HUP; do
  make_returning_home
  start_dustlet "$signal"
  wait_for 150 find_icon || { echo "FAIL: no tray icon before SIG$signal"; cat "$work/dustlet$signal.log"; exit 1; }
  kill -"$signal" "$dustlet_pid"
  wait_for 100 ended || { echo "FAIL: SIG$signal left the program running"; exit 1; }
  wait "$dustlet_pid"; code=$?
  [ "$code" -eq 0 ] || { echo "FAIL: SIG$signal ended the program with status $code"; cat "$work/dustlet$signal.log"; exit 1; }
done
echo "PASS"
