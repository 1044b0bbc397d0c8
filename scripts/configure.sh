# shellcheck shell=bash
# Sourced by the build scripts. Configure DIR OPTION... configures a build directory with CMake
# and Ninja once; later calls with the same options leave it alone (ninja re-runs CMake itself
# when a CMakeLists.txt changes). When the options differ from those the directory was made with,
# it is configured afresh, so a changed option in a script always reaches its build.
Configure() {
  local dir="$1"
  shift
  local options="$*"
  local stamp="$dir/.configured-with"
  if [[ -f $dir/build.ninja && -f $stamp && $(<"$stamp") == "$options" ]]; then
    return 0
  fi
  local fresh=()
  [[ -f $dir/CMakeCache.txt ]] && fresh=(--fresh)
  cmake "${fresh[@]}" -S . -B "$dir" -G Ninja "$@" >/dev/null
  printf '%s' "$options" >"$stamp"
}
