#!/usr/bin/env bash
# Runs one test against a private MariaDB server of its own, one the test may restart, started with
# the server options in VASTEL_PROPIO_OPCIONES. The test finds it as the database fixture's server
# (VASTEL_TEST_DB_*), and its folder and options in VASTEL_PROPIO_DIR and VASTEL_PROPIO_OPCIONES.
# Usage: servidor_propio.sh NAME COMMAND...
set -uo pipefail
nombre=$1; shift
fuente=${VASTEL_SOURCE_DIR:?} run=${VASTEL_TEST_RUN:?}
dir=$run/p-$nombre
read -r -a opciones <<<"${VASTEL_PROPIO_OPCIONES:-}"
trap '"$fuente/scripts/dbserver" stop "$dir" >/dev/null 2>&1; rm -rf "$dir"' EXIT

for intento in 1 2 3; do
  puerto=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  "$fuente/scripts/dbserver" stop "$dir" >/dev/null 2>&1
  rm -rf "$dir"
  "$fuente/scripts/dbserver" start "$dir" "$puerto" --pruebas "${opciones[@]}" && break
  [ "$intento" = 3 ] && exit 1
done
export VASTEL_TEST_DB_HOST=127.0.0.1 VASTEL_TEST_DB_PORT=$puerto VASTEL_TEST_DB_USER=vastel \
  VASTEL_TEST_DB_PASSWORD="$(cat "$dir/password")" VASTEL_TEST_DB_SOCKET=$dir/s VASTEL_PROPIO_DIR=$dir
"$@"
