#!/usr/bin/env bash
# Builds the Debian package (source and binary) from this working tree's tracked and new files in
# clean Debian roots, as a buildd would, and checks it. As root, on any Debian machine.
#
#   bash scripts/package.sh          # all of the below
#   bash scripts/package.sh 13       # only the build and checks on Debian 13 (or 12)
#   bash scripts/package.sh again    # only step 2, against the last Debian 13 build
#   bash scripts/package.sh autopkgtest  # only step 3, on the last Debian 13 build
#   bash scripts/package.sh roots    # only make the clean roots (CI does so while it tests)
#
# 1. On Debian 13 and on Debian 12: `apt-get build-dep`, `dpkg-buildpackage -us -uc` as a user
#    without root (the offscreen tests run in dh_auto_test), then check_package.cmake on the
#    .changes: the installed tree, Depends and Recommends, the -dbgsym package, and
#    `lintian --pedantic --display-info` with no error and no warning.
# 2. On Debian 13 a second build under other conditions (build path, time, umask, locale, time
#    zone, user's home, number of jobs), whose .deb files must be the same bytes as the first's;
#    diffoscope names any difference.
# 3. On Debian 13 autopkgtest runs debian/tests against the built package.
#
# The clean roots (debootstrap's buildd variant: the minimal base and build-essential) are kept
# in /var/cache/biorhythmus/debian13-buildd and debian12-buildd, outside the clone, and reused.
# Every build and test runs in an overlay over a root that is thrown away afterwards, so the root
# stays as debootstrap left it; downloaded packages are kept beside it for the next run. The
# results of the last run are in /var/cache/biorhythmus/packages/.
set -euo pipefail
cd "$(dirname "$0")/.."
here="$(pwd)"

cache=/var/cache/biorhythmus
results="$cache/packages"
steps=("$@")
((${#steps[@]})) || steps=(13 12 again autopkgtest)

if [[ $(id -u) -ne 0 ]]; then
  echo "The build roots need root (debootstrap, chroot and mounts). Please run as root." >&2
  exit 1
fi

Suite() {
  case $1 in
    12) echo bookworm ;;
    13) echo trixie ;;
    *) echo "No Debian release $1 (12 or 13)" >&2; return 1 ;;
  esac
}

source scripts/debian-roots.sh

# The clean root of a release, made once; a partial root is never taken for a finished one.
CleanRoot() {
  local release=$1 root="$cache/debian$1-buildd" suite mirror
  if [[ ! -f $root/etc/debian_version ]]; then
    suite=$(Suite "$release")
    NeedDebootstrap >&2
    mirror="$(Mirror)"
    [[ -n $mirror ]] || { echo "No Debian mirror in this machine's apt configuration." >&2; exit 1; }
    echo "== Making a clean Debian $release root in $root from $mirror" >&2
    mkdir -p "$cache"
    Debootstrap() {
      rm -rf "$root.new"
      debootstrap --variant=buildd "$suite" "$root.new" "$mirror" >"$root.log" 2>&1
    }
    retry Debootstrap || { tail -n 20 "$root.log" >&2; exit 1; }
    mv "$root.new" "$root"
  fi
  echo "$root"
}

# Overlay RELEASE: mounts a throw-away overlay over the clean root at $overlay, with what a
# chroot needs and apt's download cache kept beside the root.
mounted=()
Unmount() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
  mounted=()
  [[ -z ${run:-} ]] || rm -rf "$run"
  run=
}
trap Unmount EXIT
Mount() {
  mkdir -p "$2"
  mount "${@:3}" "$1" "$2"
  mounted+=("$2")
}
Overlay() {
  local root archives="$cache/apt-archives/debian$1"
  root=$(CleanRoot "$1")
  run=$(mktemp -d "$cache/run.XXXXXX")
  mkdir -p "$run/upper" "$run/work" "$archives/partial"
  overlay="$run/root"
  Mount overlay "$overlay" -t overlay \
    -o "lowerdir=$root,upperdir=$run/upper,workdir=$run/work"
  Mount proc "$overlay/proc" -t proc
  Mount sysfs "$overlay/sys" -t sysfs
  Mount /dev "$overlay/dev" --bind
  Mount devpts "$overlay/dev/pts" -t devpts -o newinstance,ptmxmode=0666
  Mount shm "$overlay/dev/shm" -t tmpfs
  Mount tmp "$overlay/tmp" -t tmpfs
  Mount "$archives" "$overlay/var/cache/apt/archives" --bind
  cp /etc/resolv.conf "$overlay/etc/resolv.conf"
  # What is installed is thrown away with the overlay: dpkg need not sync each file it unpacks.
  echo force-unsafe-io >"$overlay/etc/dpkg/dpkg.cfg.d/force-unsafe-io"
  printf '#!/bin/sh\nexit 101\n' >"$overlay/usr/sbin/policy-rc.d"
  chmod +x "$overlay/usr/sbin/policy-rc.d"
  InRoot useradd --create-home --home-dir /home/builder builder
  retry InRoot apt-get update -qq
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

# Source DIR: the project as it is in this working tree (tracked and new files, not what git
# ignores) in DIR inside the overlay, owned by builder.
Source() {
  mkdir -p "$overlay$1"
  git ls-files -z --cached --others --exclude-standard |
    tar --null --files-from=- --ignore-failed-read -c -f - | tar -x -f - -C "$overlay$1"
  InRoot chown -R builder:builder "$(dirname "$1")"
}

# The version and date of the newest entry in debian/changelog; the date is SOURCE_DATE_EPOCH.
version=$(sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' debian/changelog)
epoch=$(date -d "$(sed -n 's/^ -- .*>  //p' debian/changelog | head -n1)" +%s)

# Build RELEASE OUT: the first build of a release, with its tests, and its checks; the results
# go to OUT.
Build() {
  local release=$1 out=$2 started=$SECONDS
  echo "== Debian $release: dpkg-buildpackage in a clean root"
  Overlay "$release"
  Source /build/first/biorhythmus
  retry InRoot apt-get build-dep -y -qq /build/first/biorhythmus >/dev/null
  AsBuilder HOME=/home/builder LANG=C.UTF-8 TZ=UTC DEB_BUILD_OPTIONS="parallel=$(nproc)" \
    sh -c 'cd /build/first/biorhythmus && umask 022 && dpkg-buildpackage -us -uc' \
    >"$out.log" 2>&1 || { tail -n 60 "$out.log"; echo "Build failed; log: $out.log" >&2; exit 1; }
  grep -E '^ *[0-9]+/[0-9]+ Test +#|tests passed' "$out.log" || true
  echo "   built in $((SECONDS - started)) s"

  rm -rf "$out" && mkdir -p "$out"
  cp "$overlay"/build/first/biorhythmus{_,-dbgsym_}"$version"* "$out/"

  echo "== Debian $release: checks of the package and lintian"
  # The package is installed for the check, as a user would install it: Depends must suffice.
  Install lintian fontconfig appstream
  InRoot sh -c "apt-get install -y -qq --no-install-recommends /build/first/biorhythmus_${version}_*.deb" \
    >/dev/null
  local changes
  changes=$(cd "$overlay/build/first" && echo biorhythmus_"$version"_*.changes)
  AsBuilder HOME=/home/builder cmake -DCHANGES="/build/first/$changes" \
    -DSOURCE_DIR=/build/first/biorhythmus -DWORK_DIR=/tmp/package-check \
    -P /build/first/biorhythmus/tests/desktop/check_package.cmake
  Unmount
  echo "   Debian $release done in $((SECONDS - started)) s"
}

# Again RELEASE OUT: a second build on RELEASE under other conditions, its .deb files compared
# with those in OUT.
Again() {
  local release=$1 out=$2 started=$SECONDS
  echo "== Debian $release: a second build, elsewhere, later, in another locale, time zone and umask"
  Overlay "$release"
  local dir=/build/second/elsewhere/biorhythmus-"$version"
  Source "$dir"
  # Under the nocheck profile, which leaves out what only the tests need: the tests change nothing
  # in the packages.
  retry InRoot apt-get build-dep -y -qq --build-profiles=nocheck "$dir" >/dev/null
  Install faketime locales
  echo 'fr_CH.UTF-8 UTF-8' >"$overlay/etc/locale.gen"
  InRoot locale-gen >/dev/null
  InRoot mkdir -p /home/other && InRoot chown builder:builder /home/other
  # As reprotest varies them: a year and more later, another locale and time zone, a
  # group-writable umask, another home, one job; SOURCE_DATE_EPOCH comes from debian/changelog.
  AsBuilder HOME=/home/other LANG=fr_CH.UTF-8 LC_ALL=fr_CH.UTF-8 LANGUAGE=fr_CH:fr \
    TZ=GMT-14 DEB_BUILD_OPTIONS="nocheck parallel=1" DEB_BUILD_PROFILES=nocheck \
    sh -c "cd $dir && umask 002 && faketime -f +398d dpkg-buildpackage -us -uc -b" \
    >"$out.again.log" 2>&1 || {
    tail -n 60 "$out.again.log"
    echo "Second build failed; log: $out.again.log" >&2
    exit 1
  }
  local differ=0 deb
  for deb in "$out"/*.deb; do
    local other
    other=$(dirname "$overlay$dir")/$(basename "$deb")
    if cmp -s "$deb" "$other"; then
      echo "   same bytes: $(basename "$deb") $(sha256sum <"$deb" | cut -c1-16)"
    else
      echo "   DIFFERENT: $(basename "$deb")"
      differ=1
      mkdir -p "$overlay/tmp/first" && cp "$deb" "$overlay/tmp/first/"
      Install diffoscope-minimal
      InRoot diffoscope --text - "/tmp/first/$(basename "$deb")" "${other#"$overlay"}" || true
    fi
  done
  Unmount
  ((differ == 0)) || { echo "Two builds of one tree gave different packages." >&2; exit 1; }
  echo "   Debian $release: the same packages, in $((SECONDS - started)) s"
}

# Tests RELEASE OUT: autopkgtest runs debian/tests against the packages in OUT.
Tests() {
  local release=$1 out=$2 started=$SECONDS
  echo "== Debian $release: autopkgtest of the installed package"
  Overlay "$release"
  Source /build/tests/biorhythmus
  mkdir -p "$overlay/build/tests/debs" && cp "$out"/*.deb "$overlay/build/tests/debs/"
  Install autopkgtest
  InRoot sh -c 'autopkgtest /build/tests/debs/*.deb /build/tests/biorhythmus -- null' ||
    { echo "autopkgtest failed" >&2; exit 1; }
  Unmount
  echo "   autopkgtest done in $((SECONDS - started)) s"
}

echo "Packaging biorhythmus $version (SOURCE_DATE_EPOCH $epoch) from $here"
mkdir -p "$results"
# Every step runs, each in a shell of its own that cleans up after itself, so one failure does
# not hide what the others would find.
passed=0
failed=0
for step in "${steps[@]}"; do
  set +e
  (
    set -e
    trap Unmount EXIT
    case $step in
      12 | 13) Build "$step" "$results/debian$step" ;;
      again) Again 13 "$results/debian13" ;;
      autopkgtest) Tests 13 "$results/debian13" ;;
      roots) CleanRoot 13 >/dev/null && CleanRoot 12 >/dev/null ;;
      *) echo "No step $step (12, 13, again, autopkgtest, roots)" >&2; exit 1 ;;
    esac
  )
  code=$?
  set -e
  if ((code == 0)); then
    passed=$((passed + 1))
  else
    echo "== FAILED: $step" >&2
    failed=$((failed + 1))
  fi
done
echo "package: $passed passed, $failed failed"
((failed == 0))
