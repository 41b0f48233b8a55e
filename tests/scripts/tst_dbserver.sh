#!/usr/bin/env bash
# scripts/dbserver against a pid file that outlived its server: after a kill -9 (the pid is dead, or
# left as a zombie) and when the pid now belongs to another process, "start" starts a server and
# "stop" never touches that other process. Usage: tst_dbserver.sh SOURCE_DIR RUN_DIR
set -uo pipefail
fuente=$1 run=$2
dir=$run/dbs
dbserver=$fuente/scripts/dbserver
ajeno=
fallos=0

limpiar() {
  "$dbserver" stop "$dir" >/dev/null 2>&1
  [ -n "$ajeno" ] && kill "$ajeno" 2>/dev/null
  rm -rf "$dir"
}
trap limpiar EXIT

free_port() {
  python3 - <<'PY' 2>/dev/null || echo $((20000 + RANDOM % 20000))
import socket
s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()
PY
}
falla() { echo "FAIL: $*" >&2; fallos=$((fallos + 1)); }
# The server answers over TCP as the suite's user does.
responde() {
  mariadb --no-defaults -h127.0.0.1 -P"$port" -uvastel -p"$(cat "$dir/password")" -N -e 'SELECT 7' \
    2>/dev/null | grep -qx 7
}
servidor() { cat "$dir/pid"; }

# A port found free can be taken by another test before the server binds it: another port then.
for intento in 1 2 3; do
  rm -rf "$dir"
  port=$(free_port)
  "$dbserver" start "$dir" "$port" && break
  [ "$intento" = 3 ] && { echo "FAIL: first start" >&2; exit 1; }
  "$dbserver" stop "$dir" >/dev/null 2>&1 || true
done
responde || falla "the first server does not answer"

# A second start while it runs leaves it alone.
antes=$(servidor)
salida=$("$dbserver" start "$dir" "$port" 2>&1) || falla "start on a running server failed"
grep -q "already running" <<<"$salida" || falla "a running server was not recognised: $salida"
[ "$(servidor)" = "$antes" ] || falla "a running server was replaced"

# A crash: the pid file stays behind, naming a dead process (or a zombie nobody reaps).
kill -9 "$antes"
for _ in $(seq 100); do responde || break; sleep 0.05; done
"$dbserver" start "$dir" "$port" 2>&1 || falla "start after a kill -9 failed"
[ "$(servidor)" != "$antes" ] || falla "no new server after a kill -9"
responde || falla "no server answers after starting again from a kill -9"
"$dbserver" status "$dir" >/dev/null || falla "status after starting again from a kill -9"

# The pid file names a process that is not this server (a pid the system reused).
"$dbserver" stop "$dir"
sleep 60 &
ajeno=$!
echo "$ajeno" > "$dir/pid"
"$dbserver" status "$dir" >/dev/null && falla "status took another process for the server"
"$dbserver" start "$dir" "$port" 2>&1 || falla "start over another process's pid failed"
responde || falla "no server answers after starting over another process's pid"
"$dbserver" stop "$dir"
kill -0 "$ajeno" 2>/dev/null || falla "start or stop killed a process that was not the server"
echo "$ajeno" > "$dir/pid"
"$dbserver" stop "$dir"
kill -0 "$ajeno" 2>/dev/null || falla "stop killed a process that was not the server"

[ "$fallos" = 0 ] && echo "PASS: tst_dbserver"
exit "$fallos"
