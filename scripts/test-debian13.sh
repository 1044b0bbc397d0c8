#!/usr/bin/env bash
# Builds the program and runs its whole suite (the test command's first stage) on Debian 13, in a
# root made with debootstrap beside this machine's own system. As root, on any Debian machine.
# With --all it runs all three stages of the test command there (sanitizers and fuzzing too).
#
# The root is kept in /var/cache/biorhythmus/debian13, outside the clone, so later runs reuse it,
# its packages and its build directory; a fresh machine makes it anew (a few minutes). The mirror
# is the one this machine's apt already uses.
set -euo pipefail
cd "$(dirname "$0")/.."
here="$(pwd)"

stages=--first-stage
[[ ${1:-} != --all ]] || stages=
suite=trixie
cache=/var/cache/biorhythmus
root="$cache/debian13"

if [[ $(id -u) -ne 0 ]]; then
  echo "The Debian 13 root needs root (debootstrap, chroot and mounts). Please run as root." >&2
  exit 1
fi

source scripts/debian-roots.sh

# One try at the root, from nothing: debootstrap does not pick up a broken try.
Debootstrap() {
  rm -rf "$root.new"
  debootstrap --variant=minbase "$suite" "$root.new" "$1" >"$cache/debootstrap.log" 2>&1
}

MakeRoot() {
  NeedDebootstrap
  local mirror
  mirror="$(Mirror)"
  [[ -n $mirror ]] || {
    echo "No Debian mirror found in this machine's apt configuration." >&2
    exit 1
  }
  echo "== Making a Debian 13 root in $root from $mirror"
  mkdir -p "$cache"
  # A partial root is never taken for a finished one: it is made aside and moved into place.
  retry Debootstrap "$mirror" || {
    tail -n 20 "$cache/debootstrap.log" >&2
    exit 1
  }
  mv "$root.new" "$root"
}

[[ -f $root/etc/debian_version ]] || MakeRoot

mounted=()
Unmount() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
}
trap Unmount EXIT
Mount() {
  mkdir -p "$root$2"
  mount "${@:3}" "$1" "$root$2"
  mounted+=("$root$2")
}
Mount proc /proc -t proc
Mount sysfs /sys -t sysfs
Mount /dev /dev --bind
Mount devpts /dev/pts -t devpts -o newinstance,ptmxmode=0666
Mount shm /dev/shm -t tmpfs
Mount tmp /tmp -t tmpfs
cp /etc/resolv.conf "$root/etc/resolv.conf"
# Packages installed into the root start no services of their own.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"

# The project as it is in this working tree (tracked and new files, not what git ignores). A file
# is copied only when its content differs, and then takes the time of copying, so the build
# inside the root rebuilds exactly what changed; files gone from the tree go there too.
staging="$root/project.new"
rm -rf "$staging"
mkdir -p "$staging" "$root/project"
git ls-files -z --cached --others --exclude-standard |
  tar --null --files-from=- --ignore-failed-read -c -f - | tar -x -f - -C "$staging"
(
  cd "$staging"
  find . -type f -print0 | while IFS= read -r -d '' file; do
    if ! cmp -s "$file" "$root/project/$file"; then
      mkdir -p "$(dirname "$root/project/$file")"
      cp "$file" "$root/project/$file"
    fi
  done
)
(
  cd "$root/project"
  find . -path './build*' -prune -o -type f -print0 | while IFS= read -r -d '' file; do
    [[ -e $staging/$file ]] || rm -f "$file"
  done
)
rm -rf "$staging"

# Runs a command in the root, as root on a fresh login there: none of this machine's environment.
InRoot() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"
}

# The packages are installed by the project's own setup, as on any fresh Debian 13 machine.
retry InRoot bash /project/scripts/setup.sh
InRoot bash /project/scripts/test.sh $stages
echo "Debian 13 ($(cat "$root/etc/debian_version")): every test passed in $here's tree."
