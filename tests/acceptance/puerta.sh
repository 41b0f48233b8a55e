#!/usr/bin/env bash
# The pit gate and the grid with two stations, driven from outside against the real database, the
# hub, the speech stand-in and the cash desk: one race mode on every console and screen, five scans in
# a row each announced in order, a pass whose move to the pit is lost (its row held, the server
# killed) never announced as good, a refill at one station that an undo at the other cannot wipe, and
# a burst of 10,000 TICKET frames that leaves the console answering with its hub link up.
# Usage: puerta.sh SOURCE_DIR BIN_DIR RUN_DIR   (RUN_DIR is emptied first and kept for a look after)
set -euo pipefail
# shellcheck source=pista.sh
source "$(dirname "$0")/pista.sh"
RAFAGA=10000

paso "the track comes up"
base_iniciar
"$ROOT/scripts/track" load "$DB" "$RUN/consola-logs" >>"$LOGS/dbserver.log" 2>&1
hub_iniciar
http_peer habla speech HABLA_PORT --log "$LOGS/textos.log"
mkdir -p "$RUN/consola-logs"
"$ROOT/scripts/imagenes-estados" "$RUN/estados" >>"$LOGS/dbserver.log" 2>&1
sql "UPDATE valores SET valor='$HUB_PORT' WHERE campo='puerto_winsock';
     UPDATE valores SET valor='$RUN/estados' WHERE campo='estados';
     DELETE FROM valores WHERE campo IN ('speak_url', 'actualizar_url');
     INSERT INTO valores (campo, valor, caja) VALUES
       ('speak_url', 'http://127.0.0.1:$HABLA_PORT/translate_tts', 0)"
peer pantalla screen --name CONTROL
peer observador observer --name OBSERVA
en_el_hub pantalla observador
sonido_iniciar
pantalla_x x-control X_CONTROL
pantalla_x x-caja X_CAJA

paso "a second station keeps the race mode the first one shows"
estacion_iniciar CONTROL "$X_CONTROL"
espera 60 "CONTROL's main window shows" hay_ventana CONTROL
espera 10 "CONTROL tells its race mode" en_log observador "$(trama SETMODOCARRERA CONTROL.Vastel '*' 1)"
espera 10 "CONTROL's label is the timed mode's green" tono_es CONTROL 8 118 verde
clic CONTROL 79 132
espera 10 "the mode by laps is told to everybody" en_log observador "$(trama SETMODOCARRERA CONTROL.Vastel '*' 2)"
espera 10 "the screens hear it" en_log pantalla "$(trama SETMODOCARRERA CONTROL.Vastel '*' 2)"
espera 10 "CONTROL's label is the laps mode's blue" tono_es CONTROL 8 118 azul
estacion_iniciar CAJA1 "$X_CAJA"
espera 60 "CAJA1's main window shows" hay_ventana CAJA1
espera 10 "CAJA1 joins the hub" en_log hub "join CAJA1.Vastel"
espera 10 "CAJA1's label takes the laps mode's blue" tono_es CAJA1 8 118 azul
# Longer than a joining console waits for an answer.
sleep 3
no_en_log observador "$(trama SETMODOCARRERA CAJA1.Vastel '*' 1)"
[ "$(grep -F "got SETMODOCARRERA" "$LOGS/pantalla.log" | tail -1 | grep -o 'data "[0-9-]*"')" = 'data "2"' ] ||
  falla "the screens' last race mode is not 2: $(grep -F "got SETMODOCARRERA" "$LOGS/pantalla.log" | tail -1)"
ok "the screens still have the mode by laps"
tono_es CONTROL 8 118 azul || falla "CONTROL's label changed"
ok "CONTROL still shows the mode by laps"
clic CAJA1 79 132
espera 10 "CAJA1 tells the timed mode" en_log observador "$(trama SETMODOCARRERA CAJA1.Vastel '*' 1)"
espera 10 "CONTROL's label follows CAJA1's choice" tono_es CONTROL 8 118 verde
captura CONTROL modo-control
captura CAJA1 modo-caja

vende() {  # model passes turn: prints the pass codes
  "$BIN/vastel-peers" caja --hub "127.0.0.1:$HUB_PORT" --name CAJA1 --db "127.0.0.1:$DB_PORT,vastel,pista" \
    --db-password-file "$DB/password" --vender "$1" --pases "$2" --turno "$3" 2>>"$LOGS/caja.log"
}
numero() { echo $((10#${1#P})); }
# The texts the speech stand-in was asked for since line N of its log, one a line.
dichos_desde() { tail -n +$(($1 + 1)) "$LOGS/textos.log" | cut -f3-; }
lineas_textos() { wc -l <"$LOGS/textos.log"; }
# At least M texts (1 when not given) were asked of the stand-in since line N, and every one of them
# has been heard to its end.
callados() {  # line [m]
  local n; n=$(($(lineas_textos) - $1))
  [ "$n" -ge "${2:-1}" ] && oidos "$OIDOS" "$n"
}

paso "five scans 0.7 s apart give five announcements in order"
# Three tickets: a good and a used pass, a pass whose ticket is then cancelled, another good one.
CODIGOS=$(vende 270 2 01) || falla "the sale of two 270 passes"
read -r A B <<<"$(echo $CODIGOS)"
[ -n "$B" ] || falla "the sale gave two codes: $CODIGOS"
C=$(vende 270 1 01) || falla "the sale of the pass to cancel"
D=$(vende 270 1 01) || falla "the sale of a fourth pass"
espera 20 "the consoles announce new customers" en_log textos "Nuevos clientes en caja" 2
sql "UPDATE pases SET usado=1 WHERE id=$(numero "$B");
     UPDATE tickets JOIN lineas ON lineas.ticket_id=tickets.id JOIN pases ON pases.linea_id=lineas.id
       SET tickets.anulado=1 WHERE pases.id=$(numero "$C")"
sleep 3
OIDOS=$(sonidos_oidos) ANTES=$(lineas_textos)
for codigo in "$A" "$B" "$C" P12345 "$D"; do
  teclea CONTROL "$codigo"
  sleep 0.5
done
espera 60 "five announcements are made and heard" callados "$ANTES" 5
sleep 2  # none more comes
ESPERADO=$'Kart 270 cc\nEste pase ya se ha utilizado\nTicket anulado\nPase no válido\nKart 270 cc'
[ "$(dichos_desde "$ANTES")" = "$ESPERADO" ] || falla "the announcements were: $(dichos_desde "$ANTES" | paste -sd'|')"
ok "in order: $(dichos_desde "$ANTES" | paste -sd'|')"
compara_sql "SELECT GROUP_CONCAT(CONCAT(estado, usado) ORDER BY id) FROM pases WHERE id IN
             ($(numero "$A"), $(numero "$B"), $(numero "$C"), $(numero "$D"))" "10,01,00,10" \
  "the two good passes are in the pit, the used and the cancelled ones stay"

paso "a scan whose write is lost is not announced as good"
NUEVOS=$(cuenta_log textos "Nuevos clientes en caja")
E=$(vende 270 1 01) || falla "a pass for the lost write"
espera 20 "the sale is announced" en_log textos "Nuevos clientes en caja" $((NUEVOS + 2))
sleep 3
# Another client holds the pass's row; the console's move waits on it when the server dies.
mkfifo "$RUN/tenedor"
mariadb --no-defaults --socket="$DB/s" --user=root --unbuffered --batch pista <"$RUN/tenedor" >>"$LOGS/tenedor.log" 2>&1 &
PIDS+=($!)
exec 4>"$RUN/tenedor"
echo "START TRANSACTION; UPDATE pases SET usado=usado WHERE id=$(numero "$E"); SELECT 'held';" >&4
espera 10 "the pass's row is held" grep -q held "$LOGS/tenedor.log"
OIDOS=$(sonidos_oidos) ANTES=$(lineas_textos)
teclea CONTROL "$E"
sleep 0.4
kill -KILL "$(base_pid)"
exec 4>&-
espera 10 "the server is gone" bash -c "! mariadb-admin --no-defaults --socket='$DB/s' ping"
espera 30 "the console says the pass was not recorded" callados "$ANTES"
[ "$(dichos_desde "$ANTES")" = "Pase no registrado" ] ||
  falla "after the lost write the console said: $(dichos_desde "$ANTES" | paste -sd'|')"
ok "only \"Pase no registrado\" was said"
espera 5 "the pass label shows it in red" tono_es CONTROL 560 132 rojo
captura CONTROL pase-no-registrado
grep -rqF "Pase no registrado: el pase $(numero "$E") sigue en espera" "$RUN/consola-logs" ||
  falla "no run-log line for the lost write"
ok "the run log tells the pass still waits"
"$ROOT/scripts/dbserver" start "$DB" "$DB_PORT" >>"$LOGS/dbserver.log" 2>&1 || falla "database restart"
ok "the database server is back on port $DB_PORT"
compara_sql "SELECT CONCAT(estado, usado) FROM pases WHERE id=$(numero "$E")" 00 "the pass still waits"
# As the gate's staff would: the pass is scanned again until the console reaches the database.
for intento in 1 2 3 4 5 6; do
  OIDOS=$(sonidos_oidos) ANTES=$(lineas_textos)
  teclea CONTROL "$E"
  espera 30 "scanned again ($intento), the pass is announced" callados "$ANTES"
  [ "$(dichos_desde "$ANTES")" = "Pase no registrado" ] || break
  sleep 2
done
[ "$(dichos_desde "$ANTES")" = "Kart 270 cc" ] || falla "the scan again said: $(dichos_desde "$ANTES" | paste -sd'|')"
compara_sql "SELECT CONCAT(estado, usado) FROM pases WHERE id=$(numero "$E")" 10 "and goes to the pit"

# A kart's cell of the grid's first page (design 640 x 480): cells of 51.5 x 33.75 from (6, 171).
celda() {  # station kart
  clic "$1" $((31 + (($2 - 1) % 10) * 103 / 2)) $((187 + (($2 - 1) / 10) * 135 / 4))
}
avisos() { cat "$LOGS/avisos-$1.txt" 2>/dev/null || true; }
llenado() { sql "SELECT IFNULL(llenado_deposito, 'NULL') FROM karts WHERE id=4"; }
llenado_no_es() { [ "$(llenado)" != "$1" ]; }
llenado_es() { [ "$(llenado)" = "$1" ]; }
avisado() { grep -qF "$2" "$LOGS/avisos-$1.txt" 2>/dev/null; }

paso "a refill at one station survives an undo at the other"
sql "UPDATE karts SET llenado_deposito=NOW() - INTERVAL 2 DAY WHERE id=4"
ANTES=$(llenado)
for s in CONTROL CAJA1; do clic "$s" 401 132; done
sleep 1
celda CONTROL 4
espera 10 "CONTROL's refill is recorded" llenado_no_es "$ANTES"
DE_CONTROL=$(llenado)
sleep 1.2
celda CAJA1 4
espera 10 "CAJA1's refill is recorded" llenado_no_es "$DE_CONTROL"
DE_CAJA=$(llenado)
celda CONTROL 4
espera 10 "CONTROL's undo is refused with a message" avisado CONTROL "se ha vuelto a llenar en otro puesto"
compara_sql "SELECT IFNULL(llenado_deposito, 'NULL') FROM karts WHERE id=4" "$DE_CAJA" "CAJA1's refill stands"
celda CAJA1 4
espera 10 "CAJA1's undo puts CONTROL's refill back" llenado_es "$DE_CONTROL"
[ -z "$(avisos CAJA1)" ] || falla "CAJA1 showed a message: $(avisos CAJA1)"
ok "CAJA1 showed no message"
# The refused undo left CONTROL's cell without an undo: a click now is a refill again.
sleep 1.2
celda CONTROL 4
espera 10 "a click at CONTROL is a new refill" llenado_no_es "$DE_CONTROL"
for s in CONTROL CAJA1; do clic "$s" 401 132; done
: >"$LOGS/avisos-CONTROL.txt"

paso "$RAFAGA TICKET frames leave the console answering with its hub link up"
UNIONES=$(cuenta_log hub "join CONTROL.Vastel")
R_CONTROL=$(cuenta_log observador "$(trama TICKET_BOXES CONTROL.Vastel '*')")
LOG_ANTES=$(du -sb "$RUN/consola-logs" | cut -f1)
# A cash desk of its own speaks the hub's framing straight over TCP; a console-named client asks
# CONTROL for the session state once the hub has passed the whole burst on (its last frame, addressed
# back to the cash desk, has come back).
# As a console it hears the burst too: what it hears goes to a file, read all the while.
exec 6<>"/dev/tcp/127.0.0.1/$HUB_PORT"
cat <&6 >"$LOGS/sonda.in" &
PIDS+=($!)
printf '<name><orig><dest><cmd>1<data>SONDA.Vastel<.>' >&6
exec 5<>"/dev/tcp/127.0.0.1/$HUB_PORT"
printf '<name><orig><dest><cmd>1<data>RAFAGA.Caja<.>' >&5
TRAMA='<name>TICKET<orig>RAFAGA.Caja<dest>*.Vastel<cmd>10<data><.>'
TODAS=$(for ((i = 0; i < RAFAGA; i++)); do printf '%s' "$TRAMA"; done)
printf '%s<name>FIN<orig>RAFAGA.Caja<dest>RAFAGA.Caja<cmd>10<data><.>' "$TODAS" >&5
# Reads a link until a frame of that word, up to a minute.
hasta() {  # fd word
  local trozo
  while IFS= read -r -d '>' -t 60 -u "$1" trozo; do
    case $trozo in "$2<orig") return 0 ;; esac
  done
  return 1
}
hasta 5 FIN || falla "the hub did not pass the burst on"
ok "$RAFAGA TICKET frames passed on by the hub"
printf '<name>ESTADO<orig>SONDA.Vastel<dest>CONTROL.Vastel<cmd>10<data><.>' >&6
respondido() { grep -qE '(PARADO|INICIADO)<orig>CONTROL.Vastel<dest>SONDA.Vastel' "$LOGS/sonda.in"; }
espera 60 "CONTROL answers behind the burst" respondido
exec 6>&-
exec 5>&-
sleep 12  # longer than two keep-alive periods
[ "$(cuenta_log hub "join CONTROL.Vastel")" = "$UNIONES" ] || falla "CONTROL joined the hub again"
no_en_log hub "drop CONTROL.Vastel"
RECUENTOS=$(($(cuenta_log observador "$(trama TICKET_BOXES CONTROL.Vastel '*')") - R_CONTROL))
[ "$RECUENTOS" -ge 1 ] && [ "$RECUENTOS" -lt $((RAFAGA / 10)) ] || falla "$RECUENTOS recounts for $RAFAGA frames"
ok "$RECUENTOS recounts for $RAFAGA frames"
LOG_CRECE=$(($(du -sb "$RUN/consola-logs" | cut -f1) - LOG_ANTES))
ok "the run logs grew by $LOG_CRECE bytes"
vivo consola-CONTROL || falla "CONTROL's console ended"
NUEVOS=$(cuenta_log textos "Nuevos clientes en caja")
F=$(vende 270 1 01) || falla "a pass after the burst"
espera 20 "the sale after the burst is announced" en_log textos "Nuevos clientes en caja" $((NUEVOS + 2))
sleep 3
OIDOS=$(sonidos_oidos) ANTES=$(lineas_textos)
teclea CONTROL "$F"
espera 30 "a scan after the burst is announced" callados "$ANTES"
[ "$(dichos_desde "$ANTES")" = "Kart 270 cc" ] || falla "the scan after the burst said: $(dichos_desde "$ANTES" | paste -sd'|')"
compara_sql "SELECT CONCAT(estado, usado) FROM pases WHERE id=$(numero "$F")" 10 "and moved to the pit"

for s in CONTROL CAJA1; do
  [ ! -s "$LOGS/avisos-$s.txt" ] || falla "$s showed a message: $(cat "$LOGS/avisos-$s.txt")"
done
ok "no unexpected message box"
printf '\nthe pit gate with two stations passed\n'
