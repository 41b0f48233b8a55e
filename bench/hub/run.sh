#!/usr/bin/env bash
# Runs the hub benchmark against a fresh vastel-hub and a fresh mosquitto broker on loopback.
# Usage: run.sh VASTEL_HUB BENCH_HUB [bench options]. Installs Debian's mosquitto when missing.
set -euo pipefail
hub=$1 bench=$2
shift 2
dir=$(mktemp -d /tmp/vastel-bench-hub.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$dir"
}
trap cleanup EXIT INT TERM

if [ ! -x /usr/sbin/mosquitto ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y --no-install-recommends mosquitto mosquitto-clients >/dev/null ||
    { apt-get update >/dev/null && apt-get install -y --no-install-recommends mosquitto mosquitto-clients >/dev/null; }
fi

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

"$hub" --port 0 2>"$dir/hub.err" &
hub_pid=$!
pids+=($hub_pid)
for _ in $(seq 100); do grep -q 'listening on' "$dir/hub.err" && break; sleep 0.05; done
hub_port=$(grep -o 'listening on 127.0.0.1:[0-9]*' "$dir/hub.err" | grep -o '[0-9]*$')

mqtt_port=$(free_port)
chmod 755 "$dir"
printf 'listener %s 127.0.0.1\nallow_anonymous true\nmax_queued_messages 100000\n' "$mqtt_port" >"$dir/mosquitto.conf"
chmod 644 "$dir/mosquitto.conf"
/usr/sbin/mosquitto -c "$dir/mosquitto.conf" 2>"$dir/mosquitto.err" &
pids+=($!)
for _ in $(seq 100); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $mqtt_port)).close()" 2>/dev/null && break
  sleep 0.05
done

echo "vastel-hub on 127.0.0.1:$hub_port, mosquitto $(/usr/sbin/mosquitto -h 2>/dev/null | head -1 | grep -o 'version [0-9.]*') on 127.0.0.1:$mqtt_port"
"$bench" --hub-port "$hub_port" --mqtt-port "$mqtt_port" --hub-pid "$hub_pid" "$@"
grep -c '^vastel-hub: drop' "$dir/hub.err" | sed 's/^/hub drops during the run: /' || true
