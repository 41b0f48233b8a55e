# The whole track of the acceptance test on this machine, sourced by its steps: a private database
# server with the demo, the hub, the stand-in programs, an observer of the hub's frames, an X server
# per console station, and the helpers the steps use to drive and watch it from outside.
# A step script is called as SCRIPT SOURCE_DIR BIN_DIR RUN_DIR [...] (BIN_DIR holds Vastel, vastel-hub
# and vastel-peers; RUN_DIR has a short path, is emptied first and kept after, for a look at the logs
# and screenshots). Everything started here is stopped by its pid in `pista_parar`, on any exit.
ROOT=$(cd "$1" && pwd) BIN=$2 RUN=$3
"$ROOT/scripts/dbserver" stop "$RUN/db" >/dev/null 2>&1 || true
rm -rf "$RUN"; mkdir -p "$RUN"

# The track runs from ten o'clock of the day it starts on, on one clock for everything it starts
# (database, hub, stations, stand-ins), so midnight never falls inside a run and the hour is always
# the same: the step script starts again under that clock. The monotonic clock stays the real one:
# timers and sound follow it.
if [ -z "${VASTEL_PISTA_RELOJ:-}" ]; then
  export VASTEL_PISTA_RELOJ=1 FAKETIME_DONT_FAKE_MONOTONIC=1
  exec faketime "$(date +%F) 10:00:00" bash "$0" "$@"
fi

PIDS=()          # every process started here, stopped in reverse order
declare -A PID   # name -> pid of the services that a step stops or restarts
DB=$RUN/db
LOGS=$RUN/logs
mkdir -p "$LOGS" "$RUN/capturas"

# ---- reporting ----------------------------------------------------------------------------------

PASO=""
paso() { PASO=$1; printf '\n== %s\n' "$1"; }
ok() { printf '   ok: %s\n' "$1"; }
falla() {
  printf '\nFAILED in "%s": %s\n' "$PASO" "$*" >&2
  local e
  for e in "${!DISPLAY_DE[@]}"; do
    DISPLAY=${DISPLAY_DE[$e]} xwd -root -silent 2>/dev/null | /usr/bin/convert xwd:- "$RUN/capturas/fallo-$e.png" 2>/dev/null || true
  done
  printf 'logs and screenshots in %s\n' "$RUN" >&2
  exit 1
}

# Polls a command every 0.1 s until it succeeds; fails the step after SECONDS.
# Usage: espera SECONDS "what is awaited" command args...
espera() {
  local limite=$1 que=$2; shift 2
  local fin=$((SECONDS + limite))
  until "$@" >/dev/null 2>&1; do
    if [ "$SECONDS" -ge "$fin" ]; then
      [ "$1" = sql_es ] && falla "waited ${limite}s for $que (it reads \"$(sql "$2" 2>&1)\")"
      falla "waited ${limite}s for $que"
    fi
    sleep 0.1
  done
  ok "$que"
}
# Succeeds when a fixed text occurs in a log of $LOGS (a name without ".log") at least N times.
en_log() {  # name text [N]
  [ "$(grep -cF -- "$2" "$LOGS/$1.log" 2>/dev/null)" -ge "${3:-1}" ]
}
cuenta_log() { grep -cF -- "$2" "$LOGS/$1.log" 2>/dev/null || true; }
# The observer's line for a frame: word, origin, destination and data as it logs them.
trama() {  # word orig dest [data]
  printf 'got %s from %s to %s cmd %s data "%s"' "$1" "$2" "$3" "${5:-10}" "${4:-}"
}
no_en_log() {  # name text: fails the step when the text is there
  if grep -qF -- "$2" "$LOGS/$1.log" 2>/dev/null; then falla "unexpected in $1.log: $2"; fi
  ok "no \"$2\" in $1.log"
}

# ---- database -----------------------------------------------------------------------------------

sql() { mariadb --no-defaults --socket="$DB/s" --user=root --batch --skip-column-names pista -e "$1"; }
# Succeeds when the query's whole answer equals the text.
sql_es() { [ "$(sql "$1" 2>/dev/null)" = "$2" ]; }
compara_sql() {  # query expected description
  local valor
  valor=$(sql "$1") || falla "query failed: $1"
  [ "$valor" = "$2" ] || falla "$3: expected \"$2\", got \"$valor\" ($1)"
  ok "$3"
}

# ---- processes ----------------------------------------------------------------------------------

# Starts a program in the background with its standard output and error in $LOGS/NAME.log.
inicia() {  # name command...
  local nombre=$1; shift
  "$@" </dev/null >>"$LOGS/$nombre.log" 2>&1 &
  PID[$nombre]=$!
  PIDS+=($!)
}
vivo() { kill -0 "${PID[$1]}" 2>/dev/null; }
# Stops one service by its pid and waits until it has gone.
para() {  # name [signal]
  local pid=${PID[$1]:-}
  [ -n "$pid" ] || return 0
  kill "-${2:-TERM}" "$pid" 2>/dev/null || true
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null || true
  unset "PID[$1]"
}
pista_parar() {
  local i
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do
    kill "${PIDS[i]}" 2>/dev/null || true
  done
  for p in "${PIDS[@]}"; do
    for _ in $(seq 60); do kill -0 "$p" 2>/dev/null || break; sleep 0.05; done
    kill -KILL "$p" 2>/dev/null || true
  done
  "$ROOT/scripts/dbserver" stop "$DB" >/dev/null 2>&1 || true
}

# The port a program reported in its log ("listening on 127.0.0.1:N").
puerto_de() {  # name
  local p=""
  for _ in $(seq 100); do
    p=$(grep -o 'listening on 127\.0\.0\.1:[0-9]*' "$LOGS/$1.log" 2>/dev/null | head -1 | cut -d: -f2)
    [ -n "$p" ] && break
    sleep 0.05
  done
  [ -n "$p" ] || falla "$1 did not say its port"
  echo "$p"
}

# ---- the services ---------------------------------------------------------------------------------

# The private server on a port found free; another process may take it first, and a server being
# set up at the same time by another test may spoil this one's set-up, so a few tries, each afresh.
base_iniciar() {
  "$ROOT/scripts/track" password "$DB"
  for _ in 1 2 3; do
    DB_PORT=$((20000 + RANDOM % 20000))
    "$ROOT/scripts/dbserver" start "$DB" "$DB_PORT" >>"$LOGS/dbserver.log" 2>&1 &&
      mariadb --no-defaults --socket="$DB/s" --user=root -e "SELECT 1 FROM mysql.user LIMIT 1" >/dev/null 2>&1 && return 0
    "$ROOT/scripts/dbserver" stop "$DB" >>"$LOGS/dbserver.log" 2>&1 || true
    rm -rf "$DB/data"
  done
  falla "the database server did not start (see $LOGS/dbserver.log)"
}
base_pid() { cat "$DB/pid"; }

hub_iniciar() {  # [port]
  inicia hub "$BIN/vastel-hub" --listen 127.0.0.1 --port "${1:-0}"
  HUB_PORT=$(puerto_de hub)
}

# A stand-in peer of vastel-peers that talks to the hub.
peer() {  # log-name role options...
  local nombre=$1 rol=$2; shift 2
  inicia "$nombre" "$BIN/vastel-peers" "$rol" --hub "127.0.0.1:$HUB_PORT" "$@"
}

en_el_hub() {  # log-names: waits until each stand-in has joined the hub
  local p
  for p in "$@"; do espera 10 "$p joined the hub" en_log "$p" "connected to the hub"; done
}

# An HTTP stand-in on a free port; its port in the variable named by the third argument.
http_peer() {  # log-name role variable options...
  local nombre=$1 rol=$2 var=$3; shift 3
  inicia "$nombre" "$BIN/vastel-peers" "$rol" --port 0 "$@"
  printf -v "$var" '%s' "$(puerto_de "$nombre")"
}

# PulseAudio with a null sink: speech is played to its end, as on a track PC.
sonido_iniciar() {
  local d=$RUN/pulse
  mkdir -p "$d/state"; chmod 700 "$d"
  HOME=$d PULSE_STATE_PATH=$d/state PULSE_RUNTIME_PATH=$d inicia pulse pulseaudio --daemonize=no -n \
    --exit-idle-time=-1 --use-pid-file=no --disallow-exit \
    --load="module-null-sink sink_name=nullsink" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$d/native"
  espera 10 "sound server" test -S "$d/native"
  export PULSE_SERVER=unix:$d/native PULSE_COOKIE=$d/cookie
  # Its events are read in the C locale's words, whatever the stations run under.
  inicia sonidos env LC_ALL=C pactl subscribe
  espera 10 "the sound server's events are followed" pactl list short sinks
}

# Every sound played is one stream of the sound server that is started (changed) and at its end
# removed; loading a sound opens and removes a stream that never starts.
sonidos_oidos() {
  awk "/'change' on sink-input/ { empezado[\$NF] = 1 }
       /'remove' on sink-input/ && empezado[\$NF] { n++ } END { print n + 0 }" "$LOGS/sonidos.log"
}
# At least N sounds have been played to their end since the count was at BEFORE, and none plays.
oidos() {  # before n
  [ "$(sonidos_oidos)" -ge $(($1 + $2)) ] && [ -z "$(pactl list short sink-inputs 2>/dev/null)" ]
}

# One X server; its display in the variable named by the second argument.
pantalla_x() {  # name variable
  local f=$RUN/$1.display
  rm -f "$f"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$f" </dev/null >>"$LOGS/$1.log" 2>&1 &
  PID[$1]=$!
  PIDS+=($!)
  espera 10 "X server $1" test -s "$f"
  printf -v "$2" ':%s' "$(head -n1 "$f")"
}

# ---- console stations ---------------------------------------------------------------------------

declare -A DISPLAY_DE  # station -> its X display
# Starts the console of a station (computer name) on its own X server.
estacion_iniciar() {  # name display
  local prog=$RUN/estacion/$1
  DISPLAY_DE[$1]=$2
  "$ROOT/scripts/track" station "$prog" "$DB_PORT" "$DB"
  mkdir -p "$prog/xdg"; chmod 700 "$prog/xdg"
  en_estacion "$1" "consola-$1"
}
# Starts the console program with the environment of a station, on its X server.
en_estacion() {  # station log-name arguments...
  local nombre=$1 prog=$RUN/estacion/$1 log=$2; shift 2
  DISPLAY=${DISPLAY_DE[$nombre]} QT_QPA_PLATFORM=xcb VASTEL_ORDENADOR=$nombre VASTEL_CARPETA=$prog \
    XDG_CONFIG_HOME=$prog/config XDG_RUNTIME_DIR=$prog/xdg XDG_CACHE_HOME=$prog/cache \
    VASTEL_APAGAR_CMD=$RUN/apagar.sh VASTEL_AVISOS_ARCHIVO=$LOGS/avisos-$nombre.txt \
    DBUS_SESSION_BUS_ADDRESS= inicia "$log" "$BIN/Vastel" "$@"
}

# A shown window of a station by its title (a pattern).
ventana_de() {  # station title
  DISPLAY=${DISPLAY_DE[$1]} xdotool search --onlyvisible --name "$2" 2>/dev/null | head -1
}
PRINCIPAL='^Centro de Control$' KART='^Kart$'
ventana() { ventana_de "$1" "$PRINCIPAL"; }
hay_ventana() { [ -n "$(ventana "$1")" ]; }
hay_ventana_de() { [ -n "$(ventana_de "$1" "$2")" ]; }

# Clicks a point of a window given in the coordinates of its design size.
clic_en() {  # station title design-width design-height x y
  local w X Y WIDTH HEIGHT
  w=$(ventana_de "$1" "$2")
  [ -n "$w" ] || falla "no window \"$2\" on station $1"
  eval "$(DISPLAY=${DISPLAY_DE[$1]} xdotool getwindowgeometry --shell "$w")"
  # Two taps closer than the double-click time are one double tap, which acts once: an operator's
  # separate taps come further apart.
  local ahora; ahora=$(date +%s%N)
  [ $(((ahora - ${ULTIMO_CLIC:-0}) / 1000000)) -ge 600 ] || sleep 0.6
  DISPLAY=${DISPLAY_DE[$1]} xdotool mousemove $((X + $5 * WIDTH / $3)) $((Y + $6 * HEIGHT / $4)) click 1
  ULTIMO_CLIC=$(date +%s%N)
}
# A point of the main window (design 640 x 480).
clic() { clic_en "$1" "$PRINCIPAL" 640 480 "$2" "$3"; }
# A point of the kart window (design 800 x 600).
clic_kart() { clic_en "$1" "$KART" 800 600 "$2" "$3"; }
# An employee code typed on the kart window's keypad (1 2 3 / 4 5 6 / 7 8 9 / 0).
codigo_kart() {  # station digits
  local d i
  for ((i = 0; i < ${#2}; i++)); do
    d=${2:i:1}
    if [ "$d" = 0 ]; then clic_kart "$1" 614 512
    else clic_kart "$1" $((614 + (d - 1) % 3 * 69)) $((398 + (d - 1) / 3 * 38)); fi
  done
}

# Keys as a keyboard-wedge barcode reader sends them, to whatever has the focus.
teclea() {  # station text
  DISPLAY=${DISPLAY_DE[$1]} xdotool type --delay 20 "$2"
  DISPLAY=${DISPLAY_DE[$1]} xdotool key Return
}
# Answers yes to the question the station shows (its dialog takes Enter as yes).
responde_si() {  # station
  local d=${DISPLAY_DE[$1]} w=""
  for _ in $(seq 100); do
    w=$(DISPLAY=$d xdotool search --onlyvisible --name '^Vastel$' 2>/dev/null | head -1)
    [ -n "$w" ] && break
    sleep 0.1
  done
  [ -n "$w" ] || falla "no question shown on station $1"
  DISPLAY=$d xdotool windowfocus --sync "$w" key Return
}
tecla() {  # station key
  DISPLAY=${DISPLAY_DE[$1]} xdotool key "$2"
}
captura() {  # station name
  DISPLAY=${DISPLAY_DE[$1]} xwd -root -silent | /usr/bin/convert xwd:- "$RUN/capturas/$2.png"
  ok "screenshot capturas/$2.png"
}
# The hue of one design point of the main window: rojo, verde, azul, amarillo, blanco, negro or gris
# (buttons are drawn with a gradient, so exact colours are not compared).
tono_en_ventana() {  # station title design-width design-height x y
  local w X Y WIDTH HEIGHT r g b
  w=$(ventana_de "$1" "$2")
  [ -n "$w" ] || return 1
  eval "$(DISPLAY=${DISPLAY_DE[$1]} xdotool getwindowgeometry --shell "$w")"
  read -r r g b < <(DISPLAY=${DISPLAY_DE[$1]} xwd -root -silent |
    /usr/bin/convert xwd:- -crop "1x1+$((X + $5 * WIDTH / $3))+$((Y + $6 * HEIGHT / $4))" -depth 8 txt:- |
    sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p')
  local mayor=$(( r > g ? (r > b ? r : b) : (g > b ? g : b) ))
  local menor=$(( r < g ? (r < b ? r : b) : (g < b ? g : b) ))
  if [ "$menor" -ge 200 ]; then echo blanco
  elif [ "$mayor" -le 90 ]; then echo negro
  elif [ $((mayor - menor)) -lt 60 ]; then echo gris
  elif [ "$b" -eq "$menor" ] && [ $((r - b)) -ge 60 ] && [ $((g - b)) -ge 60 ]; then echo amarillo
  elif [ "$r" -eq "$mayor" ] && [ $((r - g)) -ge 60 ] && [ $((r - b)) -ge 60 ]; then echo rojo
  elif [ "$g" -eq "$mayor" ] && [ $((g - r)) -ge 60 ] && [ $((g - b)) -ge 60 ]; then echo verde
  elif [ "$b" -eq "$mayor" ] && [ $((b - r)) -ge 60 ] && [ $((b - g)) -ge 60 ]; then echo azul
  else echo gris; fi
}
tono_en() { tono_en_ventana "$1" "$PRINCIPAL" 640 480 "$2" "$3"; }
tono_es() { [ "$(tono_en "$1" "$2" "$3")" = "$4" ]; }
tono_kart_es() { [ "$(tono_en_ventana "$1" "$KART" 800 600 "$2" "$3")" = "$4" ]; }
tono_kart_no_es() { local t; t=$(tono_en_ventana "$1" "$KART" 800 600 "$2" "$3") && [ "$t" != "$4" ]; }
no_hay_ventana_de() { ! hay_ventana_de "$1" "$2"; }

# The services every step starts: the database with the demo (its run log in $RUN/consola-logs), the
# hub, the lights, speech and update stand-ins, the installer and power-off stand-ins, the state
# pictures, and the settings that point the console at them; then the step's own SQL statements, if
# any, given as one argument.
pista_servicios() {
  base_iniciar
  mkdir -p "$RUN/consola-logs"
  "$ROOT/scripts/track" load "$DB" "$RUN/consola-logs" >>"$LOGS/dbserver.log" 2>&1
  hub_iniciar
  http_peer semaforo lights LUCES_PORT
  http_peer habla speech HABLA_PORT --log "$LOGS/textos.log"
  printf '#!/bin/sh\necho "installer run with: $*" >> "%s/instalador.log"\n' "$LOGS" > "$RUN/instalador.sh"
  http_peer actualizar update ACTUALIZAR_PORT --version 1.0.0 --installer "$RUN/instalador.sh"
  printf '#!/bin/sh\necho "$*" >> "%s/apagado.log"\n' "$LOGS" > "$RUN/apagar.sh"; chmod +x "$RUN/apagar.sh"
  "$ROOT/scripts/imagenes-estados" "$RUN/estados" >>"$LOGS/dbserver.log" 2>&1
  sql "UPDATE valores SET valor='$HUB_PORT' WHERE campo='puerto_winsock';
       UPDATE valores SET valor='$RUN/estados' WHERE campo='estados';
       UPDATE valores SET valor=REPLACE(valor, ':18080/', ':$LUCES_PORT/') WHERE campo LIKE 'semaforo\\_%';
       DELETE FROM valores WHERE campo IN ('speak_url', 'actualizar_url');
       INSERT INTO valores (campo, valor, caja) VALUES
         ('speak_url', 'http://127.0.0.1:$HABLA_PORT/translate_tts', 0),
         ('actualizar_url', 'http://127.0.0.1:$ACTUALIZAR_PORT/actualizar', 0)${1:+;
       $1}"
}

trap 'pista_parar' EXIT
trap 'exit 1' INT TERM
