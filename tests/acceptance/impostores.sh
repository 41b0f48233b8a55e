#!/usr/bin/env bash
# Who may speak on the hub, tried from outside as a track's network would see it: the real console
# and the real hub with the timing program's stand-in, and raw clients of the hub (bash's own TCP)
# posing as the timing program, sending its words from the cash desk and registering a wildcard name.
# Then the console still starts, stops and relinks with the real timing program after a hub restart.
# Usage: impostores.sh SOURCE_DIR BIN_DIR RUN_DIR   (RUN_DIR is emptied first and kept for a look after)
set -euo pipefail
# shellcheck source=pista.sh
source "$(dirname "$0")/pista.sh"

# A raw client of the hub: registers NAME, sends the frames given, and leaves when the hub closes the
# link or after ESPERA seconds (1 by default).
cliente_hub() {  # name frames...
  local fd
  exec {fd}<>"/dev/tcp/127.0.0.1/$HUB_PORT"
  printf '<name><orig><dest><cmd>1<data>%s<.>' "$1" >&"$fd"
  shift
  local t
  for t in "$@"; do printf '%s' "$t" >&"$fd"; done
  timeout "${ESPERA:-1}" cat <&"$fd" >/dev/null || true
  exec {fd}>&-
}
frame() { printf '<name>%s<orig><dest>%s<cmd>10<data>%s<.>' "$1" "$2" "${3:-}"; }
estado_pases() { sql "SELECT GROUP_CONCAT(CONCAT(id, ':', estado, usado) ORDER BY id) FROM pases WHERE id >= 9901"; }
registro_consola() { cat "$RUN"/consola-logs/*.txt 2>/dev/null | tr -d '\r'; }
en_registro() { registro_consola | grep -qF -- "$1"; }

paso "the track comes up"
pista_servicios "UPDATE modos_carrera SET modo='T120' WHERE id=1"
peer cronometraje timing --name CRONO --karts 1,2 --pace-ms 700 \
  --db "127.0.0.1:$DB_PORT,vastel,pista" --db-password-file "$DB/password"
peer observador observer --name OBSERVA
en_el_hub cronometraje observador
sonido_iniciar
pantalla_x x-control X_CONTROL
estacion_iniciar CONTROL "$X_CONTROL"
espera 60 "CONTROL asks the timing program for the session state" \
  en_log cronometraje "got ESTADO from CONTROL.Vastel to *.Palvor"
espera 10 "CONTROL's main window shows" hay_ventana CONTROL
espera 10 "last night's passes on the track are used up" \
  sql_es "SELECT GROUP_CONCAT(CONCAT(estado, usado)) FROM pases WHERE id BETWEEN 5027 AND 5030" "21,21,21,21"
# Four passes waiting in the pit, two on the track.
sql "INSERT INTO pases (id, estado, usado) VALUES (9901,1,0),(9902,1,0),(9903,1,0),(9904,1,0),(9905,2,0),(9906,2,0)"
PASES=$(estado_pases)

paso "a second CRONO.Palvor is turned away while the real one is connected"
inicia impostor "$BIN/vastel-peers" observer --hub "127.0.0.1:$HUB_PORT" --name CRONO --program Palvor
espera 30 "the hub refuses the name in use" en_log hub 'name "CRONO.Palvor" held by a live link'
para impostor
[ "$(cuenta_log hub "join CRONO.Palvor")" = 1 ] || falla "the hub let a second CRONO.Palvor join"
ok "CRONO.Palvor joined once"
no_en_log impostor "got "
ESPERA=20 cliente_hub CRONO.Palvor "$(frame INICIADO '*.Vastel' 595000)" "$(frame PARADO '*.Vastel')" \
  "$(frame APAGAR CONTROL.Vastel)"
espera 30 "the hub refuses the raw impostor too" en_log hub 'name "CRONO.Palvor" held by a live link' 2
no_en_log observador "$(trama INICIADO CRONO.Palvor '*.Vastel' 595000)"
no_en_log observador "got APAGAR"
vivo consola-CONTROL || falla "CONTROL's console ended"
[ "$(estado_pases)" = "$PASES" ] || falla "the passes changed: $(estado_pases)"
ok "no pass changed"

paso "the timing program's words from the cash desk change no pass"
cliente_hub FALSO.Caja "$(frame INICIADO '*.Vastel' 595000)" "$(frame PARADO '*.Vastel')" \
  "$(frame INIC_TANDA '*.Vastel' 77)" "$(frame PASE '*.Vastel' 1)"
espera 10 "the frames reach the consoles" en_log observador "$(trama PARADO FALSO.Caja '*.Vastel')"
espera 10 "CONTROL logs the start from the cash desk it ignores" en_registro 'Mensaje INICIADO de "FALSO.Caja" ignorado'
espera 10 "and the stop" en_registro 'Mensaje PARADO de "FALSO.Caja" ignorado'
cliente_hub FALSO.Caja "$(frame INICIADO '*.Vastel' 595000)"
sleep 1
[ "$(registro_consola | grep -cF 'Mensaje INICIADO de "FALSO.Caja" ignorado')" = 1 ] ||
  falla "the ignored word is logged more than once"
ok "logged once for that sender and word"
[ "$(estado_pases)" = "$PASES" ] || falla "the passes changed: $(estado_pases)"
ok "no pass changed"
no_en_log cronometraje "got INICIOPARO"

paso "a wildcard name is refused"
cliente_hub '*.Vastel' "$(frame ESTADO CONTROL.Vastel)"
espera 10 "the hub refuses *.Vastel" en_log hub 'refused name "*.Vastel"'
cliente_hub 'PC?.Vastel' "$(frame ESTADO CONTROL.Vastel)"
espera 10 "and PC?.Vastel" en_log hub 'refused name "PC?.Vastel"'
sleep 1
# The console's answer to the impostor's ESTADO would go to the name it claimed.
no_en_log observador "got PARADO from CONTROL.Vastel to *.Vastel"
no_en_log observador "got INICIADO from CONTROL.Vastel to *.Vastel"
no_en_log hub 'join *.Vastel'

paso "after a hub restart the console starts and stops a session with the real timing program"
para hub
hub_iniciar "$HUB_PORT"
for c in CONTROL.Vastel CRONO.Palvor OBSERVA.Vastel; do espera 20 "$c joins the hub again" en_log hub "join $c" 2; done
espera 20 "CONTROL asks the session state again" en_log cronometraje "got ESTADO from CONTROL.Vastel to *.Palvor" 2
# The real timing program's answer is believed: no session runs, the passes left on the track are used up.
espera 10 "the real stop uses up the passes on the track" \
  sql_es "SELECT GROUP_CONCAT(CONCAT(id, ':', estado, usado) ORDER BY id) FROM pases WHERE id >= 9905" "9905:21,9906:21"
espera 10 "the start button is green" tono_es CONTROL 232 36 verde
clic CONTROL 303 70
espera 10 "the timing program starts a session" en_log cronometraje "got INICIOPARO from CONTROL.Vastel to *.Palvor"
espera 10 "the timing program says it started" en_log observador "$(trama INICIADO CRONO.Palvor '*.Vastel' 0)"
espera 10 "the passes in the pit go on the track" \
  sql_es "SELECT GROUP_CONCAT(CONCAT(id, ':', estado, usado) ORDER BY id) FROM pases WHERE id >= 9901" \
  "9901:20,9902:20,9903:20,9904:20,9905:21,9906:21"
espera 10 "the start button turns red" tono_es CONTROL 232 36 rojo
clic CONTROL 303 70
responde_si CONTROL
espera 10 "the timing program stops it" en_log observador "$(trama PARADO CRONO.Palvor '*.Vastel')"
# Stopped long before half its two minutes, the session gives its passes back to the pit.
espera 10 "the passes go back to the pit" \
  sql_es "SELECT GROUP_CONCAT(CONCAT(id, ':', estado, usado) ORDER BY id) FROM pases WHERE id >= 9901" \
  "9901:10,9902:10,9903:10,9904:10,9905:21,9906:21"
[ ! -s "$LOGS/avisos-CONTROL.txt" ] || falla "CONTROL showed a message: $(cat "$LOGS/avisos-CONTROL.txt")"
ok "no message box"

printf '\nwho may speak on the hub passed\n'
