#!/usr/bin/env bash
# The real program on a real X server, ended from outside after the user has typed a new birth
# date: SIGTERM, SIGINT and SIGHUP run the exit sequence (the date is saved, exit code 0); after
# SIGKILL, which nothing can answer, and after a lost X connection, on which Qt ends the program
# at once (with its exit code 1), the date is there all the same: it was saved when it was
# complete.
# Usage: end_requests_test.sh PROGRAM
source "$(dirname "$0")/../../scripts/strict.sh"
program=$1
work=$(mktemp -d)
xserver=
cleanup() {
  [[ -n $xserver ]] && kill "$xserver" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/../support/displays.sh"

# TitleIs WINDOW PATTERN: whether the window's title matches the glob PATTERN.
TitleIs() {
  # shellcheck disable=SC2053  # a pattern, not a text
  [[ $(xdotool getwindowname "$1") == $2 ]]
}

# Starts the program in a directory of its own with a stored date, and types another into Text1
# as a user would: a click into the box, End, ten backspaces, the new date.
start_and_type() {
  dir="$work/$1"
  mkdir "$dir"
  printf '01.01.1970\r\n' >"$dir/Bio.ini"
  StartXvfb "$work"
  (cd "$dir" && exec "$program") >"$dir/output" 2>&1 &
  pid=$!
  window=$(xdotool search --sync --limit 1 --onlyvisible --name '^Biorhythmus für Geburtsdatum')
  # Text1 lies at 1080, 120 twips and is 975 x 285 twips: its middle is at 104, 17 pixels.
  xdotool mousemove --window "$window" 104 17 click 1
  xdotool key End key --repeat 10 BackSpace type 24.03.1975
  WaitFor TitleIs "$window" '*24.03.1975' && return
  echo "FAIL $1: the typed date did not reach the program" >&2
  exit 1
}

check() {
  local name=$1 expected_code=$2 code=$3
  local saved
  saved=$(od -An -c "$dir/Bio.ini" | tr -s ' ')
  if [[ $code -ne $expected_code || $saved != " 2 4 . 0 3 . 1 9 7 5 \r \n" ]]; then
    echo "FAIL $name: exit code $code (expected $expected_code), Bio.ini holds '$saved'" >&2
    cat "$dir/output" >&2
    exit 1
  fi
  echo "ok   $name"
}

passed=0
for signal in TERM INT HUP; do
  start_and_type "$signal"
  kill -s "$signal" "$pid"
  code=0
  wait "$pid" || code=$?
  check "SIG$signal" 0 "$code"
  kill "$xserver"
  wait "$xserver" 2>/dev/null || true
  xserver=
  passed=$((passed + 1))
done

# SIGKILL, as the out-of-memory killer ends a program. The hint of "K" in the title shows that
# the program has finished with every key typed before (one thread takes the events in order),
# so the kill comes after the typing, not in the middle of it.
start_and_type KILL
# Command11 lies at 5280, 120 twips and is 375 x 285 twips: its middle is at 364, 17 pixels.
xdotool mousemove --window "$window" 364 17
WaitFor TitleIs "$window" Kalender ||
  { echo "FAIL SIGKILL: the hint of K did not reach the title" >&2; exit 1; }
kill -s KILL "$pid"
code=0
{ wait "$pid"; } 2>/dev/null || code=$?  # without the shell's notice "Killed"
check SIGKILL 137 "$code"
kill "$xserver"
wait "$xserver" 2>/dev/null || true
xserver=
passed=$((passed + 1))

# Qt ends the program itself when the display goes away: no destructors run, so a leak check
# at that exit would only list what Qt never frees.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
start_and_type lost-display
kill "$xserver"
wait "$xserver" 2>/dev/null || true
xserver=
code=0
wait "$pid" || code=$?
check "lost X connection" 1 "$code"
passed=$((passed + 1))

echo "$passed passed, 0 failed"
