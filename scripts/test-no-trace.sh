#!/usr/bin/env bash
# Checks that a packaging run leaves no trace in this machine's mount table: `package.sh 13` runs
# in a process group of its own until its compiler runs, while none of its mounts may show in this
# machine's table though they exist in the run's own namespace; then the whole group is killed
# with SIGKILL, and afterwards no process may be left (in the group, or in the overlay in any
# group) and no mount of the run exist anywhere; the run's directory is left, with nothing mounted
# under it, and the next run's start must remove it. As root, with no other run using
# /var/cache/biorhythmus (it would wait for that run). CI runs it before package.sh.
# With --early the group is killed as soon as a process runs in the mounted overlay (apt, before
# the build): a shorter form, should CI's time run short.
source "$(dirname "$0")/strict.sh"
cd "$(dirname "$0")/.."
cache=/var/cache/biorhythmus
early=
[[ ${1:-} != --early ]] || early=1

if [[ $(id -u) -ne 0 ]]; then
  echo "The packaging run needs root. Please run as root." >&2
  exit 1
fi

# Mounts under the cache in this machine's table, and in any process's table.
HostMounts() { findmnt --raw --noheadings --output TARGET | grep -F "$cache/" || true; }
AnyMounts() { grep -lF " $cache/run." /proc/[0-9]*/mountinfo 2>/dev/null || true; }
# Processes whose root is a run's overlay, in any process group or session (apt gives dpkg a
# session of its own).
InOverlays() {
  local proc
  for proc in /proc/[0-9]*; do
    [[ $(readlink "$proc/root" 2>/dev/null) != "$cache"/run.* ]] || echo "${proc#/proc/}"
  done
}
# Names PID...: the names of those processes, sorted, on one line. Processes end all the time (a
# compiler's, say): one that has ended since it was listed is left out, not taken for a failure.
Names() {
  local pid
  for pid; do cat "/proc/$pid/comm" 2>/dev/null || true; done | sort -u | xargs
}
[[ -z $(HostMounts)$(AnyMounts) ]] || { echo "Already mounted under $cache:" >&2; HostMounts >&2; exit 1; }

if ! log=$(mktemp) || [[ ! -f $log ]]; then
  echo "No file for the run's output (mktemp failed)." >&2
  exit 1
fi
setsid bash scripts/package.sh 13 >"$log" 2>&1 &
group=$!
trap 'kill -KILL -- -"$group" 2>/dev/null || true; rm -f "$log"' EXIT

Fail() {
  echo "FAILED: $*" >&2
  tail -n 20 "$log" >&2
  exit 1
}

# Until the build compiles (or with --early, until a process runs in the overlay), every second:
# the run's overlay is mounted in its own namespace, never in this machine's table.
started=$SECONDS building='' elsewhere=''
for ((second = 0; second < 3600; second++)); do
  [[ -z $(HostMounts) ]] || Fail "a mount of the run shows in this machine's table: $(HostMounts)"
  [[ -z $(AnyMounts) ]] || elsewhere=1
  inside=$(InOverlays)
  if [[ -n $early && -n $elsewhere && -n $inside ]] || pgrep -g "$group" -x cc1plus >/dev/null; then
    # shellcheck disable=SC2086 # process numbers
    inside=$(Names $inside)
    building=1
    break
  fi
  kill -0 "$group" 2>/dev/null || Fail "the run ended before it compiled"
  sleep 1
done
[[ -n $building ]] || Fail "the run did not compile within an hour"
[[ -n $elsewhere ]] || Fail "the run's overlay was never seen mounted in its namespace"
doing=Compiling
[[ -z $early ]] || doing="Working in its overlay (${inside:-a process that has ended since})"
echo "$doing after $((SECONDS - started)) s; the overlay is mounted in the run's namespace only." \
  "SIGKILL to the group."

kill -KILL -- -"$group"
wait "$group" 2>/dev/null || true
for ((second = 0; second < 30; second++)); do
  [[ -n $(pgrep -g "$group")$(InOverlays) ]] || break
  sleep 1
done
! pgrep -g "$group" >/dev/null || Fail "processes of the run are left: $(pgrep -g "$group" | tr '\n' ' ')"
[[ -z $(InOverlays) ]] || Fail "processes in the run's overlay are left: $(InOverlays | tr '\n' ' ')"
[[ -z $(HostMounts) ]] || Fail "mounts are left in this machine's table: $(HostMounts)"
[[ -z $(AnyMounts) ]] || Fail "mounts of the run are left in a namespace: $(AnyMounts)"
left=$(compgen -G "$cache/run.*" || true)
[[ -n $left ]] || Fail "the killed run left no run directory: did it run in one?"
# What is left on disk is the run's directory, with nothing mounted under it; the next run removes
# it when it takes the cache, as here.
source scripts/debian-roots.sh
LockCache
[[ -z $(compgen -G "$cache/run.*") ]] || Fail "the next run did not remove $left"
echo "No process and no mount of the killed run is left; the next run's start removed its directory" \
  "($((SECONDS - started)) s in all)."
