#!/usr/bin/env bash
# The real program on a real X server with a German keyboard (setxkbmap -layout de), where ´, ^
# and ` are dead keys: the characters they compose (é, ¹, à, ²) never reach a date box. Typed
# into "Geburtstag" between the digits of a date, they leave the title, the computed date and
# Bio.ini as the digits alone make them; typed as the tenth character of "Berechne für Datum",
# they complete no date, so no message box appears.
# Usage: dead_keys_test.sh PROGRAM
set -euo pipefail
program=$1
work=$(mktemp -d)
xserver=
pid=
cleanup() {
  [[ -n $pid ]] && kill "$pid" 2>/dev/null
  [[ -n $xserver ]] && kill "$xserver" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/../support/displays.sh"

fail() {
  echo "FAIL $1" >&2
  cat "$work/output" >&2 2>/dev/null || true
  exit 1
}

TitleIs() {
  [[ $(xdotool getwindowname "$1") == "$2" ]]
}

StartXvfb "$work"
setxkbmap -layout de || fail "the German keyboard layout could not be set"
printf '01.01.1970\r\n' >"$work/Bio.ini"
(cd "$work" && exec "$program") >"$work/output" 2>&1 &
pid=$!
window=$(xdotool search --sync --onlyvisible --name '^Biorhythmus für Geburtsdatum' | head -n1)

# Text1 lies at 1080, 120 twips and is 975 x 285 twips: its middle is at 104, 17 pixels.
xdotool mousemove --window "$window" 104 17 click 1
xdotool key End key --repeat 10 BackSpace
xdotool key dead_acute e dead_circumflex 1 dead_grave a
xdotool type 24.03.19
xdotool key dead_circumflex 2
xdotool type 75
WaitFor TitleIs "$window" "Biorhythmus für Geburtsdatum: 24.03.1975" ||
  fail "Geburtstag: the title reads '$(xdotool getwindowname "$window")'"
# Accepted by Compute, so saved at once.
WaitFor grep -q '^24\.03\.1975' "$work/Bio.ini" ||
  fail "Geburtstag: Bio.ini holds '$(cat "$work/Bio.ini")'"
echo "ok   Geburtstag"

# Text2 lies at 3780, 120 twips: its middle is at 284, 17 pixels. Today's date with its last
# digit taken away, then ^ 2: were ² let in, the text would be ten characters long and Compute
# would refuse it with a modal message box, which keeps the mouse from the main window. The hint
# of ">>" (Command9, at 8040, 840 twips, 1575 x 255: its middle is at 588, 64 pixels) in the
# title shows that every key before has been handled and no message box is in the way.
xdotool mousemove --window "$window" 284 17 click 1
xdotool key End BackSpace dead_circumflex 2
xdotool mousemove --window "$window" 588 64
WaitFor TitleIs "$window" "1 Tag vor" ||
  fail "Berechne für Datum: a message box appeared, or the title reads '$(xdotool getwindowname "$window")'"
echo "ok   Berechne für Datum"

# Beenden (Alt+B) saves what the box shows.
xdotool mousemove --window "$window" 104 17 click 1
xdotool key alt+b
code=0
wait "$pid" || code=$?
pid=
[[ $code -eq 0 ]] || fail "exit code $code"
[[ $(od -An -c "$work/Bio.ini" | tr -s ' ') == " 2 4 . 0 3 . 1 9 7 5 \r \n" ]] ||
  fail "at the exit, Bio.ini holds '$(cat "$work/Bio.ini")'"
echo "ok   exit"
echo "3 passed, 0 failed"
