#!/usr/bin/env bash
# Runs a test on a private X server of its own, so windows get real masks and a real screen to grab;
# VASTEL_XVFB_PANTALLA sets its screen (WIDTHxHEIGHTxDEPTH, 1024x768x24 by default).
set -euo pipefail
dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 "${VASTEL_XVFB_PANTALLA:-1024x768x24}" -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$dir"' EXIT
for _ in $(seq 200); do
  [ -s "$dir/display" ] && break
  kill -0 "$pid" 2>/dev/null || { cat "$dir/log" >&2; exit 1; }
  sleep 0.05
done
[ -s "$dir/display" ] || { echo "xvfb.sh: no display" >&2; exit 1; }
DISPLAY=":$(head -n1 "$dir/display")" QT_QPA_PLATFORM=xcb "$@"
