#!/usr/bin/env bash
# A morning at the track, end to end: the real console at two stations, each on an X server of its
# own, against the private database with the demo, the hub and every stand-in program, played from
# outside with X mouse and key events for the operator. Every step checks its effect in the
# database, in the frames an observer client of the hub receives, in the stand-ins' logs and, where
# the point is what the operator sees, on the screen.
# Usage: manana.sh SOURCE_DIR BIN_DIR RUN_DIR   (RUN_DIR is emptied first and kept for a look after)
set -euo pipefail
# shellcheck source=pista.sh
source "$(dirname "$0")/pista.sh"

# Mode 1 of the demo is a timed session; the morning runs it short. Today's turns 01 (the one being
# called) and 02 are races: their screen page is the race page (3). (While a session starts, the
# other console may already have moved turn 01 on the track, so that turn 02 is called and its page
# is sent before the session's name is written.) The track starts selling the 200 cc karts, a model
# with no passes yet.
SEGUNDOS=40
HOY=$(date +%Y%m%d)

paso "the track comes up"
pista_servicios "UPDATE modos_carrera SET modo='T$SEGUNDOS' WHERE id=1;
  UPDATE pases_turnos SET pantalla_id=3 WHERE turno IN ('${HOY}01', '${HOY}02');
  INSERT INTO elementos (vehiculo_id) VALUES (6)"
peer cronometraje timing --name CRONO --karts 1,2,3,4,5,6 --pace-ms 700 \
  --db "127.0.0.1:$DB_PORT,vastel,pista" --db-password-file "$DB/password"
peer pantalla screen --name CONTROL
peer observador observer --name OBSERVA
en_el_hub cronometraje pantalla observador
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
# Last night's session was left on the track: learning that no session runs uses its passes up.
espera 10 "the passes left on the track are used up" \
  sql_es "SELECT GROUP_CONCAT(CONCAT(estado, usado)) FROM pases WHERE id BETWEEN 5027 AND 5030" "21,21,21,21"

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

paso "the cash desk sells passes for two turns"
# The summary's last column is the last model with passes: the yellow children's karts.
for s in CONTROL CAJA1; do espera 10 "$s's summary ends with the children's karts" tono_es "$s" 632 36 amarillo; done
vende() {  # model passes turn: prints the pass codes
  "$BIN/vastel-peers" caja --hub "127.0.0.1:$HUB_PORT" --name CAJA1 --db "127.0.0.1:$DB_PORT,vastel,pista" \
    --db-password-file "$DB/password" --vender "$1" --pases "$2" --turno "$3" 2>>"$LOGS/caja.log"
}
NUEVOS="Nuevos clientes en caja"
# A console tells the others it recounted once its announcement is over.
recuentos() { cuenta_log observador "$(trama TICKET_BOXES "$1.Vastel" '*')"; }
recontado() {  # station count-before
  espera 20 "$1 tells the others it recounted" en_log observador "$(trama TICKET_BOXES "$1.Vastel" '*')" $(($2 + 1))
}
R_CONTROL=$(recuentos CONTROL) R_CAJA=$(recuentos CAJA1)
A1=$(vende 270 1 01) || falla "the sale of a 270 pass for turn 01"
ok "sold $A1 for turn 01"
espera 10 "the consoles are told of the sale" en_log observador "$(trama TICKET CAJA1.Caja '*.Vastel')"
espera 20 "both consoles announce new customers" en_log textos "$NUEVOS" 2
recontado CONTROL "$R_CONTROL"
recontado CAJA1 "$R_CAJA"
R_CONTROL=$(recuentos CONTROL) R_CAJA=$(recuentos CAJA1)
CODIGOS=$(vende 200 2 04) || falla "the sale of two 200 passes for turn 04"
read -r B1 B2 <<<"$(echo $CODIGOS)"
[ -n "$B2" ] || falla "the sale of two 200 passes gave two codes: $CODIGOS"
ok "sold $B1 and $B2 for turn 04"
espera 10 "the consoles are told of the second sale" en_log observador "$(trama TICKET CAJA1.Caja '*.Vastel')" 2
espera 20 "both consoles announce the new customers again" en_log textos "$NUEVOS" 4
recontado CONTROL "$R_CONTROL"
recontado CAJA1 "$R_CAJA"
for s in CONTROL CAJA1; do espera 10 "$s's summary shows the green 200 cc karts" tono_es "$s" 632 36 verde; done
numero() { echo $((10#${1#P})); }
compara_sql "SELECT CONCAT(estado, usado, turno) FROM pases WHERE id=$(numero "$A1")" "00${HOY}01" "$A1 waits for turn 01"
compara_sql "SELECT GROUP_CONCAT(CONCAT(estado, usado, turno, ':', vehiculo_id)) FROM pases WHERE id IN ($(numero "$B1"), $(numero "$B2"))" \
  "00${HOY}04:6,00${HOY}04:6" "$B1 and $B2 wait for turn 04"
captura CONTROL venta-control
captura CAJA1 venta-caja

paso "passes are scanned at the pit gate"
# The reader types into whatever has the focus: the operator touched the layout button last.
clic CONTROL 317 132
espera 10 "the main screen shows the track layout" en_log pantalla "$(trama TRAZADO CONTROL.Vastel CONTROL.Lustrel 1)"
# A scan is announced (the model, then where the pass is when it was there already); the next one
# comes once that is heard.
R_CONTROL=$(recuentos CONTROL) OIDOS=$(sonidos_oidos)
teclea CONTROL "$A1"
espera 10 "$A1 goes to the pit" sql_es "SELECT estado FROM pases WHERE id=$(numero "$A1")" 1
espera 10 "the pass's model is announced" en_log textos "Kart 270 cc"
recontado CONTROL "$R_CONTROL"
espera 20 "the announcement is heard" oidos "$OIDOS" 1
OIDOS=$(sonidos_oidos)
teclea CONTROL "$A1"
espera 20 "a second scan says the pass is in the pit already" en_log textos "ya está en boxes"
compara_sql "SELECT estado FROM pases WHERE id=$(numero "$A1")" 1 "$A1 stays in the pit"
espera 20 "the announcements are heard" oidos "$OIDOS" 2
OIDOS=$(sonidos_oidos)
teclea CONTROL P00005035
espera 20 "the latecomer of turn 01 goes to the pit" sql_es "SELECT estado FROM pases WHERE id=5035" 1
espera 10 "the children's kart is announced" en_log textos "Kart infantil"
espera 20 "the announcement is heard" oidos "$OIDOS" 1
teclea CONTROL P00005042
espera 20 "a pass of a cancelled ticket is refused" en_log textos "Ticket anulado"
compara_sql "SELECT CONCAT(estado, usado) FROM pases WHERE id=5042" 00 "the cancelled ticket's pass stays waiting"
captura CONTROL pases-leidos

paso "the operator picks the race mode"
espera 10 "the label shows the timed mode's green" tono_es CONTROL 8 118 verde
clic CONTROL 79 132
espera 10 "the next mode is told to everybody" en_log observador "$(trama SETMODOCARRERA CONTROL.Vastel '*' 2)"
espera 10 "the label shows the mode by laps in blue" tono_es CONTROL 8 118 azul
clic CONTROL 79 132
espera 10 "the modes wrap round to the timed one" \
  en_log observador "$(trama SETMODOCARRERA CONTROL.Vastel '*' 1)" 2
espera 10 "the label is green again" tono_es CONTROL 8 118 verde

paso "the operator goes through the main screen's pages"
# While no session runs, every recount puts the called turn's page on the main screen; the operator
# goes round the pages back to it.
espera 10 "the main screen shows the called turn's race page" \
  en_log observador "$(trama PANTALLA_ACTIVA CONTROL.Lustrel '*.Vastel' 3)"
for pagina in 4 1 2 3; do
  N=$(cuenta_log observador "$(trama PANTALLA_ACTIVA CONTROL.Lustrel '*.Vastel' $pagina)")
  clic CONTROL 218 132
  espera 10 "the main screen is told page $pagina" en_log pantalla "$(trama PANTALLA_ACTIVA CONTROL.Vastel CONTROL.Lustrel $pagina)"
  espera 10 "the main screen reports page $pagina" \
    en_log observador "$(trama PANTALLA_ACTIVA CONTROL.Lustrel '*.Vastel' $pagina)" $((N + 1))
  [ "$pagina" = 4 ] && espera 10 "the page label follows in the next session page's blue" tono_es CONTROL 164 118 azul
done
espera 10 "the page label is the race page's red" tono_es CONTROL 164 118 rojo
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
EN_PISTA="5031,5032,5033,5034,5035,$(numero "$A1")"
# Each of them as id:state-and-used, in id order.
lista_en_pista() { tr ',' '\n' <<<"$EN_PISTA" | sort -n | sed "s/\$/:$1/" | paste -sd,; }
espera 10 "the passes in the pit go on the track" \
  sql_es "SELECT GROUP_CONCAT(CONCAT(id, ':', estado, usado) ORDER BY id) FROM pases WHERE id IN ($EN_PISTA)" "$(lista_en_pista 20)"
espera 10 "the karts cross the line" en_log observador "$(trama PASE CRONO.Palvor '*.Vastel' 6)"
# Karts 1 to 6 run: their cells' clocks light up on their yellow band; kart 7's cell stays as it was.
espera 10 "kart 1's clock lights up" tono_es CONTROL 9 188 amarillo
espera 10 "kart 6's clock lights up" tono_es CAJA1 265 188 amarillo
tono_es CONTROL 319 188 amarillo && falla "kart 7, which does not run, shows a clock"
ok "kart 7 shows no clock"
espera 10 "the start button turns red" tono_es CONTROL 232 36 rojo
captura CONTROL sesion-control
captura CAJA1 sesion-caja

paso "the database server dies during the session and comes back"
kill -KILL "$(base_pid)"
espera 10 "the server is gone" bash -c "! mariadb-admin --no-defaults --socket='$DB/s' ping"
"$ROOT/scripts/dbserver" start "$DB" "$DB_PORT" >>"$LOGS/dbserver.log" 2>&1 || falla "database restart"
ok "the database server is back on port $DB_PORT"
# What the console writes next (the passes at the stop) must reach the restarted server.

paso "the hub restarts during the session"
PERDIDAS=$(cuenta_log cronometraje "retrying")
PAGINAS=$(cuenta_log pantalla "got PANTALLA_ACTIVA from")
para hub
espera 10 "the timing program misses the hub" en_log cronometraje "retrying" $((PERDIDAS + 1))
hub_iniciar "$HUB_PORT"
for c in CONTROL.Vastel CAJA1.Vastel CRONO.Palvor CONTROL.Lustrel OBSERVA.Vastel; do
  espera 20 "$c joins the hub again" en_log hub "join $c" 2
done
espera 20 "CONTROL asks the session state again" \
  en_log cronometraje "got ESTADO from CONTROL.Vastel to *.Palvor" 2
# The consoles learn the session already running: the main screen keeps its page, the session
# its name.
espera 10 "CAJA1 asks the session state again" en_log cronometraje "got ESTADO from CAJA1.Vastel to *.Palvor" 2
CRUCES=$(cuenta_log observador "$(trama PASE CRONO.Palvor '*.Vastel' 1)")
espera 10 "the crossings go on" en_log observador "$(trama PASE CRONO.Palvor '*.Vastel' 1)" $((CRUCES + 1))
compara_sql "SELECT CONCAT(IFNULL(nombre, 'sin nombre'), ' ', modo_carrera_id) FROM tandas WHERE id=$TANDA" \
  "CARRERA 1" "the session keeps its name and mode"
[ "$(cuenta_log pantalla "got PANTALLA_ACTIVA from")" -eq "$PAGINAS" ] ||
  falla "a console sent the main screen a page during the session"
ok "the main screen stays on its page"
vivo consola-CONTROL || falla "CONTROL's console ended"
vivo consola-CAJA1 || falla "CAJA1's console ended"
ok "both consoles carried on"

paso "the session ends by the end wait"
# Counted while the session runs (no page is sent then): the stop's page may come at once.
PAGINAS=$(cuenta_log pantalla "$(trama PANTALLA_ACTIVA CONTROL.Vastel CONTROL.Lustrel 3)")
espera $((SEGUNDOS + 20)) "the lights go red at the end of the green phase" en_log semaforo "GET /rojo"
espera 10 "everybody hears the lights are red" en_log observador "$(trama SEMAFORO_ROJO CONTROL.Vastel '*' '' 11)"
espera 20 "the end wait asks for the stop" en_log cronometraje "got INICIOPARO from CONTROL.Vastel to *.Palvor" 2
espera 10 "the timing program stops the session" en_log observador "$(trama PARADO CRONO.Palvor '*.Vastel')"
espera 10 "the start button is green again" tono_es CONTROL 232 36 verde
espera 30 "after the red phase the lights go off" en_log semaforo "GET /apagado" 3
espera 10 "the passes on the track are used up" \
  sql_es "SELECT GROUP_CONCAT(CONCAT(id, ':', estado, usado) ORDER BY id) FROM pases WHERE id IN ($EN_PISTA)" "$(lista_en_pista 21)"
# Stopped, the next turn's page goes to the main screen.
espera 10 "the next turn's page goes to the main screen" \
  en_log pantalla "$(trama PANTALLA_ACTIVA CONTROL.Vastel CONTROL.Lustrel 3)" $((PAGINAS + 1))
compara_sql "SELECT GROUP_CONCAT(CONCAT(id, ':', estado, usado) ORDER BY id) FROM pases
             WHERE id IN (5036, 5037, 5038, 5039, 5040, 5042, $(numero "$B1"), $(numero "$B2"))" \
  "5036:00,5037:00,5038:00,5039:00,5040:00,5042:00,$(numero "$B1"):00,$(numero "$B2"):00" \
  "the later turns' passes and the cancelled ticket's still wait"
[ "$(cuenta_log cronometraje "started")" -eq 1 ] || falla "the end of the session started another one"
ok "one session was run"
captura CONTROL fin-sesion

# A kart's cell of the grid's first page (design 640 x 480): cells of 51.5 x 33.75 from (6, 171).
celda() {  # station kart
  clic "$1" $((31 + (($2 - 1) % 10) * 103 / 2)) $((187 + (($2 - 1) / 10) * 135 / 4))
}
# The front left wheel of a kart's wear drawing.
rueda_di() {  # station kart
  tono_en "$1" $((25 + (($2 - 1) % 10) * 103 / 2)) $((183 + (($2 - 1) / 10) * 135 / 4))
}
rueda_di_es() { [ "$(rueda_di "$1" "$2")" = "$3" ]; }
# The kart window of a kart, opened from its cell in the workshop mode.
abre_kart() {  # station kart
  celda "$1" "$2"
  espera 20 "kart $2's window shows" hay_ventana_de "$1" "$KART"
}

paso "a kart's tank is refilled, and the refill undone"
# Kart 3 came in from the session.
ANTES=$(sql "SELECT IFNULL(llenado_deposito, 'NULL') FROM karts WHERE id=3")
clic CONTROL 401 132
DESDE=$(sql "SELECT NOW()")  # "now": after this moment, however long the steps take
celda CONTROL 3
espera 10 "the refill is recorded now" \
  sql_es "SELECT llenado_deposito BETWEEN '$DESDE' AND NOW() FROM karts WHERE id=3" 1
espera 10 "kart 3's fuel bar is full" tono_es CONTROL 113 176 verde
captura CONTROL deposito-lleno
celda CONTROL 3
espera 10 "the undo puts the earlier refill time back" \
  sql_es "SELECT IFNULL(llenado_deposito, 'NULL') FROM karts WHERE id=3" "$ANTES"
clic CONTROL 401 132
hay_ventana_de CONTROL "$KART" && falla "a click in the tank mode opened the kart window"
ok "the grid is back in the workshop mode"
# The keypad shows while a change waits for its code; the window closes once the code is taken.
confirma_kart() {  # station code
  espera 10 "the keypad asks for the code" tono_kart_no_es "$1" 683 436 negro
  codigo_kart "$1" "$2"
  espera 10 "the window closes with the change saved" no_hay_ventana_de "$1" "$KART"
}

paso "a tyre change is confirmed with an employee code"
# Kart 8, which stayed in the pit: its front left tyre is half worn (yellow).
REPARACIONES=$(sql "SELECT COUNT(*) FROM karts_averias WHERE kart_id=8")
DESDE=$(sql "SELECT NOW()")
espera 10 "kart 8's front left tyre shows half worn" rueda_di_es CONTROL 8 amarillo
abre_kart CONTROL 8
clic_kart CONTROL 250 53
espera 10 "the new front left tyre is marked" tono_kart_es CONTROL 250 45 verde
captura CONTROL kart-marca
confirma_kart CONTROL 1357
compara_sql "SELECT COUNT(*) FROM karts_averias WHERE kart_id=8" $((REPARACIONES + 1)) "one repair is written"
compara_sql "SELECT CONCAT(averia_id, ' ', empleado_id, ' ', fechahora BETWEEN '$DESDE' AND NOW())
             FROM karts_averias WHERE kart_id=8 ORDER BY id DESC LIMIT 1" "5 2 1" \
  "a new front left tyre, now, by Lucía (code 1357)"
espera 10 "kart 8's wear drawing shows the new tyre" rueda_di_es CONTROL 8 verde
captura CONTROL rueda-nueva

paso "an administrator swaps a transponder"
ANTERIOR=$(sql "SELECT transponder_id FROM karts WHERE id=3")
ULTIMO_CAMBIO=$(sql "SELECT IFNULL(MAX(id), 0) FROM transponders_cambios")
abre_kart CONTROL 3
clic_kart CONTROL 338 64
confirma_kart CONTROL 4821
compara_sql "SELECT IFNULL(transponder_id, 'NULL') FROM karts WHERE id=3" NULL "kart 3's transponder is taken out"
abre_kart CONTROL 3
clic_kart CONTROL 338 64
# The picker of free transponders lists the one just taken out first: the next one is mounted.
espera 10 "the picker of free transponders shows" tono_kart_es CONTROL 385 109 blanco
clic_kart CONTROL 385 109
DISPLAY=$X_CONTROL xdotool key Down Return
captura CONTROL kart-transponder
confirma_kart CONTROL 4821
NUEVO=$(sql "SELECT IFNULL(transponder_id, 'NULL') FROM karts WHERE id=3")
[ "$NUEVO" != NULL ] && [ "$NUEVO" != "$ANTERIOR" ] || falla "kart 3 has transponder $NUEVO (it had $ANTERIOR)"
ok "kart 3 has transponder $NUEVO in place of $ANTERIOR"
compara_sql "SELECT GROUP_CONCAT(CONCAT(transponder_id, ':', IFNULL(kart_id, 'fuera')) ORDER BY id)
             FROM transponders_cambios WHERE id > $ULTIMO_CAMBIO" "$ANTERIOR:fuera,$NUEVO:3" "both mountings are logged"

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
