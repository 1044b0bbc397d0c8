# shellcheck shell=bash
# Sourced by the scripts that work in Debian roots made with debootstrap beside this machine's
# own system (test-debian13.sh, package.sh). Each root is made once in the cache, as
# debootstrap's buildd variant left it, and never changed: work happens in an overlay over it.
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
PolicyMirror() {
  apt-cache policy | awk '$2 ~ /^https?:/ && $3 ~ /^[a-z]+\/main$/ { print $2; exit }'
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
    *) echo "No Debian release $1 (12 or 13)" >&2; return 1 ;;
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
    mv "$root.new" "$root"
  fi
  echo "$root"
}

# WithRoot RELEASE [--keep DIR] STEP ARGS...: runs the calling script's function STEP in a mount
# namespace of its own, with a throw-away overlay over the clean root of RELEASE mounted at
# $overlay, and what a chroot needs; InRoot, AsBuilder and Install work in it. With --keep, the
# overlay's changes are kept in DIR for the next run (installed packages, a build directory),
# as long as the root is the one they were made on.
WithRoot() {
  local release=$1 keep=
  shift
  if [[ $1 == --keep ]]; then
    keep=$2
    shift 2
  fi
  local root run code=0
  root=$(CleanRoot "$release") || return 1
  run=$(mktemp -d "$cache/run.XXXXXX")
  if [[ -n $keep ]]; then
    local made
    made=$(stat -c '%i %Y' "$root/etc/debian_version")
    [[ -f $keep.root && $(<"$keep.root") == "$made" ]] || rm -rf --one-file-system "$keep"
    mkdir -p "$keep/upper" "$keep/work"
    printf '%s' "$made" >"$keep.root"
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
  set -euo pipefail
  local upper="$BIO_RUN/upper" work="$BIO_RUN/work" archives
  if [[ -n $BIO_KEEP ]]; then
    upper="$BIO_KEEP/upper" work="$BIO_KEEP/work"
  fi
  archives="$cache/apt-archives/$(basename "$BIO_ROOT" -buildd)"
  overlay="$BIO_RUN/root"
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
  InRoot id builder >/dev/null 2>&1 || InRoot useradd --create-home --home-dir /home/builder builder
  retry InRoot apt-get update -qq
  "$@"
  exit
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
# ignores), as a tar stream.
SourceFiles() {
  git ls-files -z --cached --others --exclude-standard |
    tar --null --files-from=- --ignore-failed-read -c -f -
}
