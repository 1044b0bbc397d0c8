#!/usr/bin/env bash
# The real program on Wayland, inside weston's headless compositor, whose birth date is changed
# and whose compositor then dies (killed, as a crash of the desktop shell ends it). Qt's Wayland
# platform ends the program at once with _exit, so nothing of the program runs after that: the
# date must be in Bio.ini because it was saved when it was complete.
#
# The headless compositor has no seat to type with, so the date is changed the way a screen
# reader or a test tool changes it: through the accessibility interface, AT-SPI, as a desktop
# offers it (a session bus of the test's own, on which the accessibility bus is started). Its
# EditableText.SetTextContents replaces the text of the box named "Geburtstag" and answers once
# the program has handled the change.
# Usage: compositor_end_test.sh PROGRAM
source "$(dirname "$0")/../../scripts/strict.sh"
program=$1

runtime=$(mktemp -d)
work=$(mktemp -d)
bus_pid=
weston_pid=
pid=
finish() {
  for p in $pid $weston_pid $bus_pid; do
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  rm -rf "$runtime" "$work"
}
trap finish EXIT
fail() {
  echo "FAIL: $*" >&2
  [[ -f $work/output ]] && cat "$work/output" >&2
  exit 1
}

chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-biorhythmus QT_QPA_PLATFORM=wayland
unset DISPLAY QT_LOGGING_RULES DBUS_SESSION_BUS_ADDRESS
# No seat, no keyboard: Qt's Wayland text input would reach for the missing input device.
export QT_IM_MODULE=none

source "$(dirname "$0")/../support/displays.sh"

# A session bus, which starts the accessibility bus when asked for it. Ending the session bus
# ends the accessibility bus too.
dbus-daemon --session --nofork --address="unix:path=$runtime/bus" >"$runtime/bus.log" 2>&1 &
bus_pid=$!
WaitFor test -S "$runtime/bus" || fail "no session bus: $(cat "$runtime/bus.log")"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus"
a11y_bus=$(gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
  --method org.a11y.Bus.GetAddress | cut -d"'" -f2)
[[ -n $a11y_bus ]] || fail "no accessibility bus"
# Qt offers its windows there when a screen reader asks the desktop for them, or always.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

StartWeston

cd "$work"
printf '01.01.1970\r\n' >Bio.ini
"$program" >output 2>&1 &
pid=$!

bus() {
  gdbus call --address "$a11y_bus" "$@"
}
# The program's name on the bus, found by its process id.
program_name() {
  local name
  for name in $(bus --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.ListNames | grep -o "':[0-9.]*'" | tr -d "'"); do
    if bus --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.GetConnectionUnixProcessID "$name" 2>/dev/null |
      grep -qx "(uint32 $pid,)"; then
      echo "$name"
      return
    fi
  done
}
# The object path of the accessible named $2 below object $1, depth first.
find_accessible() {
  local path=$1 wanted=$2 child
  if [[ $(bus --dest "$name" --object-path "$path" --method org.freedesktop.DBus.Properties.Get \
    org.a11y.atspi.Accessible Name 2>/dev/null) == "(<'$wanted'>,)" ]]; then
    echo "$path"
    return 0
  fi
  for child in $(bus --dest "$name" --object-path "$path" \
    --method org.a11y.atspi.Accessible.GetChildren 2>/dev/null |
    grep -o "'/org/a11y/atspi/accessible/[^']*'" | tr -d "'"); do
    find_accessible "$child" "$wanted" && return 0
  done
  return 1
}

name=
text1=
for _ in $(seq 300); do
  kill -0 "$pid" 2>/dev/null || fail "the program ended by itself"
  [[ -n $name ]] || name=$(program_name)
  if [[ -n $name ]] && text1=$(find_accessible /org/a11y/atspi/accessible/root Geburtstag); then
    break
  fi
  sleep 0.1
done
[[ -n $text1 ]] || fail "the birth-date box did not appear on the accessibility bus"

reply=$(bus --dest "$name" --object-path "$text1" \
  --method org.a11y.atspi.EditableText.SetTextContents 24.03.1975)
[[ $reply == "(true,)" ]] || fail "the box refused the text: $reply"
[[ $(bus --dest "$name" --object-path "$text1" --method org.a11y.atspi.Text.GetText -- 0 -1) == \
  "('24.03.1975',)" ]] || fail "the box does not hold the new date"

kill -s KILL "$weston_pid"
wait "$weston_pid" 2>/dev/null || true
weston_pid=
code=0
ended() {
  ! kill -0 "$pid" 2>/dev/null
}
WaitFor ended || fail "the program outlived its compositor"
wait "$pid" || code=$?
pid=
((code != 0)) || fail "the program ended with 0 without its compositor"

saved=$(od -An -c Bio.ini | tr -s ' ')
[[ $saved == " 2 4 . 0 3 . 1 9 7 5 \r \n" ]] || fail "Bio.ini holds '$saved'"
echo "ok   the compositor killed after the date was changed (exit code $code): the date was saved"
