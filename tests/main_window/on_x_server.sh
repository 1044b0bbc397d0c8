#!/usr/bin/env bash
# Runs a test program on a real X server of its own (Xvfb, on a display number the server picks
# itself, so parallel tests never meet), through Qt's X11 platform, and ends the server after it.
# Usage: on_x_server.sh PROGRAM [ARGUMENT...]
source "$(dirname "$0")/../../scripts/strict.sh"
work=$(mktemp -d)
xserver=
cleanup() {
  if [[ -n $xserver ]]; then
    kill "$xserver" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/../support/displays.sh"
StartXvfb "$work"
export QT_QPA_PLATFORM=xcb
"$@"
