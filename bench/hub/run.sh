#!/usr/bin/env bash
# Runs the hub benchmark beside NATS and mosquitto; the benchmark starts a fresh server for each run.
# Usage: run.sh VASTEL_HUB BENCH_HUB [bench options]. Installs Debian's nats-server and mosquitto when
# missing (they are for this benchmark only).
set -euo pipefail
hub=$1 bench=$2
shift 2

if [ ! -x /usr/sbin/mosquitto ] || [ ! -x /usr/sbin/nats-server ]; then
  SUDO=()
  [ "$(id -u)" -eq 0 ] || SUDO=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${SUDO[@]}" apt-get install -y --no-install-recommends nats-server mosquitto >/dev/null ||
    { "${SUDO[@]}" apt-get update >/dev/null &&
      "${SUDO[@]}" apt-get install -y --no-install-recommends nats-server mosquitto >/dev/null; }
fi

echo "$(/usr/sbin/nats-server --version 2>/dev/null), mosquitto $(/usr/sbin/mosquitto -h 2>/dev/null | head -1 | grep -o 'version [0-9.]*'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
exec "$bench" --hub "$hub" --nats /usr/sbin/nats-server --mosquitto /usr/sbin/mosquitto "$@"
