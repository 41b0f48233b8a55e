#!/usr/bin/env bash
# The longest stall of the console under a burst of 10,000 frames of each word it handles, on the
# real stack (database with the demo, hub, screen stand-in, an X server): a client sends the burst,
# and once the hub has passed it on another asks the console for the session state; the figure is
# the time until the answer arrives. Baseline: the same question with no burst before it. Also
# whether the console's hub link stayed up. Prints figures; nothing fails on them.
# Usage: rafaga.sh SOURCE_DIR BIN_DIR RUN_DIR [FRAMES]
set -euo pipefail
source "$(cd "$(dirname "$0")/../.." && pwd)/tests/acceptance/pista.sh"
TRAMAS=${4:-10000}
LIMITE_S=120
ahora_us() { echo "${EPOCHREALTIME/[.,]/}"; }

{
  base_iniciar
  "$ROOT/scripts/track" load "$DB" "$RUN/consola-logs"
  hub_iniciar
  http_peer habla speech HABLA_PORT --log "$LOGS/textos.log"
  sql "UPDATE valores SET valor='$HUB_PORT' WHERE campo='puerto_winsock';
       DELETE FROM valores WHERE campo IN ('speak_url', 'actualizar_url');
       INSERT INTO valores (campo, valor, caja) VALUES
         ('speak_url', 'http://127.0.0.1:$HABLA_PORT/translate_tts', 0)"
  peer pantalla screen --name CONTROL
  sonido_iniciar
  pantalla_x x X
  mkdir -p "$RUN/consola-logs"
  estacion_iniciar CONTROL "$X"
  espera 60 "CONTROL's main window shows" hay_ventana CONTROL
  espera 10 "CONTROL is on the hub" en_log hub "join CONTROL.Vastel"
} >"$LOGS/preparacion.txt"
sleep 3

# One burst from a client of its own, named as the program that sends the word, which reads what the
# hub sends it all the while (a client that stops reading slows the hub down, and that would be
# measured too). Once the hub has passed the whole burst on (its last frame, addressed back to the
# sender, has come back), a console-named client asks CONTROL for the session state: the milliseconds
# from then until the answer (">LIMIT" when none came), and from the burst's first byte.
rafaga() {  # client-name word cmd data count
  local nombre=$1 palabra=$2 cmd=$3 datos=$4 n=$5 trama todas t0 t1="" lector sonda inicio
  local entrada=$RUN/entrada-$palabra respuestas=$RUN/respuestas-$palabra
  exec 6<>"/dev/tcp/127.0.0.1/$HUB_PORT"
  cat <&6 >"$respuestas" &
  sonda=$!
  printf '<name><orig><dest><cmd>1<data>SONDA.Vastel<.>' >&6
  exec 5<>"/dev/tcp/127.0.0.1/$HUB_PORT"
  cat <&5 >"$entrada" &
  lector=$!
  printf '<name><orig><dest><cmd>1<data>%s<.>' "$nombre" >&5
  trama="<name>$palabra<orig>$nombre<dest>*.Vastel<cmd>$cmd<data>$datos<.>"
  todas=""
  if [ "$n" -gt 0 ]; then todas=$(for ((i = 0; i < n; i++)); do printf '%s' "$trama"; done); fi
  inicio=$(ahora_us)
  printf '%s<name>FIN<orig>%s<dest>%s<cmd>10<data><.>' "$todas" "$nombre" "$nombre" >&5
  t0=$(ahora_us)
  until grep -q 'FIN<orig>' "$entrada" || [ $(($(ahora_us) - t0)) -ge $((LIMITE_S * 1000000)) ]; do sleep 0.01; done
  t0=$(ahora_us)
  printf '<name>ESTADO<orig>SONDA.Vastel<dest>CONTROL.Vastel<cmd>10<data><.>' >&6
  while [ $(($(ahora_us) - t0)) -lt $((LIMITE_S * 1000000)) ]; do
    if grep -qE '(PARADO|INICIADO)<orig>' "$respuestas"; then
      t1=$(ahora_us)
      break
    fi
    sleep 0.01
  done
  exec 5>&- 6>&-
  kill "$lector" "$sonda" 2>/dev/null || true
  wait "$lector" "$sonda" 2>/dev/null || true
  if [ -n "$t1" ]; then echo "$(((t1 - t0) / 1000)) $(((t1 - inicio) / 1000))"; else echo ">$((LIMITE_S * 1000)) -"; fi
}

printf 'console stall behind %d frames of each word: ms from the hub having passed the burst on to the\n' "$TRAMAS"
printf "console's answer (stall_ms), and from the burst's first byte sent (from_start_ms)\n"
printf '%-16s %10s %14s %8s %s\n' word stall_ms from_start_ms link recounts
read -r base base_total <<<"$(rafaga RAFAGA.Caja TICKET 10 "" 0)"
printf '%-16s %10s %14s %8s\n' "(no burst)" "$base" "$base_total" up
# The session words last: each one starts or stops a session.
PALABRAS=(
  "RAFAGA.Caja TICKET 10 -"
  "RAFAGA.Caja PASE_MODIFICADO 10 -"
  "RAFAGA.Lustrel PANTALLA_ACTIVA 10 1"
  "RAFAGA.Vastel ESTADO 10 -"
  "RAFAGA.Palvor INIC_TANDA 10 5"
  "RAFAGA.Palvor PASE 10 3"
  "RAFAGA.Vastel PANTALLA 10 1"
  "RAFAGA.Vastel VASTEL 10 1"
  "RAFAGA.Vastel INICIOPARO 10 -"
  "RAFAGA.Vastel APAGADO 10 -"
  "RAFAGA.Vastel SEMAFORO_VERDE 10 -"
  "RAFAGA.Vastel MODOCARRERA 10 -"
  "RAFAGA.Vastel SETMODOCARRERA 10 2"
  "RAFAGA.Caja HABLAR 11 Hola"
  "RAFAGA.Palvor PARADO 10 -"
  "RAFAGA.Palvor INICIADO 10 0"
)
for p in "${PALABRAS[@]}"; do
  read -r nombre palabra cmd datos <<<"$p"
  # RAFAGA_PALABRAS="W1 W2" measures only those words.
  [ -n "${RAFAGA_PALABRAS:-}" ] && [[ " $RAFAGA_PALABRAS " != *" $palabra "* ]] && continue
  [ "$datos" = - ] && datos=""
  uniones=$(cuenta_log hub "join CONTROL.Vastel")
  cajas=$(grep -cF "TICKET_BOXES" "$LOGS/pantalla.log" 2>/dev/null || true)
  read -r ms total <<<"$(rafaga "$nombre" "$palabra" "$cmd" "$datos" "$TRAMAS")"
  sleep 11  # two keep-alive periods: a link judged dead would be dropped by now
  enlace=up
  [ "$(cuenta_log hub "join CONTROL.Vastel")" = "$uniones" ] || enlace=rejoined
  kill -0 "${PID[consola-CONTROL]}" 2>/dev/null || enlace=ended
  printf '%-16s %10s %14s %8s %s\n' "$palabra" "$ms" "$total" "$enlace" \
    "$(($(grep -cF "TICKET_BOXES" "$LOGS/pantalla.log" 2>/dev/null || true) - cajas))"
  [ "$enlace" = ended ] && break
done
printf 'run log: %s bytes\n' "$(du -sb "$RUN/consola-logs" | cut -f1)"
