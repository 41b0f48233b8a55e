#!/usr/bin/env bash
# A second private MariaDB server for the structure-copy tests: the master database server, with
# two accounts of its own: "copia" (may read schema brenquil and its view definitions, all that an
# installation's master account needs)
# and "ajeno" (may read nothing). The tests load schema brenquil themselves.
# Usage: maestro.sh start|stop RUN_DIR SOURCE_DIR
set -euo pipefail
action=$1 run=$2 fuente=$3
dir=$run/maestro
env=$run/maestro.env

free_port() {
  python3 - <<'PY' 2>/dev/null || echo $((20000 + RANDOM % 20000))
import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()
PY
}
clave() { head -c 18 /dev/urandom | base64 | tr -d '/+='; }

case "$action" in
  start)
    # A port found free can be taken by another test's connection before the server binds it:
    # try again on another one.
    for try in 1 2 3; do
      "$fuente/scripts/dbserver" stop "$dir" >/dev/null 2>&1 || true
      rm -rf "$dir" "$env"
      port=$(free_port)
      "$fuente/scripts/dbserver" start "$dir" "$port" --pruebas && break
      [ "$try" = 3 ] && exit 1
    done
    copia=$(clave) ajeno=$(clave)
    mariadb --no-defaults --socket="$dir/s" --user=root <<SQL
CREATE USER 'copia'@'127.0.0.1' IDENTIFIED BY '$copia';
GRANT SELECT, SHOW VIEW ON \`brenquil\`.* TO 'copia'@'127.0.0.1';
CREATE USER 'ajeno'@'127.0.0.1' IDENTIFIED BY '$ajeno';
FLUSH PRIVILEGES;
SQL
    umask 077
    {
      echo "VASTEL_MAESTRO_PORT=$port"
      echo "VASTEL_MAESTRO_USER=vastel"
      echo "VASTEL_MAESTRO_PASSWORD=$(cat "$dir/password")"
      echo "VASTEL_MAESTRO_COPIA=$copia"
      echo "VASTEL_MAESTRO_AJENO=$ajeno"
    } > "$env"
    ;;
  stop)
    "$fuente/scripts/dbserver" stop "$dir" || true
    rm -f "$env"
    ;;
  *) echo "usage: $0 start|stop RUN_DIR SOURCE_DIR" >&2; exit 2 ;;
esac
