#!/usr/bin/env bash
# The real program on a real X server while its clock (libfaketime) passes local midnight: started
# at 23:59:35 with today as the target, "H" is hidden; once the day has turned it shows, and
# pressing it hides it again. Whether "H" shows is read as a user meets it: with the mouse over
# its place, a shown "H" puts its hint into the title, while a hidden one leaves the place to the
# window, which puts the birth title there.
# Usage: day_turn_test.sh PROGRAM
source "$(dirname "$0")/../../scripts/strict.sh"
program=$(realpath "$1")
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

hint='Biorhythmus für heutiges Datum.'

TitleIsNot() {
  [[ $(xdotool getwindowname "$1") != "$2" ]]
}

# ProbeToday: the title after the mouse moves from "K" to the place of "H". The hint of "K" comes
# first, so the title that replaces it answers this move. Command11 ("K") lies at 5280, 120 twips
# and Command8 ("H") at 4810, 120, each 375 x 285 twips: their middles are at 364, 17 and 333, 17
# pixels.
ProbeToday() {
  xdotool mousemove --window "$window" 364 17
  WaitFor TitleIsNot "$window" "$birth_title" || { echo "FAIL: no hint of K" >&2; exit 1; }
  xdotool mousemove --window "$window" 333 17
  WaitFor TitleIsNot "$window" Kalender || { echo "FAIL: the move over H went unanswered" >&2; exit 1; }
  xdotool getwindowname "$window"
}

StartXvfb "$work"
mkdir "$work/run"
# A zone half an hour off UTC's hours, so the day turns at local midnight and not at UTC's.
export TZ='<+0130>-1:30'
# libfaketime stands in front of the sanitizer's runtime.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0"
# Should the program find no display, its output says why.
export QT_LOGGING_RULES='qt.qpa.*=false;qt.qpa.plugin.warning=true;qt.qpa.xcb.warning=true'
started=$SECONDS
(cd "$work/run" && exec faketime -f '@2026-12-13 23:59:35' "$program") >"$work/output" 2>&1 &
pid=$!
MainWindow() {
  window=$(xdotool search --onlyvisible --name '^Biorhythmus für Geburtsdatum' | head -n1)
  [[ -n $window ]]
}
WaitFor MainWindow || {
  echo "FAIL: no window: $(cat "$work/output")" >&2
  echo "The X server said: $(cat "$work/xvfb.log")" >&2
  exit 1
}
birth_title=$(xdotool getwindowname "$window")
# A sanitizer build recording whole stacks takes its time to start.
if ((SECONDS - started > 20)); then
  echo "FAIL: the program took $((SECONDS - started)) s to start, past its midnight" >&2
  exit 1
fi

title=$(ProbeToday)
[[ $title == "$birth_title" ]] || { echo "FAIL before midnight: H shown ('$title')" >&2; exit 1; }
echo "ok   before midnight, H hidden"

# Midnight comes 25 s after the start; give it 15 s more.
until title=$(ProbeToday) && [[ $title == "$hint" ]]; do
  if ((SECONDS - started > 40)); then
    echo "FAIL after midnight: H still hidden ('$title')" >&2
    cat "$work/output" >&2
    exit 1
  fi
  sleep 0.5
done
echo "ok   after midnight, H shown"

xdotool click 1
title=$(ProbeToday)
[[ $title == "$birth_title" ]] || { echo "FAIL: H still shown after pressing it" >&2; exit 1; }
echo "ok   H pressed, H hidden"
