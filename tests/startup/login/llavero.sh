#!/usr/bin/env bash
# Runs a command inside a D-Bus session of its own with a headless, unlocked keyring (the Secret
# Service of gnome-keyring), so the secret-store tests never touch a desktop's keyring and always
# start from an empty one. Usage: llavero.sh COMMAND [ARGS...]
set -euo pipefail

if [ -z "${VASTEL_LLAVERO_SESION:-}" ]; then
  base=${VASTEL_TEST_RUN:-/tmp}/llavero
  mkdir -p "$base"
  dir=$(mktemp -d "$base/XXXXXX")
  trap 'rm -rf "$dir"' EXIT
  chmod 700 "$dir"
  mkdir -m 700 "$dir/run"
  export HOME=$dir XDG_DATA_HOME=$dir/data XDG_RUNTIME_DIR=$dir/run VASTEL_LLAVERO_SESION=1
  rc=0
  dbus-run-session -- bash "$0" "$@" || rc=$?
  exit "$rc"
fi

# Inside the session: the daemon first, the command once it owns the Secret Service's name.
printf 'vastel-pruebas' | gnome-keyring-daemon --foreground --unlock --components=secrets \
  >"$HOME/keyring.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT

listo() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'
}
for _ in $(seq 200); do listo && break; sleep 0.05; done
if ! listo; then
  echo "llavero.sh: the keyring did not start:" >&2
  cat "$HOME/keyring.log" >&2
  exit 1
fi
"$@"
