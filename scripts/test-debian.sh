#!/usr/bin/env bash
# Builds the program and runs its whole suite (the test command's first stage) on another Debian
# release, in an overlay over the clean root of that release that scripts/package.sh builds the
# package in (made with debootstrap beside this machine's own system). As root, on any Debian
# machine.
#
#   bash scripts/test-debian.sh 13              # the first stage on Debian 13 (or 12, unstable)
#   bash scripts/test-debian.sh unstable --all  # all three stages (sanitizers and fuzzing too)
#
# The overlay's changes are kept in /var/cache/biorhythmus/debianRELEASE-suite, outside the
# clone, so later runs reuse the packages installed there and the build directory; a fresh
# machine makes the root first (a few minutes) from the mirror this machine's apt already uses.
# Like package.sh, it mounts only in a namespace of its own and waits while another run uses the
# cache. Where a killed run left dpkg half-way in the kept overlay, the next run repairs it with
# dpkg --configure -a or makes the overlay anew, and says which. The suite's result is of the
# tree as copied; a tree changed while the suite ran fails the run.
source "$(dirname "$0")/strict.sh"
cd "$(dirname "$0")/.."
here="$(pwd)"

if [[ $(id -u) -ne 0 ]]; then
  echo "The Debian roots need root (debootstrap, chroot and mounts). Please run as root." >&2
  exit 1
fi

source scripts/debian-roots.sh

# RunSuite RELEASE STAGES: the project as it is in this working tree in /project, where a file is
# copied only when its content differs, and then takes the time of copying, so the build there
# rebuilds exactly what changed; files gone from the tree go there too. Then the project's own
# setup installs the packages, as on any fresh machine of that release, and the test command
# runs.
RunSuite() {
  local release=$1 project="$overlay/project" staging="$overlay/project.new"
  shift
  rm -rf "$staging"
  mkdir -p "$project"
  CopyTree "$staging"
  (
    cd "$staging"
    find . -type f -print0 | while IFS= read -r -d '' file; do
      if ! cmp -s "$file" "$project/$file"; then
        mkdir -p "$(dirname "$project/$file")"
        cp "$file" "$project/$file"
      fi
    done
  )
  (
    cd "$project"
    find . -path './build*' -prune -o -type f -print0 | while IFS= read -r -d '' file; do
      [[ -e $staging/$file ]] || rm -f "$file"
    done
  )
  rm -rf "$staging"
  retry InRoot bash /project/scripts/setup.sh
  InRoot bash /project/scripts/test.sh "$@"
  SameTree "the suite ran"
  local name
  name=$(<"$overlay/etc/debian_version")
  echo "Debian $release ($name): every test passed in $here's tree ($copiedTree)."
}

InRootStep "$@"

release=${1:-}
Suite "$release" >/dev/null || {
  echo "Usage: bash scripts/test-debian.sh 12|13|unstable [--all]" >&2
  exit 2
}
stages=--first-stage
[[ ${2:-} != --all ]] || stages=
LockCache
WithRoot "$release" --keep "$cache/debian$release-suite" RunSuite "$release" $stages
