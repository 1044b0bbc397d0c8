# shellcheck shell=bash
# Sourced by the scripts that work in Debian roots (12, 13 and unstable) made with debootstrap
# beside this machine's own system (test-debian.sh, package.sh). Each root is made once in the
# cache, as debootstrap's buildd variant left it (and, for unstable, told of an old snapshot), and
# never changed: work happens in an overlay over it.
#
# Everything that mounts runs in a mount namespace of its own (private propagation), so no mount
# of a run shows in this machine's table, and all of them go with the run's last process, killed
# or not. A calling script runs InRootStep "$@" once its functions are defined: when it was called
# again by WithRoot, that runs the step and exits.

cache=/var/cache/biorhythmus
# The calling script, which WithRoot calls again; the scripts run from the project's root.
rootsCaller="$(pwd)/scripts/$(basename "$0")"

# Runs a command up to three times, a minute apart: a mirror may drop a connection now and then.
retry() {
  local try
  for try in 1 2 3; do
    "$@" && return 0
    ((try < 3)) || break
    echo "   ... failed, trying again in 60 s ($try of 3)" >&2
    sleep 60
  done
  return 1
}

# The Debian mirror this machine's apt uses, as apt itself reports it (once it has read its lists).
# awk reads to the end: leaving early could end apt-cache on SIGPIPE, a failure under pipefail.
PolicyMirror() {
  apt-cache policy |
    awk '$2 ~ /^https?:/ && $3 ~ /^[a-z]+\/main$/ && !found { print $2; found = 1 }'
}
Mirror() {
  [[ -n $(PolicyMirror) ]] || apt-get update -qq
  PolicyMirror
}

# NeedDebootstrap: installs debootstrap on this machine if it is missing.
NeedDebootstrap() {
  command -v debootstrap >/dev/null || {
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
  }
}

# LockCache: one run at a time uses the cache (roots, overlays, results); a second one waits.
# Leftovers of a killed run are removed then: nothing can be mounted under them any more, and
# --one-file-system would stop at a mount all the same.
LockCache() {
  mkdir -p "$cache"
  exec {cacheLock}>"$cache/lock"
  if ! flock --nonblock "$cacheLock"; then
    echo "Another run is using $cache (its lock: $cache/lock); waiting for it to end." >&2
    flock "$cacheLock"
  fi
  rm -rf --one-file-system "$cache"/run.*
}

Suite() {
  case $1 in
    12) echo bookworm ;;
    13) echo trixie ;;
    unstable) echo sid ;;
    *) echo "No Debian release $1 (12, 13 or unstable)" >&2; return 1 ;;
  esac
}

# CleanRoot RELEASE: the path of the clean root of a release, made first if it is missing; a
# partial root is made aside and never taken for a finished one. debootstrap mounts /proc in it,
# so it runs in a namespace of its own.
CleanRoot() {
  local release=$1 root="$cache/debian$1-buildd" suite mirror
  if [[ ! -f $root/etc/debian_version ]]; then
    suite=$(Suite "$release")
    NeedDebootstrap >&2
    mirror="$(Mirror)"
    [[ -n $mirror ]] || { echo "No Debian mirror in this machine's apt configuration." >&2; return 1; }
    echo "== Making a clean Debian $release root in $root from $mirror" >&2
    Debootstrap() {
      rm -rf --one-file-system "$root.new"
      unshare --mount --propagation private \
        debootstrap --variant=buildd "$suite" "$root.new" "$mirror" >"$root.log" 2>&1
    }
    retry Debootstrap || { tail -n 20 "$root.log" >&2; return 1; }
    if [[ $release == unstable ]]; then
      # A mirror may serve a snapshot of unstable whose Release file's Valid-Until (a week after
      # its date) has passed, and apt then refuses its lists as expired. In this root alone, which
      # only builds and tests, apt is told not to check that date.
      printf '%s\n' '// A snapshot of unstable outlives its Valid-Until (scripts/debian-roots.sh).' \
        'Acquire::Check-Valid-Until "false";' >"$root.new/etc/apt/apt.conf.d/99snapshot"
    fi
    mv "$root.new" "$root"
  fi
  echo "$root"
}

# WithRoot RELEASE [--keep DIR] STEP ARGS...: runs the calling script's function STEP in a mount
# namespace of its own, with a throw-away overlay over the clean root of RELEASE mounted at
# $overlay, and what a chroot needs; InRoot, AsBuilder and Install work in it. With --keep, the
# overlay's changes are kept in DIR for the next run (installed packages, a build directory),
# as long as the root is the one they were made on; one that a killed run left with dpkg half-way
# is repaired or made anew (KeptWhole). Every step here is checked on its own, whatever set -e
# says where this is called.
WithRoot() {
  local release=$1 keep=
  shift
  if [[ $1 == --keep ]]; then
    keep=$2
    shift 2
  fi
  local root run code=0
  root=$(CleanRoot "$release") || return 1
  # Without its directory the overlay's layers would be made in / and the overlay put over /root.
  if ! run=$(mktemp -d "$cache/run.XXXXXX") || [[ ! -d $run || $run != "$cache"/run.?* ]]; then
    echo "No run directory could be made in $cache (mktemp -d failed); nothing was mounted." >&2
    return 1
  fi
  if [[ -n $keep ]]; then
    local made
    if ! made=$(stat -c '%i %Y' "$root/etc/debian_version") || [[ -z $made ]]; then
      echo "The root $root has no etc/debian_version." >&2
      rm -rf --one-file-system "$run"
      return 1
    fi
    if [[ ! -f $keep.root || $(<"$keep.root") != "$made" ]]; then
      rm -rf --one-file-system "$keep" && rm -f "$keep.root" || code=1
    fi
    if ((code)) || ! mkdir -p "$keep/upper" "$keep/work" || ! printf '%s' "$made" >"$keep.root"; then
      echo "The kept overlay $keep could not be set up." >&2
      rm -rf --one-file-system "$run"
      return 1
    fi
  fi
  BIO_ROOT="$root" BIO_RUN="$run" BIO_KEEP="$keep" \
    unshare --mount --propagation private bash "$rootsCaller" --in-root "$@" || code=$?
  # Outside the namespace nothing was ever mounted under the run's directory.
  rm -rf --one-file-system "$run"
  return "$code"
}

# InRootStep "$@": in the script that WithRoot called again, mounts the overlay, runs the step
# and exits with its status; otherwise does nothing.
InRootStep() {
  [[ ${1:-} == --in-root ]] || return 0
  shift
  # Only in a run directory that WithRoot made, over a root that is there: with an empty name the
  # layers would go to / of this machine.
  if [[ ! -d ${BIO_RUN:-} || $BIO_RUN != "$cache"/run.?* || ! -f ${BIO_ROOT:-}/etc/debian_version ]] ||
    [[ -n ${BIO_KEEP:-} && ($BIO_KEEP != "$cache"/?* || ! -d $BIO_KEEP/upper) ]]; then
    echo "No run directory ('${BIO_RUN:-}'), clean root ('${BIO_ROOT:-}') or kept overlay" \
      "('${BIO_KEEP:-}') to work in; nothing was mounted." >&2
    exit 1
  fi
  upper="$BIO_RUN/upper" work="$BIO_RUN/work"
  if [[ -n $BIO_KEEP ]]; then
    upper="$BIO_KEEP/upper" work="$BIO_KEEP/work"
  fi
  archives="$cache/apt-archives/$(basename "$BIO_ROOT" -buildd)"
  overlay="$BIO_RUN/root"
  MountRoot
  if [[ -n $BIO_KEEP ]]; then
    KeptWhole
  fi
  InRoot id builder >/dev/null 2>&1 || InRoot useradd --create-home --home-dir /home/builder builder
  retry InRoot apt-get update -qq
  "$@"
  exit
}

# MountRoot: the overlay of $upper over the clean root at $overlay, with what a chroot needs.
MountRoot() {
  mkdir -p "$upper" "$work" "$overlay" "$archives/partial"
  mount -t overlay overlay -o "lowerdir=$BIO_ROOT,upperdir=$upper,workdir=$work" "$overlay"
  mount -t proc proc "$overlay/proc"
  mount -t sysfs sysfs "$overlay/sys"
  mount --bind /dev "$overlay/dev"
  mount -t devpts devpts "$overlay/dev/pts" -o newinstance,ptmxmode=0666
  mount -t tmpfs shm "$overlay/dev/shm"
  mount -t tmpfs tmp "$overlay/tmp"
  mount --bind "$archives" "$overlay/var/cache/apt/archives"
  cp /etc/resolv.conf "$overlay/etc/resolv.conf"
  # What is installed goes with the overlay: dpkg need not sync each file it unpacks. Packages
  # installed start no services.
  echo force-unsafe-io >"$overlay/etc/dpkg/dpkg.cfg.d/force-unsafe-io"
  printf '#!/bin/sh\nexit 101\n' >"$overlay/usr/sbin/policy-rc.d"
  chmod +x "$overlay/usr/sbin/policy-rc.d"
}

# DpkgWhole: whether dpkg finished what it began in the overlay: no journal of a dpkg that was
# stopped (apt's "dpkg was interrupted"), and no package that --audit finds half-way.
DpkgWhole() {
  local audit
  [[ -z $(find "$overlay/var/lib/dpkg/updates" -mindepth 1 -print -quit) ]] &&
    audit=$(InRoot dpkg --audit 2>&1) && [[ -z $audit ]]
}

# KeptWhole: a kept overlay in which a killed run left dpkg half-way is repaired with
# `dpkg --configure -a` (and apt-get's --fix-broken), or else made anew; either is said. Without
# this, apt would refuse to work in it in every later run.
KeptWhole() {
  DpkgWhole && return 0
  echo "== $BIO_KEEP: dpkg was stopped part way there (a run killed while apt or dpkg worked)." >&2
  local log="$BIO_RUN/repair.log"
  if { InRoot dpkg --configure -a && InRoot apt-get install --fix-broken -y -qq; } >"$log" 2>&1 &&
    DpkgWhole; then
    echo "   Repaired with dpkg --configure -a; the kept overlay is used on." >&2
  else
    tail -n 20 "$log" >&2
    echo "   dpkg --configure -a did not repair it; the kept overlay is made anew." >&2
    umount --recursive "$overlay"
    rm -rf --one-file-system "$upper" "$work"
    MountRoot
  fi
}

# InRoot COMMAND...: as root in the overlay, on a fresh login there.
InRoot() {
  chroot "$overlay" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}
# AsBuilder ENV... -- COMMAND...: as the user builder, in the environment given.
AsBuilder() {
  chroot --userspec=builder:builder "$overlay" /usr/bin/env -i PATH=/usr/bin:/bin "$@"
}
Install() {
  retry InRoot apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

# SourceFiles: the project as it is in this working tree (tracked and new files, not what git
# ignores), as a tar stream. An empty list fails: its stream would be an id like any other.
SourceFiles() {
  [[ -n $(git ls-files -- debian/changelog) ]] || {
    echo "No project files listed by git in $(pwd)." >&2
    return 1
  }
  git ls-files -z --cached --others --exclude-standard |
    tar --null --files-from=- --ignore-failed-read -c -f -
}

# TreeId: what the results of a run are of, the working tree's files as SourceFiles gives them.
TreeId() {
  local id
  if ! id=$(SourceFiles | sha256sum | cut -c1-16) || [[ ! $id =~ ^[0-9a-f]{16}$ ]]; then
    echo "The working tree's files could not be read." >&2
    return 1
  fi
  echo "$id"
}

# CopyTree DIR: SourceFiles unpacked in DIR (a path on this machine); copiedTree is then the id of
# exactly the bytes unpacked, which the results are credited to.
CopyTree() {
  local tarball="$BIO_RUN/tree.tar"
  copiedTree=
  if ! SourceFiles >"$tarball" || ! copiedTree=$(sha256sum <"$tarball" | cut -c1-16) ||
    [[ ! $copiedTree =~ ^[0-9a-f]{16}$ ]] || ! mkdir -p "$1" || ! tar -x -f "$tarball" -C "$1"; then
    echo "The working tree could not be copied to $1." >&2
    copiedTree=
    return 1
  fi
  rm -f "$tarball"
}

# SameTree WHAT: whether the working tree is still the one copied; if it changed meanwhile, says
# so: WHAT is then of the tree as copied, not of the tree as it is.
SameTree() {
  local now
  now=$(TreeId) || return 1
  [[ $now == "$copiedTree" ]] || {
    echo "The working tree changed while $1 (copied: $copiedTree, now: $now);" \
      "the results are of the tree as copied, not of this one." >&2
    return 1
  }
}
