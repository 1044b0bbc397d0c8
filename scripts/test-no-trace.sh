#!/usr/bin/env bash
# Checks that a packaging run leaves no trace in this machine's mount table: `package.sh 13` runs
# in a process group of its own until its compiler runs, while none of its mounts may show in this
# machine's table though they exist in the run's own namespace; then the whole group is killed
# with SIGKILL, and afterwards no process may be left and no mount of the run exist anywhere. As
# root, with no other run using /var/cache/biorhythmus (it would wait for that run).
set -euo pipefail
cd "$(dirname "$0")/.."
cache=/var/cache/biorhythmus

if [[ $(id -u) -ne 0 ]]; then
  echo "The packaging run needs root. Please run as root." >&2
  exit 1
fi

# Mounts under the cache in this machine's table, and in any process's table.
HostMounts() { findmnt --raw --noheadings --output TARGET | grep -F "$cache/" || true; }
AnyMounts() { grep -lF " $cache/run." /proc/[0-9]*/mountinfo 2>/dev/null || true; }
[[ -z $(HostMounts)$(AnyMounts) ]] || { echo "Already mounted under $cache:" >&2; HostMounts >&2; exit 1; }

log=$(mktemp)
setsid bash scripts/package.sh 13 >"$log" 2>&1 &
group=$!
trap 'kill -KILL -- -"$group" 2>/dev/null || true; rm -f "$log"' EXIT

Fail() {
  echo "FAILED: $*" >&2
  tail -n 20 "$log" >&2
  exit 1
}

# Until the build compiles, every second: the run's overlay is mounted in its own namespace, never
# in this machine's table.
building='' elsewhere=''
for ((second = 0; second < 3600; second++)); do
  [[ -z $(HostMounts) ]] || Fail "a mount of the run shows in this machine's table: $(HostMounts)"
  [[ -z $(AnyMounts) ]] || elsewhere=1
  if pgrep -g "$group" -x cc1plus >/dev/null; then
    building=1
    break
  fi
  kill -0 "$group" 2>/dev/null || Fail "the run ended before it compiled"
  sleep 1
done
[[ -n $building ]] || Fail "the run did not compile within an hour"
[[ -n $elsewhere ]] || Fail "the run's overlay was never seen mounted in its namespace"
echo "Compiling after ${second} s; the overlay is mounted in the run's namespace only. SIGKILL to the group."

kill -KILL -- -"$group"
wait "$group" 2>/dev/null || true
for ((second = 0; second < 30; second++)); do
  pgrep -g "$group" >/dev/null || break
  sleep 1
done
! pgrep -g "$group" >/dev/null || Fail "processes of the run are left: $(pgrep -g "$group" | tr '\n' ' ')"
[[ -z $(HostMounts) ]] || Fail "mounts are left in this machine's table: $(HostMounts)"
[[ -z $(AnyMounts) ]] || Fail "mounts of the run are left in a namespace: $(AnyMounts)"
echo "No process and no mount of the killed run is left."
