#!/usr/bin/env bash
# scripts/dbserver against a pid file that outlived its server: after a kill -9 (the pid is dead, or
# left as a zombie) and when the pid now belongs to another process, "start" starts a server and
# "stop" never touches that other process. Its accounts: the track's may not reach files nor other
# schemas, the master's only reads, and a folder of an older version loses the old rights. The
# socket's short link goes only into a folder of this user's own.
# Usage: tst_dbserver.sh SOURCE_DIR RUN_DIR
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
  rm -rf "$dir" "$run/fuera.txt"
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

# --- Accounts. Statements as a TCP client of that account; prints the server's answer or error.
como() {  # user password-file statement
  mariadb --no-defaults -h127.0.0.1 -P"$port" -u"$1" -p"$(cat "$dir/$2")" -N -e "$3" 2>&1
}
"$dbserver" start "$dir" "$port" >/dev/null 2>&1 || falla "start for the accounts"
mariadb --no-defaults --socket="$dir/s" --user=root -e "
  CREATE DATABASE IF NOT EXISTS pista; CREATE DATABASE IF NOT EXISTS brenquil;
  CREATE TABLE IF NOT EXISTS pista.t (id INT PRIMARY KEY); CREATE TABLE IF NOT EXISTS brenquil.m (id INT);
  INSERT IGNORE INTO brenquil.m VALUES (1)"
sin_derecho() {  # description output: the server refused (an error, or NULL for a file read)
  grep -q "ERROR\|^NULL$" <<<"$2" || falla "$1 was allowed: $2"
}
# What the console and the structure synchronisation do on the track schema.
salida=$(como vastel password "INSERT INTO pista.t VALUES (1); UPDATE pista.t SET id=2; DELETE FROM pista.t;
  ALTER TABLE pista.t ADD COLUMN c INT; CREATE OR REPLACE VIEW pista.v AS SELECT id FROM pista.t;
  LOCK TABLES pista.t WRITE; UNLOCK TABLES; CREATE TABLE pista.n (id INT); DROP TABLE pista.n;
  ALTER TABLE pista.t DROP COLUMN c; SELECT 'hecho'")
[ "$salida" = hecho ] || falla "the track account cannot do the console's work: $salida"
sin_derecho "writing a file as vastel" "$(como vastel password "SELECT 1 INTO OUTFILE '$run/fuera.txt'")"
[ -e "$run/fuera.txt" ] && falla "vastel wrote $run/fuera.txt through the server"
sin_derecho "reading /etc/hostname as vastel" "$(como vastel password "SELECT LOAD_FILE('/etc/hostname')")"
sin_derecho "reading the master as vastel" "$(como vastel password "SELECT COUNT(*) FROM brenquil.m")"
sin_derecho "a new schema as vastel" "$(como vastel password "CREATE DATABASE otra")"
sin_derecho "a new account as vastel" "$(como vastel password "CREATE USER x@'127.0.0.1'")"
[ "$(como maestro password-maestro "SELECT COUNT(*) FROM brenquil.m")" = 1 ] || falla "maestro cannot read the master"
sin_derecho "a write to the master as maestro" "$(como maestro password-maestro "DELETE FROM brenquil.m")"
sin_derecho "reading the track as maestro" "$(como maestro password-maestro "SELECT id FROM pista.t")"
sin_derecho "maestro with vastel's password" "$(mariadb --no-defaults -h127.0.0.1 -P"$port" -umaestro \
  -p"$(cat "$dir/password")" -N -e 'SELECT 1' 2>&1)"
# A folder of an older version, whose vastel could do everything: the next start takes that back.
mariadb --no-defaults --socket="$dir/s" --user=root -e \
  "GRANT ALL PRIVILEGES ON *.* TO 'vastel'@'127.0.0.1' WITH GRANT OPTION"
"$dbserver" stop "$dir"; "$dbserver" start "$dir" "$port" >/dev/null 2>&1 || falla "restart for the accounts"
sin_derecho "writing a file as vastel after a restart" \
  "$(como vastel password "SELECT 1 INTO OUTFILE '$run/fuera.txt'")"
[ -e "$run/fuera.txt" ] && falla "vastel wrote $run/fuera.txt after a restart"
"$dbserver" stop "$dir"; rm -rf "$dir"

# A test run's server: its vastel administers it, yet files stay in the server's own folder.
"$dbserver" start "$dir" "$port" --pruebas >/dev/null 2>&1 || falla "start of a test run's server"
salida=$(como vastel password "CREATE DATABASE otra; SELECT 1 INTO OUTFILE '$run/fuera.txt'")
grep -q "secure-file-priv" <<<"$salida" || falla "a test run's server wrote outside its folder: $salida"
[ -e "$run/fuera.txt" ] && falla "a test run's server wrote $run/fuera.txt"
"$dbserver" stop "$dir"; "$dbserver" start "$dir" "$port" >/dev/null 2>&1 || falla "restart of a test run's server"
[ "$(como vastel password "CREATE DATABASE otra2; SELECT 'si'")" = si ] || falla "a restart lost the test run's kind"
"$dbserver" stop "$dir"; rm -rf "$dir"

# --- The socket's short link, for a folder whose path is too long for a socket.
largo=$run/$(printf 'l%.0s' $(seq 110))
tmp=$run/tmp-compartido
propia=$tmp/vastel-db-$(id -u)
intento() {  # description, expected outcome (arranca|rechaza), preparation
  rm -rf "$tmp" "$largo"; mkdir -p "$tmp"; chmod 1777 "$tmp"; eval "$3"
  salida=$(env -u XDG_RUNTIME_DIR TMPDIR="$tmp" "$dbserver" start "$largo" "$port" 2>&1); codigo=$?
  env -u XDG_RUNTIME_DIR TMPDIR="$tmp" "$dbserver" stop "$largo" >/dev/null 2>&1
  case "$2" in
    arranca) [ "$codigo" = 0 ] || falla "$1: no start: $salida"
             [ "$(stat -c '%u %a' "$propia")" = "$(id -u) 700" ] || falla "$1: link folder $(stat -c '%U %a' "$propia")" ;;
    rechaza) [ "$codigo" != 0 ] && grep -q "not a folder of this user's own" <<<"$salida" ||
               falla "$1: not refused ($codigo): $salida"
             [ -n "$(find "$tmp" -name s -type s 2>/dev/null)" ] && falla "$1: a socket was left in $tmp" ;;
  esac
}
intento "a new folder" arranca ":"
# Only root can plant a folder of another user's.
if [ "$(id -u)" = 0 ]; then
  intento "a folder planted by another user" rechaza "mkdir -m 700 '$propia'; chown nobody '$propia'"
fi
intento "a folder others may write" rechaza "mkdir '$propia'; chmod 777 '$propia'"
intento "a link planted in its place" rechaza "mkdir -m 700 '$tmp/otra'; ln -s '$tmp/otra' '$propia'"
rm -rf "$tmp" "$largo"

[ "$fallos" = 0 ] && echo "PASS: tst_dbserver"
exit "$fallos"
