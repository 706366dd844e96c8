#!/usr/bin/env bash
# Takes the pictures in docs/screenshots/ from real runs of the built game: the bot
# plays where a picture needs play, and the settings panel is opened with the Esc key
# as a player would (under Xvfb, with xdotool). Run it from anywhere after a build:
#   tools/docs/screenshots.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/../.."
build="$(cd "${1:-build}" && pwd)"
game="$build/stampede"
out="docs/screenshots"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

need=()
command -v xvfb-run > /dev/null || need+=(xvfb xauth)
command -v xdotool > /dev/null || need+=(xdotool)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

# shot NAME FRAME [game options...]: one picture of frame FRAME, drawn offscreen.
shot() {
  local name="$1" frame="$2"
  shift 2
  SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null "$game" --data-dir "$work/$name" --nosound \
    --screenshot "$out/$name.png" --at-frame "$frame" "$@" > "$work/$name.log" 2>&1 ||
    { echo "screenshot $name failed:"; cat "$work/$name.log"; exit 1; }
  echo "$out/$name.png"
}

shot start 130
shot gameplay 700 --autoplay win --seed 1
shot level1_red 900 --autoplay win --seed 1
shot win 2560 --autoplay win --seed 1 --level 1
shot lose 590 --autoplay lose --seed 3 --level 1
shot sandbox 240 --scene Sandbox
shot ui_check 30 --scene UiCheck
shot ragdolls 150 --scene Ragdolls
shot doll_green 60 --scene LightShowcase
shot doll_red 300 --scene LightShowcase

# The settings panel, opened with Esc during play in a real window.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  ALSOFT_DRIVERS=null "$0" --data-dir "$1/settings" --nosound --screenshot "$2/settings.png" --at-frame 420 \
    > "$1/settings.log" 2>&1 &
  pid=$!
  window=""
  for _ in $(seq 100); do
    window="$(xdotool search --name "Stoplight Stampede" 2> /dev/null | head -n1 || true)"
    [ -n "$window" ] && break
    sleep 0.1
  done
  sleep 4
  xdotool windowactivate --sync "$window" > /dev/null 2>&1 || true
  xdotool key --window "$window" Escape
  wait $pid
' "$game" "$work" "$out"
echo "$out/settings.png"
