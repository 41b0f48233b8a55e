#!/usr/bin/env bash
# scripts/run as a newcomer meets it, on the programs of the build: a second run on the same folder
# is refused and leaves the first one as it was (its database, its hub, its logs); a station or a
# window without a running track says so; a second copy of a station is refused whatever its runtime
# folder; a run whose service cannot start stops with that service's log line and touches nothing of
# another run; a remote APAGAR from the command line ends the run, which stops what it started.
# Usage: tst_run.sh SOURCE_DIR BUILD_DIR RUN_DIR
set -uo pipefail
fuente=$1 build=$2 run=$3/tst_run
fallos=0
falla() { echo "FAIL: $*" >&2; fallos=$((fallos + 1)); }
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
# Polls a condition every 0.1 s, at most N times; false when it never held.
hasta() { local n=$1; shift; for _ in $(seq "$n"); do "$@" && return 0; sleep 0.1; done; return 1; }

rm -rf "$run"; mkdir -p "$run/xdg" "$run/otro-xdg"; chmod 700 "$run/xdg" "$run/otro-xdg"
export BUILD_DIR=$build VASTEL_RUN_NO_BUILD=1 QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$run/xdg \
  XDG_CACHE_HOME=$run/cache VASTEL_AVISOS_ARCHIVO=$run/avisos.txt
export VASTEL_RUN_DIR=$run/a VASTEL_DB_PORT=$(free_port) VASTEL_HUB_PORT=$(free_port) \
  VASTEL_LIGHTS_PORT=$(free_port) VASTEL_SPEECH_PORT=$(free_port) VASTEL_UPDATE_PORT=$(free_port)
hub_log=$VASTEL_RUN_DIR/servicios/hub.log
primera=
limpiar() {
  [ -n "$primera" ] && kill -- -"$primera" 2>/dev/null
  for d in "$run/a/db" "$run/b/db"; do "$fuente/scripts/dbserver" stop "$d" >/dev/null 2>&1; done
}
trap limpiar EXIT

uniones() { grep -c "join $1 " "$hub_log" 2>/dev/null; }
consola_en_hub() { [ "$(uniones CONTROL.Vastel)" = 1 ]; }
viva() { kill -0 "$primera" 2>/dev/null; }
responde() {  # the first run's database, through the client options file it leaves
  [ "$(mariadb --defaults-file="$run/a/db/cliente.cnf" -N -e 'SELECT COUNT(*) FROM karts' pista 2>/dev/null)" = 90 ]
}

setsid "$fuente/scripts/run" >"$run/primera.out" 2>&1 &
primera=$!
hasta 900 consola_en_hub || { falla "the first run's console never joined the hub"; cat "$run/primera.out" >&2; exit 1; }
responde || falla "the first run's database does not answer"
[ "$(stat -c %a "$run/a/db/cliente.cnf")" = 600 ] || falla "the client options file is not owner-only"
cp "$hub_log" "$run/hub.antes"

# A second run on the same folder: refused, naming the running one and the way to add a station.
salida=$("$fuente/scripts/run" 2>&1); codigo=$?
[ "$codigo" != 0 ] || falla "a second run was not refused"
grep -q "already running on $VASTEL_RUN_DIR" <<<"$salida" || falla "the refusal does not name the running track: $salida"
grep -qF "scripts/run --station NAME" <<<"$salida" || falla "the refusal does not point to --station: $salida"
viva || falla "the first run ended"
responde || falla "the first run's database no longer answers"
cmp -s -n "$(stat -c %s "$run/hub.antes")" "$run/hub.antes" "$hub_log" || falla "the first run's hub log was rewritten"
grep -rqaE "cannot listen on|Address already in use" "$VASTEL_RUN_DIR/servicios" && falla "a service of the second run fought for a port"
for n in CRONO.Palvor CONTROL.Lustrel CAJA1.Caja CONTROL.Vastel; do
  [ "$(uniones "$n")" = 1 ] || falla "$n joined the hub $(uniones "$n") times"
done

# A station, or a window, with no track running on its folder: says so and starts nothing.
for pide in "--station CAJA1" "--kart 1"; do
  # shellcheck disable=SC2086
  salida=$(VASTEL_RUN_DIR=$run/vacia "$fuente/scripts/run" $pide 2>&1); codigo=$?
  [ "$codigo" != 0 ] && grep -q "the track is not running on $run/vacia" <<<"$salida" ||
    falla "scripts/run $pide without a track ($codigo): $salida"
  [ -e "$run/vacia/servicios" ] && falla "scripts/run $pide without a track started services"
done

# A second copy of the first run's station, with another runtime folder: refused by the console.
rm -f "$run/avisos.txt"
XDG_RUNTIME_DIR=$run/otro-xdg "$fuente/scripts/run" --station CONTROL >"$run/copia.out" 2>&1
codigo=$?
[ "$codigo" != 0 ] || falla "a second copy of CONTROL was not refused"
grep -q "La Aplicación ya se está ejecutando" "$run/avisos.txt" 2>/dev/null || falla "no refusal shown: $(cat "$run/avisos.txt" 2>&1)"
[ "$(uniones CONTROL.Vastel)" = 1 ] || falla "the second copy of CONTROL joined the hub"

# Another folder's run whose hub port is the first run's: stops with its hub's own line, stops its
# own database server and nothing of the first run.
salida=$(VASTEL_RUN_DIR=$run/b VASTEL_DB_PORT=$(free_port) "$fuente/scripts/run" 2>&1); codigo=$?
[ "$codigo" != 0 ] || falla "a run whose hub cannot listen went on"
grep -q "run: hub did not start: vastel-hub: cannot listen on " <<<"$salida" || falla "the hub's failure was not told: $salida"
"$fuente/scripts/dbserver" status "$run/b/db" >/dev/null && falla "the failed run left its database server running"
grep -q "join CRONO.Palvor" "$run/b/servicios/cronometraje.log" 2>/dev/null && falla "the failed run started its stand-ins"
viva && responde || falla "the failed run of another folder harmed the first one"
[ "$(uniones CRONO.Palvor)" = 1 ] || falla "a stand-in of the failed run joined the first run's hub"

# A remote APAGAR sent from the command line: the console ends with its power-off recorded, and the
# run stops what it started.
"$build/bin/vastel-peers" send APAGAR --hub "127.0.0.1:$VASTEL_HUB_PORT" >/dev/null 2>&1 || falla "send APAGAR failed"
hasta 300 eval '! viva' || falla "the run did not end on APAGAR"
grep -q "poweroff" "$run/a/apagado.log" 2>/dev/null || falla "no power-off recorded"
"$fuente/scripts/dbserver" status "$run/a/db" >/dev/null && falla "the run left its database server running"
[ -e "$run/a/run.info" ] && falla "the run left its run.info"
primera=

[ "$fallos" = 0 ] && echo "PASS: tst_run"
exit "$fallos"
