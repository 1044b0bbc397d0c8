# shellcheck shell=bash
# Sourced by the tests that run programs on a real display.

# WaitFor COMMAND...: runs COMMAND every tenth of a second until it succeeds, for up to ten
# seconds, or wait_seconds where the caller sets it; fails if it never did.
WaitFor() {
  for _ in $(seq $((${wait_seconds:-10} * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# StartXvfb DIR: an X server of the test's own (Xvfb picks a free display number, so parallel
# tests never meet), its log in DIR/xvfb.log. Sets xserver to its process and DISPLAY to it; fails
# if it did not start.
# Without -noreset the server resets whenever its last client leaves, and a program whose
# connection is still being set up then loses it: a test that polls with xdotool while the
# program starts would now and then see it fail to find a display.
StartXvfb() {
  exec 3>"$1/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$1/xvfb.log" 2>&1 &
  # shellcheck disable=SC2034  # for the caller to end
  xserver=$!
  exec 3>&-
  WaitFor test -s "$1/display" || {
    echo "Xvfb did not start: $(cat "$1/xvfb.log")" >&2
    return 1
  }
  export DISPLAY=":$(head -n1 "$1/display")"
}

# StartWeston: weston's headless compositor on the socket WAYLAND_DISPLAY in XDG_RUNTIME_DIR, its
# log beside it. Where Mesa's EGL is installed (glvnd's vendor file names it), it renders with GL
# through it, as a desktop's compositor does; its headless backend renders nothing by default.
# Sets weston_pid; fails if it did not start, or not with the GL renderer asked for.
StartWeston() {
  local renderer=() log="$XDG_RUNTIME_DIR/weston.log"
  if [[ -e /usr/share/glvnd/egl_vendor.d/50_mesa.json ]]; then
    # weston 10 (Debian 12) has a switch for it; later ones name the renderer.
    renderer=(--use-gl)
    [[ $(weston --help 2>&1) != *--renderer=* ]] || renderer=(--renderer=gl)
  fi
  weston --backend=headless-backend.so "${renderer[@]}" --socket="$WAYLAND_DISPLAY" \
    --width=1280 --height=800 --idle-time=0 >"$log" 2>&1 &
  # shellcheck disable=SC2034  # for the caller to end
  weston_pid=$!
  WaitFor test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || {
    echo "weston did not start: $(cat "$log")" >&2
    return 1
  }
  [[ ${#renderer[@]} == 0 ]] || grep -q 'GL renderer:' "$log" || {
    echo "weston did not render with GL (${renderer[*]}): $(cat "$log")" >&2
    return 1
  }
}
