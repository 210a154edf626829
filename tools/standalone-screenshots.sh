#!/usr/bin/env bash
# PNG screenshots of the running Standalone application on a virtual display: the
# resonator page, the driver page, the information window and the preset menu open.
#
#   tools/standalone-screenshots.sh [STANDALONE_BINARY] [OUTPUT_FOLDER]
#
# Defaults: build/Quorvane_artefacts/Release/Standalone/Quorvane and
# build/standalone-screenshots. Needs xvfb-run, xdotool and ImageMagick's import.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
app=$(realpath "${1:-$here/build/Quorvane_artefacts/Release/Standalone/Quorvane}")
out=$(realpath -m "${2:-$here/build/standalone-screenshots}")

if [ -z "${QUORVANE_SHOTS_INSIDE_XVFB:-}" ]; then
    export QUORVANE_SHOTS_INSIDE_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x900x24" "$0" "$app" "$out"
fi

[ -x "$app" ] || { echo "standalone-screenshots: no application at $app" >&2; exit 1; }
mkdir -p "$out"

# A fresh user: its own settings and preset folders, so the shots show a first start.
home=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT
export XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" HOME="$home"

"$app" >/dev/null 2>&1 &
pid=$!

window=""
for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "standalone-screenshots: the window did not appear" >&2; exit 1; }
sleep 2

eval "$(xdotool getwindowgeometry --shell "$window")"
# The editor fills the bottom of the window; anything above it is the window's title bar.
editor_height=770
top=$((HEIGHT - editor_height))
[ "$top" -ge 0 ] || top=0

click() { xdotool mousemove --window "$window" "$1" $(($2 + top)) click 1; sleep 0.7; }
shot() { import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/$1.png"; echo "$out/$1.png"; }

shot resonator-page
click 50 20
shot driver-page
click 930 21
shot information-window
click 600 500
click 300 21
shot preset-menu
xdotool key Escape
