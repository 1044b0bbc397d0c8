#!/usr/bin/env bash
# The real program on a real X server, started as cron, su, a service manager or a careless
# parent may start it: with standard streams closed while Qt has a warning to write (there is no
# XDG_RUNTIME_DIR), and under descriptor limits from a handful to plenty. Each time it either
# starts, takes a typed date and saves it when ended (with the closed streams on /dev/null), or
# says on standard error that it cannot start, in a message box too where descriptors are left
# for one, and ends with 1, its Bio.ini untouched. It never shows a window that does not answer.
# Usage: start_conditions_test.sh PROGRAM
source "$(dirname "$0")/../../scripts/strict.sh"
program=$(realpath "$1")
work=$(mktemp -d)
xserver=
pid=
cleanup() {
  [[ -n $pid ]] && kill -s KILL "$pid" 2>/dev/null
  [[ -n $xserver ]] && kill "$xserver" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/../support/displays.sh"
StartXvfb "$work"
unset XDG_RUNTIME_DIR
# Qt then makes a runtime folder of its own in the temporary directory: the test's, not /tmp.
export TMPDIR=$work

stored=" 0 1 . 0 1 . 1 9 7 0 \r \n"
typed=" 2 4 . 0 3 . 1 9 7 5 \r \n"
refusal="biorhythmus: Biorhythmus kann nicht starten: Es muss 64 weitere Dateien zugleich öffnen \
können, darf aber nur * (ulimit -n)."
passed=0

fail() {
  echo "FAIL $name: $*" >&2
  [[ -f $dir/output ]] && cat "$dir/output" >&2
  exit 1
}

# Start NAME LIMIT CLOSED: the program in a directory of its own that holds a stored date, under
# the descriptor limit LIMIT (soft[:hard], empty for the test's own), its output in the
# directory's file "output", with the standard streams CLOSED ("0 1 2": all three) closed.
Start() {
  name=$1
  closed=$3
  dir="$work/$(echo "$1" | tr -c 'a-z0-9\n' _)"
  mkdir "$dir"
  printf '01.01.1970\r\n' >"$dir/Bio.ini"
  (
    cd "$dir"
    exec >output 2>&1
    for fd in $closed; do
      exec {fd}>&-
    done
    # shellcheck disable=SC2086  # no limit: no words
    exec ${2:+prlimit --nofile=$2 --} "$program"
  ) &
  pid=$!
}

Saved() {
  od -An -c "$dir/Bio.ini" | tr -s ' '
}

TitleIs() {
  # shellcheck disable=SC2053  # a pattern, not a text
  [[ $(xdotool getwindowname "$window") == $1 ]]
}

# A window whose title matches the regular expression $1, in `window`.
Shows() {
  window=$(xdotool search --onlyvisible --name "$1" | head -n1)
  [[ -n $window ]]
}

Ended() {
  ! kill -0 "$pid" 2>/dev/null
}

# ExpectWorks: the window comes, takes a date typed as a user types it (a click into Text1, End,
# ten backspaces, the date) and, ended by SIGTERM, saves it and ends with 0. The streams it was
# started without are /dev/null.
ExpectWorks() {
  wait_seconds=30 WaitFor Shows '^Biorhythmus für Geburtsdatum' || fail "no window"
  for fd in 0 1 2; do
    if [[ $(readlink "/proc/$pid/fd/$fd") == socket:* ]]; then
      fail "descriptor $fd is a connection"
    fi
  done
  for fd in $closed; do
    [[ $(readlink "/proc/$pid/fd/$fd") == /dev/null ]] || fail "descriptor $fd is not /dev/null"
  done
  # Text1 lies at 1080, 120 twips and is 975 x 285 twips: its middle is at 104, 17 pixels.
  xdotool mousemove --window "$window" 104 17 click 1
  xdotool key End key --repeat 10 BackSpace type 24.03.1975
  WaitFor TitleIs '*24.03.1975' || fail "the typed date did not reach the program"
  kill -s TERM "$pid"
  WaitFor Ended || fail "SIGTERM did not end it"
  code=0
  wait "$pid" || code=$?
  pid=
  [[ $code -eq 0 && $(Saved) == "$typed" ]] || fail "exit code $code, Bio.ini holds '$(Saved)'"
  echo "ok   $name: started and saved"
  passed=$((passed + 1))
}

# ExpectRefused [box]: ends with 1 and the refusal on standard error, after the message box, in
# which Enter presses OK, where `box` says there is one; Bio.ini as it was.
ExpectRefused() {
  if [[ ${1:-} == box ]]; then
    wait_seconds=30 WaitFor Shows '^Bio-Fehlernachricht !$' || fail "no message box"
    xdotool windowfocus --sync "$window" key Return
  fi
  wait_seconds=30 WaitFor Ended || fail "it did not end"
  code=0
  wait "$pid" || code=$?
  pid=
  # shellcheck disable=SC2053  # a pattern, not a text
  [[ $code -eq 1 && $(head -n1 "$dir/output") == $refusal ]] || fail "exit code $code"
  [[ $(Saved) == "$stored" ]] || fail "Bio.ini holds '$(Saved)'"
  echo "ok   $name: refused${1:+ in a message box}"
  passed=$((passed + 1))
}

Start "standard error closed" "" 2
ExpectWorks
Start "standard output and error closed" "" "1 2"
ExpectWorks
Start "all three streams closed" "" "0 1 2"
ExpectWorks

# Descriptors 0 to 2 take three numbers of each limit, and what the test was handed a few more.
for limit in 4 8 10 12 16; do
  Start "limit $limit" "$limit" ""
  ExpectRefused
done
Start "limit 40" 40 ""
ExpectRefused box
# A soft limit below the hard one is raised as far as the program needs.
Start "limit 12 of 4096" 12:4096 ""
ExpectWorks
Start "limit 12 of 4096, standard error closed" 12:4096 2
ExpectWorks

echo "$passed passed, 0 failed"
