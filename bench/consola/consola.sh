#!/usr/bin/env bash
# The whole console's figures on the real stack (database, hub, timing and screen stand-ins, an X
# server): from the process's start until it is on the hub (start-up done, window up) and until it
# is ready (the timing program found, start and stop enabled); its resident memory once ready; its
# CPU use while idle with its timers running. Three tracks, the runs alternating between them: an
# empty track (the baseline: the same program with no karts, passes or history), the demo, and the
# demo's fleet size with a year of history (bench/rejilla/historia.sql). Prints medians; nothing
# fails on them.
# Usage: consola.sh SOURCE_DIR BIN_DIR RUN_DIR [RUNS]
set -euo pipefail
source "$(cd "$(dirname "$0")/../.." && pwd)/tests/acceptance/pista.sh"
VUELTAS=${4:-5}
QUIETO_S=10
ahora_ms() { local t=${EPOCHREALTIME/[.,]/}; echo $((t / 1000)); }

{
  base_iniciar
  "$ROOT/scripts/track" load "$DB" "$RUN/consola-logs"
  hub_iniciar
  http_peer semaforo lights LUCES_PORT
  peer cronometraje timing --name CRONO --karts 1 --pace-ms 1000
  peer pantalla screen --name CONTROL
  pantalla_x x X
  espera 10 "the timing program is on the hub" en_log cronometraje "connected to the hub"
} >"$LOGS/preparacion.txt"
mkdir -p "$RUN/consola-logs"
cargar() {  # schema files...
  local esquema=$1; shift
  sql "CREATE DATABASE $esquema CHARACTER SET latin1 COLLATE latin1_spanish_ci"
  # The track's account reaches the demo's schema only: these tracks are granted to it alike.
  sql "GRANT ALL PRIVILEGES ON \`$esquema\`.* TO 'vastel'@'127.0.0.1', 'vastel'@'localhost'"
  for f in "$@"; do
    mariadb --no-defaults --socket="$DB/s" --user=root --default-character-set=utf8mb4 "$esquema" < "$f"
  done
}
cargar vacia "$ROOT/data/track.sql"
cargar anio "$ROOT/data/track.sql" "$ROOT/bench/rejilla/historia.sql"
PISTAS=(vacia pista anio)
for esquema in "${PISTAS[@]}"; do
  mariadb --no-defaults --socket="$DB/s" --user=root "$esquema" -e "
    DELETE FROM valores WHERE campo IN ('servidor_winsock', 'puerto_winsock', 'logs', 'speak_url', 'actualizar_url')
      OR campo LIKE 'semaforo\\_%';
    INSERT INTO valores (campo, valor, caja) VALUES ('servidor_winsock', '127.0.0.1', 0),
      ('puerto_winsock', '$HUB_PORT', 0), ('logs', '$RUN/consola-logs', 0),
      ('semaforo_verde', 'http://127.0.0.1:$LUCES_PORT/verde', 0),
      ('semaforo_rojo', 'http://127.0.0.1:$LUCES_PORT/rojo', 0),
      ('semaforo_apagado', 'http://127.0.0.1:$LUCES_PORT/apagado', 0)"
done

declare -A EN_HUB LISTA MEMORIA CPU
hz=$(getconf CLK_TCK)
tics() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
una_vuelta() {  # schema [calentar]
  local esquema=$1 prog=$RUN/estacion/CONTROL uniones estados t0 t1 t2 pid c0 c1
  "$ROOT/scripts/track" station "$prog" "$DB_PORT" "$DB"
  sed -i "s/^database=.*/database=$esquema/" "$prog/config/Vastel/Vastel.conf"
  uniones=$(cuenta_log hub "join CONTROL.Vastel")
  estados=$(cuenta_log cronometraje "got ESTADO from CONTROL.Vastel")
  t0=$(ahora_ms)
  estacion_iniciar CONTROL "$X" >/dev/null
  pid=${PID[consola-CONTROL]}
  until en_log hub "join CONTROL.Vastel" $((uniones + 1)); do sleep 0.005; done
  t1=$(ahora_ms)
  until en_log cronometraje "got ESTADO from CONTROL.Vastel" $((estados + 1)); do sleep 0.005; done
  t2=$(ahora_ms)
  sleep 1  # what the start left to do settles before the idle period is measured
  c0=$(tics "$pid")
  sleep "$QUIETO_S"
  c1=$(tics "$pid")
  if [ "${2:-}" = calentar ]; then para consola-CONTROL; return; fi
  EN_HUB[$esquema]+="$((t1 - t0)) " LISTA[$esquema]+="$((t2 - t0)) "
  MEMORIA[$esquema]+="$(awk '/VmRSS/ { print int($2 / 1024) }' "/proc/$pid/status") "
  CPU[$esquema]+="$(awk -v c=$((c1 - c0)) -v hz="$hz" -v s="$QUIETO_S" 'BEGIN { printf "%.2f", 100 * c / hz / s }') "
  para consola-CONTROL
}
# A first start on a track brings its structure in step with the master: not measured.
for esquema in "${PISTAS[@]}"; do una_vuelta "$esquema" calentar; done
for ((v = 1; v <= VUELTAS; v++)); do
  for esquema in "${PISTAS[@]}"; do una_vuelta "$esquema"; done
done

mediana() { tr ' ' '\n' | grep . | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
printf '\n%-28s %10s %10s %10s\n' "median of $VUELTAS runs" "empty" "demo" "year"
fila() {  # label array-name
  local -n datos=$2
  printf '%-28s %10s %10s %10s\n' "$1" "$(mediana <<<"${datos[vacia]}")" "$(mediana <<<"${datos[pista]}")" \
    "$(mediana <<<"${datos[anio]}")"
}
fila "start to on the hub (ms)" EN_HUB
fila "start to ready (ms)" LISTA
fila "resident memory (MB)" MEMORIA
fila "idle CPU over ${QUIETO_S} s (%)" CPU
grep -c . /proc/stat >/dev/null && awk '/^cpu / { printf "host steal so far: %.1f %% of CPU time\n", 100 * $9 / ($2+$3+$4+$5+$6+$7+$8+$9) }' /proc/stat
