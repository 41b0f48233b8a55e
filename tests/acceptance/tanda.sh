#!/usr/bin/env bash
# One session, whatever the links, the restarts and the second console do: the real console at two
# stations (CONTROL and CAJA1), each on an X server of its own, the hub, the timing and screen
# stand-ins and the private database with the demo. Faults are injected from outside while a race
# runs (the hub restarted, one console's link cut, a console restarted), a stop question is answered
# after the session stopped, a console is killed in its end wait, both stations run a row of
# sessions in the automatic mode, and the database refuses the pit's passes at a start. Each step
# checks the session's name, the main screen's page, the pit's passes and the timing program's own
# log of the sessions it started.
# Usage: tanda.sh SOURCE_DIR BIN_DIR RUN_DIR [SESSIONS]
#   SESSIONS: how many sessions both automatic stations run in a row (5 by default).
set -euo pipefail
# shellcheck source=pista.sh
source "$(dirname "$0")/pista.sh"
TANDAS=${4:-5}

HOY=$(date +%Y%m%d)
# The race of the faults runs long (it is stopped by hand); the killed console's session and the
# automatic row run short.
LARGA=600 CORTA=15 SEGUIDA=4
ESPERA_FIN=6 ROJO=2

paso "the track comes up"
# Today's turn 01 is a race (page 3); turn 02, called once turn 01 is on the track, has page 4. Every
# pass of turn 01 waits in the pit.
pista_servicios "UPDATE valores SET valor='$ESPERA_FIN' WHERE campo='duracion_espera_fin';
  UPDATE valores SET valor='$ROJO' WHERE campo='duracion_rojo';
  UPDATE modos_carrera SET modo='T$LARGA' WHERE id=1;
  UPDATE pases_turnos SET pantalla_id=3 WHERE turno='${HOY}01';
  UPDATE pases_turnos SET pantalla_id=4 WHERE turno='${HOY}02';
  UPDATE pases SET estado=1 WHERE id=5035"
peer cronometraje timing --name CRONO --karts 1,2,3 --pace-ms 700 \
  --db "127.0.0.1:$DB_PORT,vastel,pista" --db-password-file "$DB/password"
peer pantalla screen --name CONTROL
peer observador observer --name OBSERVA
en_el_hub cronometraje pantalla observador
sonido_iniciar
pantalla_x x-control X_CONTROL
pantalla_x x-caja X_CAJA

# ---- what the steps check ---------------------------------------------------------------------

EN_PISTA="5031,5032,5033,5034,5035"
pases_de() {  # ids: id:state-and-used of each, in id order
  sql "SELECT GROUP_CONCAT(CONCAT(id, ':', estado, usado) ORDER BY id) FROM pases WHERE id IN ($1)"
}
lista() {  # ids state-and-used
  tr ',' '\n' <<<"$1" | sort -n | sed "s/\$/:$2/" | paste -sd,
}
empezadas() { cuenta_log cronometraje "started"; }
aviso_en() { grep -qF -- "$2" "$LOGS/avisos-$1.txt" 2>/dev/null; }  # station text
paradas() { cuenta_log cronometraje "stopped"; }
paginas() { cuenta_log pantalla "got PANTALLA_ACTIVA from"; }
pedidos() { cuenta_log cronometraje "got INICIOPARO from $1.Vastel to *.Palvor"; }
parado_n() { cuenta_log observador "$(trama PARADO CRONO.Palvor '*.Vastel')"; }
sin_cuenta_negativa() {
  if grep -qE 'got CUENTA_ATRAS from .* data "-' "$LOGS/observador.log"; then
    falla "a negative countdown was sent: $(grep -E 'got CUENTA_ATRAS from .* data "-' "$LOGS/observador.log" | head -1)"
  fi
  ok "no negative countdown was ever sent"
}
# The race of the faults as it started: its name, the main screen's page, the passes on the track and
# the one in the pit, one session started.
sigue_igual() {  # what happened
  compara_sql "SELECT CONCAT(IFNULL(nombre, 'sin nombre'), ' ', IFNULL(modo_carrera_id, 'sin modo')) FROM tandas WHERE id=$TANDA" \
    "CARRERA 1" "after $1 the session keeps its name and mode"
  [ "$(paginas)" -eq "$PAGINAS" ] || falla "after $1 a console sent the main screen a page: $(grep 'got PANTALLA_ACTIVA from' "$LOGS/pantalla.log" | tail -n +$((PAGINAS + 1)) | head -3)"
  ok "after $1 the main screen keeps its page"
  compara_sql "SELECT GROUP_CONCAT(CONCAT(id, ':', estado, usado) ORDER BY id) FROM pases WHERE id IN ($EN_PISTA, 5036)" \
    "$(lista "$EN_PISTA" 20),5036:10" "after $1 the passes on the track and the one in the pit stay"
  [ "$(empezadas)" -eq 1 ] || falla "after $1 the timing program started $(empezadas) sessions"
  ok "after $1 one session runs"
}
# Both consoles have handled every frame up to now: each answers the timing program's state (a
# frame sent to both through the hub after the fault) with the session shown running.
en_marcha_en() {  # station
  espera 20 "$1 shows the session running" tono_es "$1" 232 36 rojo
}
# Crossings have gone on since now: the consoles keep reading them.
cruces_siguen() {
  local n
  n=$(cuenta_log observador "$(trama PASE CRONO.Palvor '*.Vastel' 1)")
  espera 10 "the karts keep crossing" en_log observador "$(trama PASE CRONO.Palvor '*.Vastel' 1)" $((n + 2))
}

paso "both stations start, each in the automatic mode"
estacion_iniciar CONTROL "$X_CONTROL"
espera 60 "CONTROL asks the timing program for the session state" \
  en_log cronometraje "got ESTADO from CONTROL.Vastel to *.Palvor"
espera 10 "CONTROL's main window shows" hay_ventana CONTROL
estacion_iniciar CAJA1 "$X_CAJA"
espera 60 "CAJA1 asks the timing program for the session state" \
  en_log cronometraje "got ESTADO from CAJA1.Vastel to *.Palvor"
espera 10 "CAJA1's main window shows" hay_ventana CAJA1
for s in CONTROL CAJA1; do
  espera 10 "$s tells the timing program its automatic mode" en_log cronometraje "got PALVOR_ON from $s.Vastel to *.Palvor"
done
# No session runs: the called turn's race page goes to the main screen.
espera 10 "the main screen shows the called turn's race page" \
  en_log observador "$(trama PANTALLA_ACTIVA CONTROL.Lustrel '*.Vastel' 3)"
espera 10 "CONTROL's page label is the race page's red" tono_es CONTROL 164 118 rojo

paso "a race started on the race page is named after it"
# CONTROL announces the start aloud; karts cross during the announcement, and with turn 01 on the
# track the next turn (page 4) is called.
PAGINAS=$(paginas)
clic CONTROL 303 70
espera 10 "the timing program starts a session" en_log cronometraje "started"
TANDA=$(sql "SELECT MAX(id) FROM tandas")
espera 10 "the pit's passes go on the track" sql_es "SELECT GROUP_CONCAT(CONCAT(id, ':', estado, usado) ORDER BY id) FROM pases WHERE id IN ($EN_PISTA)" "$(lista "$EN_PISTA" 20)"
for s in CONTROL CAJA1; do en_marcha_en "$s"; done
cruces_siguen
compara_sql "SELECT CONCAT(IFNULL(nombre, 'sin nombre'), ' ', IFNULL(modo_carrera_id, 'sin modo')) FROM tandas WHERE id=$TANDA" \
  "CARRERA 1" "the session is the race in the timed mode"
[ "$(paginas)" -eq "$PAGINAS" ] || falla "the main screen was sent a page as the race began: $(grep 'got PANTALLA_ACTIVA from' "$LOGS/pantalla.log" | tail -n +$((PAGINAS + 1)) | head -3)"
ok "the main screen stays on the race page"
# A pass of the next turn is scanned into the pit meanwhile.
sql "UPDATE pases SET estado=1 WHERE id=5036"
captura CONTROL carrera-control

paso "the hub restarts during the race"
PERDIDAS=$(cuenta_log cronometraje "retrying")
ESTADOS_CONTROL=$(cuenta_log cronometraje "got ESTADO from CONTROL.Vastel") ESTADOS_CAJA=$(cuenta_log cronometraje "got ESTADO from CAJA1.Vastel")
para hub
espera 10 "the timing program misses the hub" en_log cronometraje "retrying" $((PERDIDAS + 1))
hub_iniciar "$HUB_PORT"
for c in CONTROL.Vastel CAJA1.Vastel CRONO.Palvor CONTROL.Lustrel OBSERVA.Vastel; do
  espera 30 "$c joins the hub again" en_log hub "join $c" 2
done
espera 20 "CONTROL asks the session state again" en_log cronometraje "got ESTADO from CONTROL.Vastel" $((ESTADOS_CONTROL + 1))
espera 20 "CAJA1 asks the session state again" en_log cronometraje "got ESTADO from CAJA1.Vastel" $((ESTADOS_CAJA + 1))
cruces_siguen
for s in CONTROL CAJA1; do en_marcha_en "$s"; done
sigue_igual "the hub's restart"

paso "CONTROL's link to the hub is cut"
# The console's own connection only: its local port, from the socket its process holds.
PUERTO_CONTROL=$(ss -tnpH state established "( dport = :$HUB_PORT )" |
  grep "pid=${PID[consola-CONTROL]}," | awk '{print $3}' | sed 's/.*://' | head -1)
[ -n "$PUERTO_CONTROL" ] || falla "CONTROL's connection to the hub was not found"
UNIONES=$(cuenta_log hub "join CONTROL.Vastel")
ESTADOS_CONTROL=$(cuenta_log cronometraje "got ESTADO from CONTROL.Vastel")
ss -K -tn state established "( sport = :$PUERTO_CONTROL and dport = :$HUB_PORT )" >>"$LOGS/ss.log" 2>&1 ||
  falla "ss could not cut the link (see $LOGS/ss.log)"
ok "the link from port $PUERTO_CONTROL is cut"
espera 30 "CONTROL joins the hub again" en_log hub "join CONTROL.Vastel" $((UNIONES + 1))
espera 20 "CONTROL asks the session state again" en_log cronometraje "got ESTADO from CONTROL.Vastel" $((ESTADOS_CONTROL + 1))
cruces_siguen
en_marcha_en CONTROL
sigue_igual "the cut link"

paso "CAJA1's console is restarted during the race"
ESTADOS_CAJA=$(cuenta_log cronometraje "got ESTADO from CAJA1.Vastel")
para consola-CAJA1
en_estacion CAJA1 consola-CAJA1
espera 60 "the restarted CAJA1 asks the session state" en_log cronometraje "got ESTADO from CAJA1.Vastel" $((ESTADOS_CAJA + 1))
espera 10 "CAJA1's main window shows again" hay_ventana CAJA1
en_marcha_en CAJA1
cruces_siguen
sigue_igual "CAJA1's restart"
captura CAJA1 reiniciada-caja

paso "a stop question answered after the session stopped starts nothing"
# The next sessions are short: each console reads the mode again when the race stops.
sql "UPDATE modos_carrera SET modo='T$CORTA' WHERE id=1"
clic CAJA1 303 70
espera 10 "CAJA1 asks whether to stop" hay_ventana_de CAJA1 '^Vastel$'
PEDIDOS_CAJA=$(pedidos CAJA1) PARADOS=$(parado_n)
# Meanwhile CONTROL stops the race with its start-procedure button, which asks nothing.
clic CONTROL 410 60
espera 10 "the timing program stops the race" en_log observador "$(trama PARADO CRONO.Palvor '*.Vastel')" $((PARADOS + 1))
espera 10 "the race's passes go back to the pit" \
  sql_es "SELECT GROUP_CONCAT(CONCAT(id, ':', estado, usado) ORDER BY id) FROM pases WHERE id IN ($EN_PISTA, 5036)" "$(lista "$EN_PISTA,5036" 10)"
responde_si CAJA1
ok "CAJA1's question is answered yes"
espera 10 "CAJA1's question is gone" no_hay_ventana_de CAJA1 '^Vastel$'
# An INICIOPARO sent now would reach the timing program within milliseconds; CAJA1 has served its
# events once it shows the stopped session's green button.
espera 10 "CAJA1 shows the session stopped" tono_es CAJA1 232 36 verde
sleep 2
[ "$(pedidos CAJA1)" -eq "$PEDIDOS_CAJA" ] || falla "CAJA1 sent INICIOPARO after the session had stopped"
[ "$(empezadas)" -eq 1 ] || falla "the stale answer started a session"
compara_sql "SELECT GROUP_CONCAT(CONCAT(id, ':', estado, usado) ORDER BY id) FROM pases WHERE id IN ($EN_PISTA, 5036)" \
  "$(lista "$EN_PISTA,5036" 10)" "the pit's passes stay in the pit"
ok "the stale answer sent nothing"

paso "a console killed in its end wait stops the session once restarted"
# CAJA1 drives the lights by hand: only CONTROL runs an end wait.
clic CAJA1 16 90
espera 10 "CAJA1 is in the manual mode" en_log cronometraje "got PALVOR_OFF from CAJA1.Vastel to *.Palvor"
espera 10 "CONTROL shows the session stopped" tono_es CONTROL 232 36 verde
ROJOS=$(cuenta_log semaforo "GET /rojo") PEDIDOS_CONTROL=$(pedidos CONTROL) PARADOS=$(parado_n)
clic CONTROL 303 70
espera 10 "the timing program starts the second session" en_log cronometraje "started" 2
espera $((CORTA + 20)) "the green phase ends and CONTROL's end wait begins" en_log semaforo "GET /rojo" $((ROJOS + 1))
kill -KILL "${PID[consola-CONTROL]}"
wait "${PID[consola-CONTROL]}" 2>/dev/null || true
ok "CONTROL is killed in its end wait"
ESTADOS_CONTROL=$(cuenta_log cronometraje "got ESTADO from CONTROL.Vastel")
en_estacion CONTROL consola-CONTROL
espera 60 "the restarted CONTROL asks the session state" en_log cronometraje "got ESTADO from CONTROL.Vastel" $((ESTADOS_CONTROL + 1))
DESDE=$(wc -l <"$LOGS/observador.log")
espera $((ESPERA_FIN + 20)) "the restarted CONTROL asks for the stop" en_log cronometraje "got INICIOPARO from CONTROL.Vastel to *.Palvor" $((PEDIDOS_CONTROL + 2))
espera 10 "the timing program stops the session" en_log observador "$(trama PARADO CRONO.Palvor '*.Vastel')" $((PARADOS + 1))
# The observer hears, in order, the screen's report of every page it is sent and the stop: until the
# stop, no page (the next turn's page follows it).
ANTES=$(tail -n +$((DESDE + 1)) "$LOGS/observador.log" | awk -v fin="$(trama PARADO CRONO.Palvor '*.Vastel')" \
  'index($0, fin) { exit } /got PANTALLA_ACTIVA from CONTROL.Lustrel/ { n++ } END { print n + 0 }')
[ "$ANTES" -eq 0 ] || falla "the main screen was sent $ANTES pages while the restarted console showed the session"
ok "no page was sent while the session ran"
[ "$(empezadas)" -eq 2 ] || falla "the timing program started $(empezadas) sessions"
ok "no session was started by the restart"
sin_cuenta_negativa
clic CAJA1 16 90
espera 10 "CAJA1 is in the automatic mode again" en_log cronometraje "got PALVOR_ON from CAJA1.Vastel to *.Palvor" 2

paso "both stations automatic, $TANDAS sessions in a row"
sql "UPDATE modos_carrera SET modo='T$SEGUIDA' WHERE id=1; UPDATE valores SET valor='1' WHERE campo='duracion_espera_fin'"
# Each console reads the mode again from its label: round the modes, back to the timed one.
for s in CONTROL CAJA1; do
  espera 10 "$s shows the session stopped" tono_es "$s" 232 36 verde
  MODOS=$(cuenta_log observador "$(trama SETMODOCARRERA "$s.Vastel" '*' 1)")
  clic "$s" 79 132
  espera 10 "$s goes to the next mode" en_log observador "$(trama SETMODOCARRERA "$s.Vastel" '*' 2)"
  clic "$s" 79 132
  espera 10 "$s is back on the timed mode" en_log observador "$(trama SETMODOCARRERA "$s.Vastel" '*' 1)" $((MODOS + 1))
done
BASE=$(empezadas) PEDIDOS=$(cuenta_log cronometraje "got INICIOPARO from")
for ((i = 1; i <= TANDAS; i++)); do
  if ((i % 2)); then s=CONTROL; else s=CAJA1; fi
  espera 10 "$s shows the session stopped" tono_es "$s" 232 36 verde
  PARADOS=$(parado_n)
  clic "$s" 303 70
  espera 10 "session $i starts" en_log cronometraje "started" $((BASE + i))
  espera $((SEGUIDA + 20)) "session $i is stopped by an end wait" en_log observador "$(trama PARADO CRONO.Palvor '*.Vastel')" $((PARADOS + 1))
  # A pass scanned into the pit after the stop waits for the next session: the other console's end
  # wait (three seconds after the first) must not start one.
  sql "INSERT INTO pases (id, linea_id, vehiculo_id, estado, usado, turno) VALUES ($((9000 + i)), 16, 1, 1, 0, '${HOY}02')"
  sleep 5
  [ "$(empezadas)" -eq $((BASE + i)) ] || falla "after session $i the timing program started another one"
  compara_sql "SELECT CONCAT(estado, usado) FROM pases WHERE id=$((9000 + i))" 10 "session $i: the pass put in the pit waits"
done
[ "$(cuenta_log cronometraje "got INICIOPARO from")" -eq $((PEDIDOS + 2 * TANDAS)) ] ||
  falla "$((PEDIDOS + 2 * TANDAS)) requests were expected, the timing program got $(cuenta_log cronometraje "got INICIOPARO from")"
ok "$TANDAS sessions: one start and one stop request each, 0 sessions nobody asked for"
sin_cuenta_negativa

paso "a refused pass move at the start is told to the operator"
for s in CONTROL CAJA1; do
  [ ! -s "$LOGS/avisos-$s.txt" ] || falla "$s showed a message before: $(cat "$LOGS/avisos-$s.txt")"
done
sql "DELIMITER //
     CREATE TRIGGER pases_retenidos BEFORE UPDATE ON pases FOR EACH ROW
     IF OLD.estado = 1 AND NEW.estado = 2 THEN
       SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'pases retenidos';
     END IF //
     DELIMITER ;"
ok "the database refuses to put passes on the track"
EN_BOXES=$(sql "SELECT COUNT(*) FROM pases WHERE estado=1 AND usado=0")
[ "$EN_BOXES" -ge 1 ] || falla "no pass waits in the pit"
espera 10 "CONTROL shows the session stopped" tono_es CONTROL 232 36 verde
PARADOS=$(parado_n)
clic CAJA1 303 70
espera 10 "the session starts" en_log cronometraje "started" $((BASE + TANDAS + 1))
for s in CONTROL CAJA1; do
  espera 20 "$s tells the operator" aviso_en "$s" "No se han podido pasar a pista los pases de boxes"
  aviso_en "$s" "pases retenidos" || falla "$s's message does not say why: $(cat "$LOGS/avisos-$s.txt")"
done
compara_sql "SELECT COUNT(*) FROM pases WHERE estado=1 AND usado=0" "$EN_BOXES" "the passes stay in the pit"
sql "DROP TRIGGER pases_retenidos"
espera $((SEGUIDA + 20)) "the session ends" en_log observador "$(trama PARADO CRONO.Palvor '*.Vastel')" $((PARADOS + 1))
for s in CONTROL CAJA1; do vivo "consola-$s" || falla "$s's console ended"; done
ok "both consoles carried on"

printf '\none session, whatever happened: passed (%s sessions in a row)\n' "$TANDAS"
