#!/usr/bin/env bash
# End to end: a first launch read by assistive tools. Two readers go through the whole
# accessibility tree over and over, as screen readers reviewing the screen do, while the welcome
# flow is walked page by page with its own buttons (pressed through the accessibility bus): on,
# back, on again, by Return from each Tab stop, and "Get Started". The program lives through all
# of it, and afterwards its panel window is found in the tree. Run it from the sanitizer build to have every read checked.
# Usage: welcome_accessibility.sh PATH/TO/dustlet PATH/TO/tray_host. Exits 77 (skipped) only when
# no X server can start.
set -u

DUSTLET=${1:?usage: welcome_accessibility.sh PATH/TO/dustlet PATH/TO/tray_host}
TRAY_HOST=${2:?usage: welcome_accessibility.sh PATH/TO/dustlet PATH/TO/tray_host}
. "$(dirname "$0")/lib.sh"

start_x   # and no tray: the panel window follows the flow
start_bus
make_home
start_dustlet

alive() { kill -0 "$dustlet_pid" 2>/dev/null || { echo "FAIL: the program ended $1"; cat "$work/dustlet.log"; exit 1; }; }
# The first asking starts the accessibility bus, which the program then joins.
wait_for 150 "$TRAY_HOST" press Dustlet Continue >/dev/null 2>&1 || { echo "FAIL: no Continue to press"; exit 1; }
readers=()
for n in 1 2; do
  "$TRAY_HOST" walk Dustlet 25 >"$work/reader$n.log" 2>&1 &
  readers+=($!)
  pids+=($!)
done

press() {
  sleep 0.15 # while the last page still fades out
  "$TRAY_HOST" press Dustlet "$1" >/dev/null 2>&1 || { echo "FAIL: no \"$1\" to press ($2)"; alive "$2"; exit 1; }
  alive "$2"
}
# Page 2 (Continue was pressed above), then on to the last page, back to the first, and through.
for round in 1 2 3; do
  press Continue "going to page 3"
  press Continue "going to page 4"
  press Back "back to page 3"
  press Back "back to page 2"
  press Back "back to page 1"
  press Continue "going to page 2"
done
# By the keyboard too, from each Tab stop in turn (the page's controls among them): Return moves on
# while the keyboard is in the page that goes, and the bus brings the flow back.
for tabs in 1 2 3 4 5 6; do
  for _ in $(seq "$tabs"); do xdotool key Tab; done
  sleep 0.15
  xdotool key Return
  alive "going on by Return from Tab stop $tabs"
  press Back "back by the bus after Return from Tab stop $tabs"
done
press Continue "going to page 3"
press Continue "going to page 4"
press "Get Started" "at the end of the flow"
wait_for 100 "$TRAY_HOST" find Dustlet Dustlet >/dev/null 2>&1 \
  || { echo "FAIL: after the flow no window of the program is in the accessibility tree"; alive "after the flow"; exit 1; }
for reader in "${readers[@]}"; do wait "$reader"; done
alive "while the tree was read"
for n in 1 2; do
  grep -q '^read [1-9][0-9]* objects$' "$work/reader$n.log" || { echo "FAIL: reader $n read nothing"; cat "$work/reader$n.log"; exit 1; }
  echo "reader $n: $(cat "$work/reader$n.log")"
done
if grep -q 'AddressSanitizer\|runtime error' "$work/dustlet.log"; then
  echo "FAIL: the sanitizers reported:"; cat "$work/dustlet.log"; exit 1
fi
echo "PASS"
