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
shot level1_red 1160 --autoplay win --seed 1
shot win 2735 --autoplay win --seed 1 --level 1
shot lose 560 --autoplay lose --seed 3 --level 1
shot sandbox 240 --scene Sandbox
shot ui_check 30 --scene UiCheck
shot ragdolls 150 --scene Ragdolls
shot doll_green 60 --scene LightShowcase
shot doll_red 300 --scene LightShowcase
# The settings panel's options page, from the screens' walk-through.
shot settings_options 330 --scene ScreensShowcase
# A replay in progress: a bot's win recorded headless, then played back in a window.
"$game" --headless --autoplay win --seed 5 --data-dir "$work/recorded" --record "$work/win.replay" \
  > "$work/recorded.log" 2>&1 || { echo "recording failed:"; cat "$work/recorded.log"; exit 1; }
shot replay 700 --replay "$work/win.replay"
# Every screen with large text, tall and wide.
mkdir -p "$out/large_text"
for size in 720x1280 1280x720; do
  for pair in start:60 gameplay:200 settings:260 options:330 win:470 lose:680; do
    name="large_text/large_${pair%%:*}_$size"
    mkdir -p "$work/$name"
    echo '{"text_size": "large"}' > "$work/$name/preferences.json"
    shot "$name" "${pair##*:}" --scene ScreensShowcase --size "$size"
  done
done

# played NAME FRAME WAIT EVERY "KEYS" [game options...]: one picture of frame FRAME of a
# real window under Xvfb, where WAIT seconds after the window opens the keys are typed
# as a player would (xdotool's names), again every EVERY seconds until the game ends
# when EVERY is not 0.
played() {
  local name="$1" frame="$2" wait="$3" every="$4" keys="$5"
  shift 5
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    game="$1" work="$2" out="$3" name="$4" frame="$5" wait="$6" every="$7" keys="$8"
    shift 8
    ALSOFT_DRIVERS=null "$game" --data-dir "$work/$name" --nosound --screenshot "$out/$name.png" \
      --at-frame "$frame" "$@" > "$work/$name.log" 2>&1 &
    pid=$!
    window=""
    for _ in $(seq 100); do
      window="$(xdotool search --name "Stoplight Stampede" 2> /dev/null | head -n1 || true)"
      [ -n "$window" ] && break
      sleep 0.1
    done
    sleep "$wait"
    xdotool windowactivate --sync "$window" > /dev/null 2>&1 || true
    # shellcheck disable=SC2086 # the keys are words
    xdotool key --delay 300 --window "$window" $keys
    while [ "$every" != 0 ] && kill -0 $pid 2> /dev/null; do
      sleep "$every"
      xdotool key --window "$window" $keys 2> /dev/null || true
    done
    wait $pid
  ' bash "$game" "$work" "$out" "$name" "$frame" "$wait" "$every" "$keys" "$@" ||
    { echo "screenshot $name failed:"; cat "$work/$name.log"; exit 1; }
  echo "$out/$name.png"
}

# The settings panel, opened with Esc during play in a real window.
played settings 420 4 0 Escape
# The keyboard's focus ring: on the shop's buy button (Tab shows it on the start
# control, Up goes to the shop), and on the win screen's next button (Up, pressed
# through the level, shows it once the win screen is up).
played focus_shop 400 4 0 "Tab Up"
played focus_win 2735 38 0.25 Up --autoplay win --seed 1 --level 1
