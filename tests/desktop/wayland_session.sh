#!/usr/bin/env bash
# Runs the program on Qt's Wayland platform inside weston's headless backend: first the real
# program, whose window must appear with its content and which must print nothing (Wayland lets
# no window place itself; the program leaves that to the compositor without a warning), then
# the session test, which types a date, checks the chart and saves with "Beenden".
# Usage: wayland_session.sh PROGRAM SESSION_TEST
source "$(dirname "$0")/../../scripts/strict.sh"
program=$1
session_test=$2

runtime=$(mktemp -d)
work=$(mktemp -d)
weston_pid=
program_pid=
finish() {
  [[ -z $program_pid ]] || kill -KILL "$program_pid" 2>/dev/null || true
  if [[ -n $weston_pid ]]; then
    kill "$weston_pid" 2>/dev/null || true
    wait "$weston_pid" 2>/dev/null || true
  fi
  rm -rf "$runtime" "$work"
}
trap finish EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-biorhythmus QT_QPA_PLATFORM=wayland
unset DISPLAY QT_LOGGING_RULES
source "$(dirname "$0")/../support/displays.sh"
StartWeston

# The real program, its protocol traced: the window gets its title and a drawn buffer. libwayland
# names an object "xdg_toplevel@15" up to 1.22 and "xdg_toplevel#15" from 1.23 on. It is given up
# to a minute to draw (a sanitizer build on a busy machine is slow), then asked to end.
cd "$work"
printf '24.03.1975\r\n' >Bio.ini
WAYLAND_DEBUG=client "$program" 2>program.err &
program_pid=$!
drawn='wl_surface[@#][0-9]*\.attach(wl_buffer[@#]'
for _ in $(seq 600); do
  grep -q "$drawn" program.err && break
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
kill -TERM "$program_pid" 2>/dev/null || fail "the program ended by itself: $(cat program.err)"
status=0
wait "$program_pid" || status=$?
program_pid=
((status == 0)) || fail "the program did not end cleanly on SIGTERM (status $status)"
if grep -v '^\[' program.err >output; then
  fail "the program printed: $(cat output)"
fi
grep -q 'xdg_toplevel[@#][0-9]*\.set_title("Biorhythmus für Geburtsdatum: 24.03.1975")' program.err ||
  fail "no window titled with the stored birth date"
grep -q "$drawn" program.err || fail "the window drew nothing"
echo "The program showed its window on Wayland and printed nothing."

# The headless backend has no seat, so no keyboard: Qt's Wayland text input would then reach
# for the missing input device on the first synthesised key and crash. The text boxes use no
# input method anyway.
QT_IM_MODULE=none "$session_test"
