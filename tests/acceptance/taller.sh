#!/usr/bin/env bash
# The workshop on a track whose workshop tables are MyISAM, as the schema synchronisation leaves
# them: the real kart window (`Vastel --kart N`) at two stations, each on an X server of its own,
# against the private database with the demo, driven from outside with X mouse events, with locks
# held by another client of the server. A kart that does not exist is said; a confirmation refused
# on a held lock leaves nothing and its retry writes each row once, every statement logged; two
# stations that mount the same free transponder at once end with one winner.
# Usage: taller.sh SOURCE_DIR BIN_DIR RUN_DIR   (RUN_DIR is emptied first and kept for a look after)
set -euo pipefail
# shellcheck source=pista.sh
source "$(dirname "$0")/pista.sh"

TABLAS="karts karts_estados karts_averias motores_averias motores_cambios transponders_cambios karts_sensores avisos_vehiculos"
REGISTROS=$RUN/consola-logs

# The program folder of a station and its X server; no console is started.
estacion() {  # name display
  local prog=$RUN/estacion/$1
  DISPLAY_DE[$1]=$2
  "$ROOT/scripts/track" station "$prog" "$DB_PORT" "$DB"
  mkdir -p "$prog/xdg"; chmod 700 "$prog/xdg"
}
# The kart window of one kart at a station.
kart() {  # station kart
  en_estacion "$1" "kart-$1-$2" --kart "$2"
  espera 30 "kart $2's window shows at $1" hay_ventana_de "$1" "$KART"
}
# Another client of the server holds a lock on tables until it is stopped ("para NAME").
retiene() {  # name lock-statement
  inicia "$1" mariadb --no-defaults --socket="$DB/s" --user=root pista -e "$2; SELECT SLEEP(600)"
  espera 10 "$1 holds its lock" sql_es \
    "SELECT COUNT(*) > 0 FROM information_schema.PROCESSLIST WHERE DB='pista' AND INFO LIKE 'SELECT SLEEP%'" 1
}
# The holder lets go: its session is ended on the server (a client that is stopped in the middle of
# its sleep would keep the lock until the sleep is over), then the client.
suelta() {  # name
  local id
  id=$(sql "SELECT ID FROM information_schema.PROCESSLIST WHERE DB='pista' AND INFO LIKE 'SELECT SLEEP(600)%' LIMIT 1")
  [ -n "$id" ] && sql "KILL $id"
  para "$1"
}
huella_es() { [ "$(huella_kart5)" = "$1" ]; }
# Sessions of the console waiting for a lock held elsewhere.
esperan() {  # n
  [ "$(sql "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER='vastel' AND STATE LIKE 'Waiting for table%'")" -ge "$1" ]
}
en_registro() { grep -rqF -- "$1" "$REGISTROS"; }
# What the repair step wrote for kart 5: its repair rows, its engine's, its sensor C, its engine
# mount log and its engine.
huella_kart5() {
  sql "SELECT CONCAT_WS(' ',
         (SELECT COUNT(*) FROM karts_averias WHERE kart_id=5),
         (SELECT COUNT(*) FROM motores_averias WHERE motor_id=5),
         (SELECT COUNT(*) FROM karts_sensores ks JOIN sensores s ON s.id=ks.sensor_id WHERE ks.kart_id=5 AND s.letra='C' AND ks.estado=1),
         (SELECT COUNT(*) FROM motores_cambios WHERE motor_id=5),
         IFNULL((SELECT motor_id FROM karts WHERE id=5), 'sin motor'))"
}

paso "a track whose workshop tables are MyISAM"
base_iniciar
mkdir -p "$REGISTROS"
"$ROOT/scripts/track" load "$DB" "$REGISTROS" >>"$LOGS/dbserver.log" 2>&1
"$ROOT/scripts/imagenes-estados" "$RUN/estados" >>"$LOGS/dbserver.log" 2>&1
sql "UPDATE valores SET valor='$RUN/estados' WHERE campo='estados'"
for t in $TABLAS; do sql "ALTER TABLE $t ENGINE=MyISAM"; done
compara_sql "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA='pista' AND ENGINE='MyISAM'
             AND TABLE_NAME IN ('${TABLAS// /\',\'}')" 8 "the eight workshop tables are MyISAM"
pantalla_x x-a X_A
pantalla_x x-b X_B
estacion TALLER1 "$X_A"
estacion TALLER2 "$X_B"

paso "a kart that does not exist is said, and no window opens"
en_estacion TALLER1 kart-999 --kart 999
espera 30 "the station says kart 999 does not exist" grep -qF "No existe el kart 999." "$LOGS/avisos-TALLER1.txt"
espera 10 "the program ends by itself" eval '! vivo kart-999'
compara_sql "SELECT COUNT(*) FROM karts_estados WHERE kart_id=999" 0 "nothing saved for kart 999"

paso "a confirmation refused on a held lock leaves nothing; the retry writes each row once"
ANTES=$(huella_kart5)
read -r AVERIAS MOTOR_AVERIAS SENSOR_C CAMBIOS MOTOR <<<"$ANTES"
[ "$SENSOR_C $MOTOR" = "0 5" ] || falla "kart 5 does not start as expected: $ANTES"
DESPUES="$((AVERIAS + 3)) $((MOTOR_AVERIAS + 1)) 1 $((CAMBIOS + 1)) sin motor"
kart TALLER1 5
clic_kart TALLER1 251 54    # front left tyre, new
clic_kart TALLER1 529 54    # front right tyre, new
clic_kart TALLER1 441 250   # brake
clic_kart TALLER1 323 192   # engine oil
clic_kart TALLER1 506 300   # sensor C
clic_kart TALLER1 334 137   # the engine taken out
captura TALLER1 taller-marcas
retiene bloqueo-cambios "LOCK TABLES motores_cambios WRITE"
codigo_kart TALLER1 4821
espera 10 "the confirmation waits for the lock" esperan 1
# The station gives up on its own (its lock wait or its read timeout) and logs the lock it asked.
espera 60 "the confirmation is refused" en_registro "[EjecutarSQL] : LOCK TABLES \`karts_averias\`"
sleep 0.5
hay_ventana_de TALLER1 "$KART" || falla "the window closed although nothing was saved"
captura TALLER1 taller-rechazo
# Read once the holder has let go (its lock keeps readers out too); the window waits meanwhile.
suelta bloqueo-cambios
espera 20 "the lock is gone" eval '! esperan 1'
huella_es "$ANTES" || falla "the refused confirmation left rows: $(huella_kart5) (was $ANTES)"
ok "nothing of the refused confirmation stays"
codigo_kart TALLER1 4821
espera 20 "the retry saves and closes the window" eval '! vivo kart-TALLER1-5'
huella_es "$DESPUES" || falla "after the retry: $(huella_kart5), not $DESPUES (before: $ANTES)"
ok "the retry wrote each row once: three kart repairs, the oil, sensor C, the engine out"
compara_sql "SELECT GROUP_CONCAT(averia_id ORDER BY id) FROM (SELECT id, averia_id FROM karts_averias
             WHERE kart_id=5 ORDER BY id DESC LIMIT 3) d" "5,6,2" \
  "the repair codes in their order"
for linea in "[EjecutarSQL] : SET autocommit=0" \
             "[EjecutarSQL] : LOCK TABLES \`karts_averias\` WRITE, \`motores_averias\` WRITE, \`karts\` WRITE" \
             "[Reparacion] (NUEVO en karts_averias)" "[Reparacion] (NUEVO en motores_averias)" \
             "[EstadoSensor] (NUEVO en karts_sensores)" "[ModificarMotor] (EDITAR en karts)" \
             "[CambioMotor] (NUEVO en motores_cambios)" "[EjecutarSQL] : COMMIT" "[EjecutarSQL] : UNLOCK TABLES"; do
  en_registro "$linea" || falla "no run-log line \"$linea\" in $REGISTROS"
done
ok "every statement of the save has its run-log line"
if grep -rqF "4821" "$REGISTROS"; then falla "the employee code is in the run log"; fi
ok "the employee code is not in the run log"

paso "two stations mount the same free transponder at once: one winner"
LIBRE=$(sql "SELECT t.id FROM transponders t JOIN decoders d ON d.id=t.decoder_id LEFT JOIN karts k ON k.transponder_id=t.id
             WHERE k.id IS NULL ORDER BY t.id LIMIT 1")
[ -n "$LIBRE" ] || falla "no free transponder in the demo"
kart TALLER1 29
kart TALLER2 30
clic_kart TALLER1 339 64    # the missing transponder: mount the first free one
clic_kart TALLER2 339 64
# Both confirmations start while another client holds a table they write: both wait, and both
# go on at the same moment when it lets go.
retiene bloqueo-averias "LOCK TABLES karts_averias WRITE"
codigo_kart TALLER1 4821
codigo_kart TALLER2 4821
espera 10 "both confirmations wait" esperan 2
suelta bloqueo-averias
espera 20 "one of the windows closes" eval '! vivo kart-TALLER1-29 || ! vivo kart-TALLER2-30'
sleep 1
if vivo kart-TALLER1-29; then PERDIO=TALLER1 GANO=30; else PERDIO=TALLER2 GANO=29; fi
hay_ventana_de "$PERDIO" "$KART" || falla "the losing station's window closed too"
captura "$PERDIO" taller-carrera
compara_sql "SELECT GROUP_CONCAT(id) FROM karts WHERE transponder_id=$LIBRE" "$GANO" "transponder $LIBRE is on one kart only"
compara_sql "SELECT COUNT(*) FROM transponders_cambios WHERE transponder_id=$LIBRE AND kart_id IS NOT NULL" 1 \
  "one mount row for it"
tecla "$PERDIO" Escape
espera 10 "the losing window closes with Esc" eval '! vivo kart-TALLER1-29 && ! vivo kart-TALLER2-30'
printf '\nworkshop on MyISAM: all steps passed\n'
