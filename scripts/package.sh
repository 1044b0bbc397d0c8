#!/usr/bin/env bash
# Builds the Debian package (source and binary) from this working tree's tracked and new files in
# clean Debian roots, as a buildd would, and checks it. As root, on any Debian machine.
#
#   bash scripts/package.sh          # steps 13 12 unstable again buildids autopkgtest
#                                    #   autopkgtest-unstable
#   bash scripts/package.sh 13       # only the build and checks on Debian 13 (or 12, unstable)
#   bash scripts/package.sh again    # only step 2, against the last Debian 13 build of this tree
#   bash scripts/package.sh buildids # only step 3 (BIO_BUILD_IDS=4: four builds, not ten)
#   bash scripts/package.sh autopkgtest  # only step 4, on the last Debian 13 build of this tree
#   bash scripts/package.sh autopkgtest-unstable  # step 4 on the last unstable build of it
#   bash scripts/package.sh roots    # only make the clean roots (CI does so while it tests)
#
# 1. On Debian 13, Debian 12 and unstable: `apt-get build-dep`, `dpkg-buildpackage -us -uc` as a
#    user without root (the offscreen tests run in dh_auto_test), then check_package.cmake on the
#    .changes: the installed tree, Depends and Recommends, the -dbgsym package, and
#    `lintian --pedantic --display-info` with no error and no warning.
# 2. On Debian 13 a second build under other conditions (build path, time, umask, locale, time
#    zone, user's home, number of jobs), whose .deb files must be the same bytes as the first's;
#    diffoscope names any difference.
# 3. On Debian 13 the program alone, built again and again with the package's flags under
#    different address-space layouts, must have one GNU build ID.
# 4. On Debian 13 and on unstable autopkgtest runs debian/tests against the built package.
# A step that needs a build (2, 4) fails without running when that build failed, or when the last
# one was of another tree. Steps named run one after the other; without any, they run in two
# lanes at once: the Debian 13 steps, and those on Debian 12 and unstable.
#
# The clean roots (debootstrap's buildd variant: the minimal base and build-essential) are kept
# in /var/cache/biorhythmus/debian13-buildd, debian12-buildd and debianunstable-buildd, outside
# the clone, and reused.
# Every build and test runs in an overlay over a root that is thrown away afterwards, in a mount
# namespace of its own (scripts/debian-roots.sh), so the root stays as debootstrap left it and
# nothing stays mounted; downloaded packages are kept beside it for the next run. One run at a
# time: a second one waits. The results of the last run are in /var/cache/biorhythmus/packages/.
source "$(dirname "$0")/strict.sh"
cd "$(dirname "$0")/.."
here="$(pwd)"

if [[ $(id -u) -ne 0 ]]; then
  echo "The build roots need root (debootstrap, chroot and mounts). Please run as root." >&2
  exit 1
fi

source scripts/debian-roots.sh
results="$cache/packages"

# Source DIR: the project as it is in this working tree in DIR inside the overlay, owned by
# builder; copiedTree is the id of what was copied, which the step's results are of.
Source() {
  CopyTree "$overlay$1"
  InRoot chown -R builder:builder "$(dirname "$1")"
}

# SourceOf OUT DIR: Source DIR, which must be the tree the packages in OUT were built from.
SourceOf() {
  Source "$2"
  [[ -f $1/tree && $copiedTree == "$(<"$1/tree")" ]] || {
    echo "The working tree changed since the packages in $1 were built from it." >&2
    exit 1
  }
}

# Debs DIR: the package's two .deb files in DIR, the program's and its debug symbols', one a line;
# fails, naming the one that is missing.
Debs() {
  local name found
  for name in biorhythmus biorhythmus-dbgsym; do
    found=("$1/${name}_${version}_"*.deb)
    [[ ${#found[@]} == 1 && -f ${found[0]} ]] || {
      echo "No $name .deb of version $version (or more than one) in $1." >&2
      return 1
    }
    echo "${found[0]}"
  done
}

# OneBuildId ID...: whether the builds' IDs are one GNU build ID; fails, saying why, on fewer than
# two builds, a build with no ID (stripped, linked without --build-id, or no program found) or
# more than one ID.
OneBuildId() {
  (($# >= 2)) || { echo "$# build IDs: two builds at least are needed to compare." >&2; return 1; }
  local id n=0 distinct
  for id; do
    n=$((n + 1))
    [[ $id =~ ^[0-9a-f]{16,}$ ]] ||
      { echo "Build $n has no GNU build ID (readelf gave '$id')." >&2; return 1; }
  done
  distinct=$(printf '%s\n' "$@" | sort -u | wc -l)
  ((distinct == 1)) || { echo "$# builds gave $distinct build IDs." >&2; return 1; }
}

# The version of the newest entry in debian/changelog.
version=$(sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' debian/changelog)
[[ -n $version ]] || { echo "No version in debian/changelog's first line." >&2; exit 1; }

# Build RELEASE OUT: the first build of a release, with its tests, and its checks. The packages
# go to OUT only when all of that passed, with the tree they were built from.
Build() {
  local release=$1 out=$2 started=$SECONDS
  echo "== Debian $release: dpkg-buildpackage in a clean root"
  Source /build/first/biorhythmus
  retry InRoot apt-get build-dep -y -qq /build/first/biorhythmus >/dev/null
  AsBuilder HOME=/home/builder LANG=C.UTF-8 TZ=UTC DEB_BUILD_OPTIONS="parallel=$(nproc)" \
    sh -c 'cd /build/first/biorhythmus && umask 022 && dpkg-buildpackage -us -uc' \
    >"$out.log" 2>&1 || { tail -n 60 "$out.log"; echo "Build failed; log: $out.log" >&2; exit 1; }
  grep -E '^ *[0-9]+/[0-9]+ Test +#|tests passed' "$out.log" || true
  # dh_auto_test passes when CTest finds no test at all; a build whose tests did not run fails.
  grep -Eq '^ *100% tests passed, 0 tests failed out of [1-9]' "$out.log" ||
    { echo "dh_auto_test ran no test (no CTest summary of tests passed); log: $out.log" >&2; exit 1; }
  echo "   built in $((SECONDS - started)) s"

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
  Debs "$overlay/build/first" >/dev/null
  mkdir -p "$out"
  cp "$overlay"/build/first/biorhythmus{_,-dbgsym_}"$version"* "$out/"
  Debs "$out" >/dev/null
  # The packages are of the tree that was copied; the step passes only if that is still this tree.
  echo "$copiedTree" >"$out/tree"
  SameTree "Debian $release built it"
  echo "   Debian $release done in $((SECONDS - started)) s (tree $copiedTree)"
}

# Again RELEASE OUT: a second build on RELEASE under other conditions, its .deb files compared
# with those in OUT.
Again() {
  local release=$1 out=$2 started=$SECONDS
  echo "== Debian $release: a second build, elsewhere, later, in another locale, time zone and umask"
  local dir=/build/second/elsewhere/biorhythmus-"$version"
  SourceOf "$out" "$dir"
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
  local differ=0 deb debs second
  debs=$(Debs "$out")
  second=$(dirname "$overlay$dir")
  Debs "$second" >/dev/null
  [[ $(cd "$out" && ls -- *.deb) == "$(cd "$second" && ls -- *.deb)" ]] || {
    echo "The two builds made other .deb files: $(cd "$out" && echo *.deb) and" \
      "$(cd "$second" && echo *.deb)" >&2
    exit 1
  }
  for deb in $debs; do
    local other
    other=$second/$(basename "$deb")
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
  ((differ == 0)) || { echo "Two builds of one tree gave different packages." >&2; exit 1; }
  SameTree "Debian $release built it again"
  echo "   Debian $release: the same packages, in $((SECONDS - started)) s"
}

# BuildIds RELEASE COUNT: the program alone, built COUNT times afresh as the package builds it
# (configured by debian/rules, with the package's compiler flags), each build under another
# address-space layout of every process in it: randomized, not randomized, the legacy layout with
# and without randomization. All must have one GNU build ID, which covers code, data and debug
# information.
BuildIds() {
  local release=$1 count=$2 started=$SECONDS
  if [[ ! $count =~ ^[0-9]+$ ]] || ((count < 2)); then
    echo "$count builds: two at least are needed to compare build IDs." >&2
    exit 1
  fi
  echo "== Debian $release: the program built $count times under different address-space layouts"
  local dir=/build/ids/biorhythmus arch
  Source "$dir"
  retry InRoot apt-get build-dep -y -qq --build-profiles=nocheck "$dir" >/dev/null
  arch=$(uname -m)
  local layouts=("" "-R" "-L -R" "-L") ids=() i layout id program
  for ((i = 0; i < count; i++)); do
    layout=${layouts[i % ${#layouts[@]}]}
    # shellcheck disable=SC2086 # the layout's options are words of their own
    AsBuilder HOME=/home/builder LANG=C.UTF-8 DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" \
      DEB_BUILD_PROFILES=nocheck setarch "$arch" $layout sh -c "cd $dir && rm -rf obj-* &&
        debian/rules override_dh_auto_configure && dh_auto_build -- biorhythmus" \
      >"$cache/buildids.log" 2>&1 ||
      { tail -n 40 "$cache/buildids.log"; echo "Build $((i + 1)) failed" >&2; exit 1; }
    program=("$overlay$dir"/obj-*/app/biorhythmus)
    [[ ${#program[@]} == 1 && -f ${program[0]} ]] ||
      { echo "Build $((i + 1)) made no program at $dir/obj-*/app/biorhythmus." >&2; exit 1; }
    id=$(InRoot readelf --notes "${program[0]#"$overlay"}" | sed -n 's/^ *Build ID: //p')
    echo "   build $((i + 1)) (setarch ${layout:-with randomization}): ${id:-no build ID}"
    ids+=("$id")
  done
  OneBuildId "${ids[@]}"
  SameTree "the program was built"
  echo "   one build ID in $count builds, in $((SECONDS - started)) s"
}

# Tests RELEASE OUT: autopkgtest runs debian/tests against the packages in OUT.
Tests() {
  local release=$1 out=$2 started=$SECONDS
  echo "== Debian $release: autopkgtest of the installed package"
  SourceOf "$out" /build/tests/biorhythmus
  mkdir -p "$overlay/build/tests/debs"
  local debs
  debs=$(Debs "$out")
  # shellcheck disable=SC2086 # one path a line, without blanks
  cp $debs "$overlay/build/tests/debs/"
  Install autopkgtest
  # It exits 0 only when every test passed and at least one ran (8: none ran; 2: one skipped).
  InRoot sh -c 'autopkgtest /build/tests/debs/*.deb /build/tests/biorhythmus -- null' 2>&1 |
    tee "$out.autopkgtest.log" || { echo "autopkgtest failed" >&2; exit 1; }
  grep -Eq '^[^ ]+ +PASS' "$out.autopkgtest.log" ||
    { echo "autopkgtest's summary names no test that passed." >&2; exit 1; }
  SameTree "autopkgtest ran"
  echo "   autopkgtest done in $((SECONDS - started)) s"
}

InRootStep "$@"

steps=("$@")
((${#steps[@]})) || steps=(13 12 unstable again buildids autopkgtest autopkgtest-unstable)
LockCache
echo "Packaging biorhythmus $version from $here"
mkdir -p "$results"

# BuiltHere RELEASE: whether the last build of RELEASE passed and was of this tree.
BuiltHere() {
  local out="$results/debian$1" tree
  tree=$(TreeId) || return 1
  [[ -f $out/tree && $(<"$out/tree") == "$tree" ]] || {
    echo "No Debian $1 build of this tree passed (step $1 failed, or was not run on it)." >&2
    return 1
  }
}

# Step STEP: runs one step. Every step runs, so one failure does not hide what the others would
# find; a step whose input failed is counted as failed without running. Its name goes to the file
# $failedSteps when it fails.
Step() {
  local code
  # Each step in a subshell with set -e of its own: a failure ends that step, not the run.
  set +e
  (
    set -e
    case $1 in
      12 | 13 | unstable)
        rm -rf "$results/debian$1" && WithRoot "$1" Build "$1" "$results/debian$1" ;;
      again) BuiltHere 13 && WithRoot 13 Again 13 "$results/debian13" ;;
      buildids) WithRoot 13 BuildIds 13 "${BIO_BUILD_IDS:-10}" ;;
      autopkgtest) BuiltHere 13 && WithRoot 13 Tests 13 "$results/debian13" ;;
      autopkgtest-unstable)
        BuiltHere unstable && WithRoot unstable Tests unstable "$results/debianunstable" ;;
      roots) CleanRoot 13 >/dev/null && CleanRoot 12 >/dev/null && CleanRoot unstable >/dev/null ;;
      *)
        echo "No step $1 (12, 13, unstable, again, buildids, autopkgtest," \
          "autopkgtest-unstable, roots)" >&2
        false
        ;;
    esac
  )
  code=$?
  set -e
  if ((code != 0)); then
    echo "== FAILED: $1" >&2
    echo "$1" >>"$failedSteps"
  fi
}
# Lane STEP...: the steps one after the other.
Lane() {
  local step
  for step; do
    Step "$step"
  done
}

failedSteps="$results/failed-steps"
rm -f "$failedSteps"
if (($#)); then
  Lane "${steps[@]}"
else
  # Two lanes at once, each on releases of its own (so on apt archives of its own): much of a
  # step is apt, dpkg, lintian or a link, each on one processor, while a build beside it can take
  # the other.
  echo "Two lanes at once: 13 again autopkgtest buildids, and 12 unstable autopkgtest-unstable."
  Lane 13 again autopkgtest buildids &
  lane=$!
  Lane 12 unstable autopkgtest-unstable
  wait "$lane"
fi
failed=0
[[ ! -f $failedSteps ]] || failed=$(wc -l <"$failedSteps")
echo "package: $((${#steps[@]} - failed)) passed, $failed failed"
((failed == 0))
