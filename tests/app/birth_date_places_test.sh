#!/usr/bin/env bash
# The real program on a real X server, saving the birth date at "Beenden" in places where a
# plain "write a new file and rename it over the old" does harm or fails: another user's file in
# a shared folder, a link on a mount that follows none, a link to a name too long for a temporary
# name beside it, a file with a second hard link, and root saving in a user's folder. Each row
# types a new date as a user would and reads the folder afterwards.
# Runs as root: it makes files of other owners, runs the program as nobody and mounts in a
# mount namespace of its own.
# Usage: birth_date_places_test.sh PROGRAM
source "$(dirname "$0")/../../scripts/strict.sh"
program=$(realpath "$1")
work=$(mktemp -d)
xserver=
pid=
cleanup() {
  # KILL, not TERM: a program ended with TERM would still save.
  [[ -n $pid ]] && kill -s KILL "$pid" 2>/dev/null
  [[ -n $xserver ]] && kill "$xserver" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/../support/displays.sh"

if [[ $(id -u) -ne 0 ]]; then
  echo "SKIP: runs as root only (it makes files of other owners and mounts)" >&2
  exit 77
fi

# The user nobody runs the program in one row: it must reach the folders and the program's copy.
chmod 755 "$work"
StartXvfb "$work"
# Qt keeps runtime files under XDG_RUNTIME_DIR, and makes a folder in /tmp when it is not set.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

typed=24.03.1975
birth_title='Biorhythmus für Geburtsdatum: '
other_uid=4242  # a user of no process here, with no entry in passwd
# Text1 lies at 1080, 120 twips and is 975 x 285 twips: its middle is at 104, 17 pixels.
# Command2 ("Beenden") lies at 8520, 120 twips and is 1095 x 285: its middle is at 604, 17.
text1=(104 17)
beenden=(604 17)

# The waits take up to 30 seconds: a sanitizer build takes its time.
# shellcheck disable=SC2034  # read by WaitFor
wait_seconds=30

# Whether the program still runs: an ended one stays a zombie until it is waited for. Read from
# /proc, since a root of the buildd variant has no ps.
Running() {
  local stat
  stat=$(cat "/proc/$pid/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [[ ${stat:0:1} != Z ]]
}

MainWindow() {
  window=$(xdotool search --all --onlyvisible --pid "$pid" --name "^$birth_title" 2>/dev/null |
    head -n1)
  [[ -n $window ]]
}

MessageBox() {
  box=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Bio-Fehlernachricht !$' \
    2>/dev/null | head -n1)
  [[ -n $box ]]
}

Ended() {
  ! Running
}

EndedOrAsking() {
  ! Running || MessageBox
}

TitleIs() {
  [[ $(xdotool getwindowname "$1" 2>/dev/null) == "$2" ]]
}

# The waits end early when the program has ended: it will show nothing more.
WindowOrEnded() {
  MainWindow || Ended
}

TypedOrEnded() {
  TitleIs "$window" "$birth_title$typed" || Ended
}

# The bytes of a file as od shows them, or what stands there instead.
Bytes() {
  if [[ -L $1 ]]; then
    echo "a link to '$(readlink "$1")'"
  elif [[ -f $1 ]]; then
    echo "'$(od -An -c "$1" | tr -s ' ' | sed 's/^ //')'"
  else
    echo "no file"
  fi
}

# Holds FILE TEXT: whether FILE (no link) holds exactly TEXT and a CR LF.
Holds() {
  [[ -f $1 && ! -L $1 ]] && cmp -s "$1" <(printf '%s\r\n' "$2")
}

problems=()
Fail() {
  problems+=("$*")
}

failed=0
passed=0
Report() {
  if ((${#problems[@]} == 0)); then
    echo "ok   $1"
    passed=$((passed + 1))
  else
    local seen
    seen=$(printf '; %s' "${problems[@]}")
    echo "FAIL $1: ${seen#; }" >&2
    if [[ -s $row/output ]]; then
      echo "  the program's output:" >&2
      sed 's/^/    /' "$row/output" >&2
    fi
    failed=$((failed + 1))
  fi
  problems=()
}

# NewRow NAME: a fresh folder $row for the row, with the folder $place in it for Bio.ini; the
# program's output goes beside it, so that $place holds only what the row and the program put
# there.
NewRow() {
  row="$work/$1"
  place="$row/place"
  mkdir -p "$place"
  chmod 755 "$row"
}

# Launch DIR COMMAND...: runs COMMAND..., which ends by running the program in its own process,
# in DIR.
Launch() {
  local dir=$1
  shift
  (cd "$dir" && exec "$@") >"$row/output" 2>&1 &
  pid=$!
}

# Session START_DATE: with the program launched, checks that its window shows START_DATE,
# types the new date into Text1 as a user would (a click into the box, End, ten backspaces, the
# date), and presses "Beenden". Answers a message box with OK. Sets ended to whether the
# program came to its exit through Beenden, asked to whether a message box came there, and code
# to the exit code; on the way records every fault. A failed xdotool shows in what follows it.
Session() {
  local start=$1 title
  ended=false
  asked=false
  WaitFor WindowOrEnded || true
  if ! MainWindow; then
    if Running; then
      Finish
      Fail "no window appeared"
    else
      Finish
      Fail "the program ended (exit code $code) before it showed a window"
    fi
    return
  fi
  title=$(xdotool getwindowname "$window") || true
  [[ $title == "$birth_title$start" ]] || Fail "it started with the title '$title', not $start"
  xdotool mousemove --window "$window" "${text1[@]}" click 1 || true
  xdotool key End key --repeat 10 BackSpace type "$typed" || true
  WaitFor TypedOrEnded || true
  if ! TitleIs "$window" "$birth_title$typed"; then
    if Running; then
      Fail "the typed date did not reach the title ('$(xdotool getwindowname "$window")')"
      Finish
    else
      Finish
      Fail "the program ended (exit code $code) while the date was typed"
    fi
    return
  fi
  if MessageBox; then
    Fail "a message box came while typing, before Beenden"
    Finish
    return
  fi
  xdotool mousemove --window "$window" "${beenden[@]}" click 1 || true
  if ! WaitFor EndedOrAsking; then
    Fail "Beenden neither ended the program nor brought a message box"
    Finish
    return
  fi
  ended=true
  if MessageBox; then
    asked=true
    # The box is modal and the only window to take keys; no window manager gives it the focus.
    xdotool windowfocus "$box" key Return || true
    if ! WaitFor Ended; then
      if MessageBox; then
        Fail "the message box stayed after OK"
      else
        Fail "the program did not end after OK"
      fi
    fi
  fi
  Finish
}

# Ends the program should it still run, and takes its exit code.
Finish() {
  if Running; then
    kill -s KILL "$pid"
  fi
  code=0
  { wait "$pid"; } 2>/dev/null || code=$?
  pid=
}

# ExpectAsked YES_OR_NO: records a fault unless the exit told the user as expected; the program
# ends with 0 either way.
ExpectAsked() {
  $ended || return 0
  if [[ $1 == yes && $asked == false ]]; then
    Fail "no message box at the exit"
  elif [[ $1 == no && $asked == true ]]; then
    Fail "a message box said the date was not saved"
  fi
  [[ $code == 0 ]] || Fail "exit code $code"
}

# Others FOLDER NAME...: records a fault for each entry of FOLDER other than NAME...
Others() {
  local folder=$1 name wanted expected
  shift
  while IFS= read -r name; do
    expected=false
    for wanted in "$@"; do
      [[ $name == "$wanted" ]] && expected=true
    done
    $expected || Fail "'$name' was left in the folder"
  done < <(find "$folder" -mindepth 1 -maxdepth 1 -printf '%f\n')
}

# 1. Another user's file in a folder everyone may write, like /tmp: the sticky bit keeps its
# name for its owner, and its contents are the owner's too, even where its mode lets anyone
# write. The program, run as nobody, must leave it alone and say so.
NewRow shared
chmod 1777 "$place"
printf '01.01.1970\r\n' >"$place/Bio.ini"
chown "$other_uid:$other_uid" "$place/Bio.ini"
chmod 0666 "$place/Bio.ini"
before=$(stat -c '%i %u:%g %a' "$place/Bio.ini")
mkdir -m 700 "$row/home"
chown nobody:nogroup "$row/home"
# coreutils' chroot into the same root changes the user and nothing else; unlike setpriv and
# runuser it is in every Debian root, however minimal.
as_nobody=(chroot --userspec=nobody:nogroup --groups= --skip-chdir /)
# A copy of the program where nobody reaches it: the build may lie in a folder only root enters.
# The same holds for the leak checker's suppressions of a sanitizer build.
cp "$program" "$work/biorhythmus"
nobody_env=(HOME="$row/home" XDG_RUNTIME_DIR="$row/home")
if [[ ${LSAN_OPTIONS:-} =~ suppressions=([^:]+) ]]; then
  suppressions=${BASH_REMATCH[1]}
  cp "$suppressions" "$work/lsan_suppressions.txt"
  nobody_env+=("LSAN_OPTIONS=${LSAN_OPTIONS/"$suppressions"/$work/lsan_suppressions.txt}")
fi
if ! "${as_nobody[@]}" test -x "$work/biorhythmus"; then
  Fail "the user nobody cannot run $work/biorhythmus"
else
  Launch "$place" "${as_nobody[@]}" env "${nobody_env[@]}" "$work/biorhythmus"
  Session 01.01.1970
  ExpectAsked yes
fi
Holds "$place/Bio.ini" 01.01.1970 || Fail "Bio.ini now holds $(Bytes "$place/Bio.ini")"
after=$(stat -c '%i %u:%g %a' "$place/Bio.ini" 2>/dev/null || echo gone)
[[ $after == "$before" ]] ||
  Fail "Bio.ini was inode, owner, mode $before, now $after"
Others "$place" Bio.ini
Report "another user's file in a shared folder"

# 2. A link on a mount with nosymfollow, which the system will not follow: the program must not
# follow it either, so it starts with its default date, and the exit cannot save.
NewRow nosymfollow
mkdir "$row/real"
printf '01.01.1970\r\n' >"$row/real/dates.ini"
ln -s dates.ini "$row/real/Bio.ini"
# The mount lives in a mount namespace of the program's own and goes with it. The folder is
# bound to a second place with nosymfollow, so the files stay readable here under the first.
# A mount that still followed the link would make the row test nothing.
# shellcheck disable=SC2016  # expanded by the inner shell
Launch "$row" unshare --mount --propagation private sh -c '
  mount --bind real place && mount -o remount,bind,nosymfollow place && cd place || exit 97
  if cat Bio.ini >/dev/null 2>&1; then
    echo "the mount follows the link" >&2
    exit 98
  fi
  exec "$0"' "$program"
Session 01.01.1900
ExpectAsked yes
Holds "$row/real/dates.ini" 01.01.1970 ||
  Fail "dates.ini now holds $(Bytes "$row/real/dates.ini")"
[[ -L $row/real/Bio.ini && $(readlink "$row/real/Bio.ini") == dates.ini ]] ||
  Fail "Bio.ini is no longer the link to dates.ini but $(Bytes "$row/real/Bio.ini")"
Others "$row/real" Bio.ini dates.ini
Report "a link on a nosymfollow mount"

# 3. A link to a file whose name takes 250 of the 255 bytes a name may have: no longer name
# fits beside it, and the date is saved all the same.
NewRow long-name
long=geburtsdatum-$(printf 'x%.0s' $(seq 237))
printf '01.01.1970\r\n' >"$place/$long"
ln -s "$long" "$place/Bio.ini"
Launch "$place" "$program"
Session 01.01.1970
ExpectAsked no
Holds "$place/$long" "$typed" || Fail "the long-named file holds $(Bytes "$place/$long")"
[[ -L $place/Bio.ini && $(readlink "$place/Bio.ini") == "$long" ]] ||
  Fail "Bio.ini is no longer the link but $(Bytes "$place/Bio.ini")"
Others "$place" Bio.ini "$long"
Report "a link to a 250-byte name"

# 4. Bio.ini with a second hard link: both names are one file, and stay one.
NewRow hard-link
printf '01.01.1970\r\n' >"$place/Bio.ini"
ln "$place/Bio.ini" "$place/backup.ini"
Launch "$place" "$program"
Session 01.01.1970
ExpectAsked no
for name in Bio.ini backup.ini; do
  Holds "$place/$name" "$typed" || Fail "$name holds $(Bytes "$place/$name")"
done
bio=$(stat -c '%i, %h links' "$place/Bio.ini" 2>/dev/null || echo gone)
backup=$(stat -c '%i, %h links' "$place/backup.ini" 2>/dev/null || echo gone)
[[ $bio == "$backup" && $bio == *", 2 links" ]] ||
  Fail "Bio.ini is inode $bio, backup.ini inode $backup"
Others "$place" Bio.ini backup.ini
Report "a hard link"

# 5. Root saving in a folder of another user's: the file keeps its owner, group and mode.
NewRow root-in-users-folder
chown nobody:nogroup "$place"
printf '01.01.1970\r\n' >"$place/Bio.ini"
chown nobody:nogroup "$place/Bio.ini"
chmod 0640 "$place/Bio.ini"
Launch "$place" "$program"
Session 01.01.1970
ExpectAsked no
Holds "$place/Bio.ini" "$typed" || Fail "Bio.ini holds $(Bytes "$place/Bio.ini")"
owner=$(stat -c '%U:%G %a' "$place/Bio.ini" 2>/dev/null || echo gone)
[[ $owner == "nobody:nogroup 640" ]] || Fail "Bio.ini is now $owner, not nobody:nogroup 640"
Others "$place" Bio.ini
Report "root saves in a user's folder"

echo "$passed passed, $failed failed"
((failed == 0))
