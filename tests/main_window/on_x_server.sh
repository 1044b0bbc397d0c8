#!/usr/bin/env bash
# Runs a test program on a real X server of its own (Xvfb, on a display number the server picks
# itself, so parallel tests never meet), through Qt's X11 platform, and ends the server after it.
# Usage: on_x_server.sh PROGRAM [ARGUMENT...]
set -euo pipefail
work=$(mktemp -d)
xserver=
cleanup() {
  if [[ -n $xserver ]]; then
    kill "$xserver" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xserver=$!
exec 3>&-
for _ in $(seq 100); do
  [[ -s $work/display ]] && break
  sleep 0.1
done
if [[ ! -s $work/display ]]; then
  echo "Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")" QT_QPA_PLATFORM=xcb
"$@"
