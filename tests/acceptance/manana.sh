#!/usr/bin/env bash
# A morning at the track, end to end: the real console at two stations, each on an X server of its
# own, against the private database with the demo, the hub and every stand-in program, played from
# outside with X mouse and key events for the operator. Every step checks its effect in the
# database, in the frames an observer client of the hub receives, in the stand-ins' logs and, where
# the point is what the operator sees, on the screen.
# Usage: manana.sh SOURCE_DIR BIN_DIR RUN_DIR   (RUN_DIR is emptied first and kept for a look after)
set -euo pipefail
ROOT=$(cd "$1" && pwd) BIN=$2 RUN=$3
"$ROOT/scripts/dbserver" stop "$RUN/db" >/dev/null 2>&1 || true
rm -rf "$RUN"; mkdir -p "$RUN"
# shellcheck source=pista.sh
source "$(dirname "$0")/pista.sh"
trap 'pista_parar' EXIT
trap 'exit 1' INT TERM

# Mode 1 of the demo is a timed session; the morning runs it short.
SEGUNDOS=40

paso "the track comes up"
base_iniciar
"$ROOT/scripts/track" load "$DB" "$RUN/consola-logs" >>"$LOGS/dbserver.log" 2>&1
hub_iniciar
http_peer semaforo lights LUCES_PORT
http_peer habla speech HABLA_PORT --log "$LOGS/textos.log"
printf '#!/bin/sh\necho "installer run with: $*" >> "%s/instalador.log"\n' "$LOGS" > "$RUN/instalador.sh"
http_peer actualizar update ACTUALIZAR_PORT --version 1.0.0 --installer "$RUN/instalador.sh"
printf '#!/bin/sh\necho "$*" >> "%s/apagado.log"\n' "$LOGS" > "$RUN/apagar.sh"; chmod +x "$RUN/apagar.sh"
mkdir -p "$RUN/consola-logs"
sql "UPDATE valores SET valor='$HUB_PORT' WHERE campo='puerto_winsock';
     UPDATE valores SET valor=REPLACE(valor, ':18080/', ':$LUCES_PORT/') WHERE campo LIKE 'semaforo\\_%';
     DELETE FROM valores WHERE campo IN ('speak_url', 'actualizar_url');
     INSERT INTO valores (campo, valor, caja) VALUES
       ('speak_url', 'http://127.0.0.1:$HABLA_PORT/translate_tts', 0),
       ('actualizar_url', 'http://127.0.0.1:$ACTUALIZAR_PORT/actualizar', 0);
     UPDATE modos_carrera SET modo='T$SEGUNDOS' WHERE id=1"
peer cronometraje timing --name CRONO --karts 1,2,3,4,5,6 --pace-ms 700 \
  --db "127.0.0.1:$DB_PORT,vastel,pista" --db-password-file "$DB/password"
peer pantalla screen --name CONTROL
peer observador observer --name OBSERVA
for p in cronometraje pantalla observador; do espera 10 "$p joined the hub" en_log "$p" "connected to the hub"; done
sonido_iniciar
pantalla_x x-control X_CONTROL
pantalla_x x-caja X_CAJA

paso "the control station starts and finds the timing program"
estacion_iniciar CONTROL "$X_CONTROL"
espera 60 "CONTROL asks the timing program for the session state" \
  en_log cronometraje "got ESTADO from CONTROL.Vastel to *.Palvor"
espera 10 "CONTROL's main window shows" hay_ventana CONTROL
espera 10 "the screens are told a console is up" en_log pantalla "$(trama PANTALLA CONTROL.Vastel '*.Lustrel' 1)"
espera 10 "the race mode offered is told to everybody" en_log observador "$(trama SETMODOCARRERA CONTROL.Vastel '*' 1)"
compara_sql "SELECT valor FROM valores_cajas WHERE caja_id=0 AND campo='vastel_principal'" 2 \
  "the first console to start is the main one"
compara_sql "SELECT IFNULL(valor,'NULL') FROM valores_cajas WHERE caja_id=2 AND campo='apagar_pc'" NULL \
  "CONTROL is marked as running"

paso "the cash desk's station starts a second console"
estacion_iniciar CAJA1 "$X_CAJA"
espera 60 "CAJA1 asks the timing program for the session state" \
  en_log cronometraje "got ESTADO from CAJA1.Vastel to *.Palvor"
espera 10 "CAJA1's main window shows" hay_ventana CAJA1
compara_sql "SELECT valor FROM valores_cajas WHERE caja_id=0 AND campo='vastel_principal'" 2 \
  "the main console is still CONTROL"
compara_sql "SELECT IFNULL(valor,'NULL') FROM valores_cajas WHERE caja_id=1 AND campo='apagar_pc'" NULL \
  "CAJA1, switched off last night, is marked as running"
# The control station runs the automatic light phase; the cash desk's station leaves the lights to
# it (two automatic phases would both ask for the stop at the end of the session).
clic CAJA1 16 90
espera 10 "CAJA1 drives the lights by hand" en_log cronometraje "got PALVOR_OFF from CAJA1.Vastel to *.Palvor"
captura CONTROL arranque-control
captura CAJA1 arranque-caja

paso "the operator picks the race mode"
espera 10 "the label shows the timed mode's green" tono_es CONTROL 8 118 verde
clic CONTROL 79 132
espera 10 "the next mode is told to everybody" en_log observador "$(trama SETMODOCARRERA CONTROL.Vastel '*' 2)"
espera 10 "the label shows the mode by laps in blue" tono_es CONTROL 8 118 azul
clic CONTROL 79 132
espera 10 "the modes wrap round to the timed one" \
  en_log observador "$(trama SETMODOCARRERA CONTROL.Vastel '*' 1)" 2
espera 10 "the label is green again" tono_es CONTROL 8 118 verde

paso "the operator puts the race page on the main screen"
espera 10 "the main screen shows its first page" en_log observador "$(trama PANTALLA_ACTIVA CONTROL.Lustrel '*.Vastel' 1)"
clic CONTROL 218 132
espera 10 "the main screen is told page 2" en_log pantalla "$(trama PANTALLA_ACTIVA CONTROL.Vastel CONTROL.Lustrel 2)"
espera 10 "the main screen reports page 2" en_log observador "$(trama PANTALLA_ACTIVA CONTROL.Lustrel '*.Vastel' 2)"
clic CONTROL 218 132
espera 10 "the main screen shows page 3" en_log pantalla "shows page 3"
espera 10 "the page label follows in the race page's red" tono_es CONTROL 164 118 rojo
captura CONTROL pagina-carrera

paso "the operator starts the session"
clic CONTROL 303 70
espera 10 "every console is told a start was asked" en_log observador "$(trama INICIOPARO CONTROL.Vastel '*.Vastel')"
espera 10 "the timing program starts a session" en_log cronometraje "got INICIOPARO from CONTROL.Vastel to *.Palvor"
espera 10 "the timing program says it started" en_log observador "$(trama INICIADO CRONO.Palvor '*.Vastel' 0)"
espera 10 "the lights controller is asked for green" en_log semaforo "GET /verde"
espera 10 "everybody hears the lights are green" en_log observador "$(trama SEMAFORO_VERDE CONTROL.Vastel '*' '' 11)"
espera 10 "the timed session's countdown goes out" en_log observador "got CUENTA_ATRAS from CONTROL.Vastel to * cmd 10"
TANDA=$(sql "SELECT MAX(id) FROM tandas")
espera 10 "the session is recorded as the race in the timed mode" \
  sql_es "SELECT CONCAT(nombre, ' ', modo_carrera_id) FROM tandas WHERE id=$TANDA" "CARRERA 1"
espera 10 "the karts cross the line" en_log observador "$(trama PASE CRONO.Palvor '*.Vastel' 6)"
espera 10 "the start button turns red" tono_es CONTROL 232 36 rojo
captura CONTROL sesion-control
captura CAJA1 sesion-caja

paso "the database server dies during the session and comes back"
kill -KILL "$(base_pid)"
espera 10 "the server is gone" bash -c "! mariadb-admin --no-defaults --socket='$DB/s' ping"
"$ROOT/scripts/dbserver" start "$DB" "$DB_PORT" >>"$LOGS/dbserver.log" 2>&1 || falla "database restart"
ok "the database server is back on port $DB_PORT"
# What the console writes next (the session row again, on the session state after the hub's
# restart) must reach the restarted server: the row is cleared here to see it come back.
sql "UPDATE tandas SET nombre=NULL, modo_carrera_id=NULL WHERE id=$TANDA"

paso "the hub restarts during the session"
PERDIDAS=$(cuenta_log cronometraje "retrying")
para hub
espera 10 "the timing program misses the hub" en_log cronometraje "retrying" $((PERDIDAS + 1))
hub_iniciar "$HUB_PORT"
for c in CONTROL.Vastel CAJA1.Vastel CRONO.Palvor CONTROL.Lustrel OBSERVA.Vastel; do
  espera 20 "$c joins the hub again" en_log hub "join $c" 2
done
espera 20 "CONTROL asks the session state again" \
  en_log cronometraje "got ESTADO from CONTROL.Vastel to *.Palvor" 2
# A console coming back to the hub resets the main screen to its first page, whose sessions have no
# name; the session row is written again from the state the timing program reports.
espera 10 "the main screen is back on its first page" \
  en_log observador "$(trama PANTALLA_ACTIVA CONTROL.Lustrel '*.Vastel' 1)" 2
espera 10 "CONTROL writes the session row to the restarted database" \
  sql_es "SELECT CONCAT(IFNULL(nombre, 'sin nombre'), ' ', modo_carrera_id) FROM tandas WHERE id=$TANDA" "sin nombre 1"
CRUCES=$(cuenta_log observador "$(trama PASE CRONO.Palvor '*.Vastel' 1)")
espera 10 "the crossings go on" en_log observador "$(trama PASE CRONO.Palvor '*.Vastel' 1)" $((CRUCES + 1))
vivo consola-CONTROL || falla "CONTROL's console ended"
vivo consola-CAJA1 || falla "CAJA1's console ended"
ok "both consoles carried on"

paso "the session ends by the end wait"
espera $((SEGUNDOS + 20)) "the lights go red at the end of the green phase" en_log semaforo "GET /rojo"
espera 10 "everybody hears the lights are red" en_log observador "$(trama SEMAFORO_ROJO CONTROL.Vastel '*' '' 11)"
espera 20 "the end wait asks for the stop" en_log cronometraje "got INICIOPARO from CONTROL.Vastel to *.Palvor" 2
espera 10 "the timing program stops the session" en_log observador "$(trama PARADO CRONO.Palvor '*.Vastel')"
espera 10 "the start button is green again" tono_es CONTROL 232 36 verde
espera 30 "after the red phase the lights go off" en_log semaforo "GET /apagado" 3
[ "$(cuenta_log cronometraje "started")" -eq 1 ] || falla "the end of the session started another one"
ok "one session was run"
captura CONTROL fin-sesion

paso "the control station closes and the second station runs the track"
tecla CONTROL Escape
espera 10 "CONTROL says it is switching off" en_log observador "$(trama APAGADO CONTROL.Vastel '*' 1)"
espera 20 "CONTROL's console ends" bash -c "! kill -0 ${PID[consola-CONTROL]}"
compara_sql "SELECT valor FROM valores_cajas WHERE caja_id=2 AND campo='apagar_pc'" APAGADO \
  "CONTROL is marked as switched off"
no_en_log pantalla "$(trama PANTALLA CONTROL.Vastel '*.Lustrel' 0)"
clic CAJA1 218 132
espera 10 "CAJA1 moves the main screen on" en_log pantalla "got PANTALLA_ACTIVA from CAJA1.Vastel to CONTROL.Lustrel"
clic CAJA1 303 70
espera 10 "CAJA1 starts a session" en_log cronometraje "got INICIOPARO from CAJA1.Vastel to *.Palvor"
espera 10 "the timing program starts it" en_log observador "$(trama INICIADO CRONO.Palvor '*.Vastel' 0)" 2
espera 10 "CAJA1's start button turns red" tono_es CAJA1 232 36 rojo
clic CAJA1 303 70
responde_si CAJA1
espera 10 "CAJA1 stops it" en_log cronometraje "got INICIOPARO from CAJA1.Vastel to *.Palvor" 2
espera 10 "the timing program stops it" en_log observador "$(trama PARADO CRONO.Palvor '*.Vastel')" 2

paso "the last console closes and switches the screens off"
# Without the observer, CAJA1 is the only console on the hub.
para observador
tecla CAJA1 Escape
espera 10 "the screens are switched off" en_log pantalla "$(trama PANTALLA CAJA1.Vastel '*.Lustrel' 0)"
espera 10 "the timing program leaves automatic mode" \
  en_log cronometraje "got PALVOR_OFF from CAJA1.Vastel to *.Palvor" 2
espera 20 "CAJA1's console ends" bash -c "! kill -0 ${PID[consola-CAJA1]}"
compara_sql "SELECT valor FROM valores_cajas WHERE caja_id=1 AND campo='apagar_pc'" APAGADO \
  "CAJA1 is marked as switched off"
for s in CONTROL CAJA1; do
  [ ! -s "$LOGS/avisos-$s.txt" ] || falla "$s showed a message: $(cat "$LOGS/avisos-$s.txt")"
done
ok "no station showed a message box"

printf '\nthe morning at the track passed\n'
