#!/usr/bin/env bash
# What the open window costs: runs the Standalone on a virtual display with a JACK
# dummy server and prints the CPU time (user + system, from /proc) it spends over a
# measuring window in each situation, with the audio thread's own share apart, and the
# resident memory. Every situation is measured twice: with the renderer the window
# chooses for itself and with the software renderer forced (QUORVANE_SOFTWARE_RENDERER=1).
#
#   tools/editor-cost.sh [STANDALONE_BINARY]
#
# Situations: idle on the resonator page, idle on the driver page, a held note (with
# moving meters) on each page, and the window unmapped. The note is held with the mouse
# on the on-screen keyboard and struck again every second. QUORVANE_COST_SECONDS sets the
# measuring window (default 30); QUORVANE_COST_OPENGL=1 adds a run with OpenGL forced.
# Needs xvfb-run, xdotool and jackd (jackd2). A benchmark, not a test: the figures
# depend on the machine and on whatever else runs on it (the load is printed).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
app=$(realpath "${1:-$here/build/Quorvane_artefacts/Release/Standalone/Quorvane}")
seconds=${QUORVANE_COST_SECONDS:-30}

if [ -z "${QUORVANE_COST_INSIDE_XVFB:-}" ]; then
    export QUORVANE_COST_INSIDE_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x900x24" "$0" "$app"
fi

[ -x "$app" ] || { echo "editor-cost: no application at $app" >&2; exit 1; }
for tool in jackd xdotool; do
    command -v "$tool" >/dev/null || { echo "editor-cost: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

ticks_per_second=$(getconf CLK_TCK)
work=$(mktemp -d)
jack_pid="" app_pid=""
cleanup()
{
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A JACK server of our own name, so that nothing else on the machine meets it.
export JACK_DEFAULT_SERVER="quorvane-cost-$$"
export JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
jack_pid=$!
sleep 2
kill -0 "$jack_pid" 2>/dev/null || { echo "editor-cost: jackd did not start:" >&2; cat "$work/jackd.log" >&2; exit 1; }

# utime + stime (clock ticks) of a process or thread, from its stat file.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "$1" 2>/dev/null || echo 0; }

# Every thread's ticks: "tid ticks" lines.
thread_ticks()
{
    local t
    for t in /proc/"$app_pid"/task/*; do
        echo "${t##*/} $(cpu_ticks "$t/stat")"
    done
}

percent() { awk -v t="$1" -v hz="$ticks_per_second" -v s="$seconds" 'BEGIN { printf "%6.2f", 100.0 * t / hz / s }'; }

# One measuring window: the whole process and the audio thread apart. The audio thread
# is the busiest thread that the audio server started (it carries the process's name;
# the framework names its own threads).
measure()
{
    local label=$1 before after main_name
    main_name=$(cat /proc/"$app_pid"/comm)
    thread_ticks | sort >"$work/before"
    before=$(cpu_ticks /proc/"$app_pid"/stat)
    sleep "$seconds"
    after=$(cpu_ticks /proc/"$app_pid"/stat)
    thread_ticks | sort >"$work/after"
    local audio=0 tid ticks earlier name busiest=""
    while read -r tid ticks; do
        earlier=$(awk -v id="$tid" '$1 == id { print $2 }' "$work/before")
        [ -n "$earlier" ] || earlier=0
        name=$(cat /proc/"$app_pid"/task/"$tid"/comm 2>/dev/null || echo "?")
        if [ "$tid" != "$app_pid" ] && [ "$name" = "$main_name" ] && [ $((ticks - earlier)) -gt "$audio" ]; then
            audio=$((ticks - earlier))
        fi
        if [ $((ticks - earlier)) -gt 0 ]; then
            [ "$tid" = "$app_pid" ] && name="message thread"
            busiest="$busiest$((ticks - earlier)) $name"$'\n'
        fi
    done <"$work/after"
    local total=$((after - before))
    printf "  %-28s total %s %%   audio thread %s %%   all but audio %s %%\n" \
        "$label" "$(percent "$total")" "$(percent "$audio")" "$(percent $((total - audio)))"
    # The threads that worked, busiest first (the audio server's threads carry the
    # process's name).
    local line=""
    printf "%s" "$busiest" | sort -rn | head -n 4 | while read -r ticks name; do
        line="$line$(percent "$ticks" | tr -d ' ') % $name; "
        echo "$line"
    done | tail -n 1 | sed 's/^/      threads: /; s/; $//'
}

run()
{
    local title=$1
    shift
    local home="$work/home-$title"
    mkdir -p "$home"
    env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" "$@" "$app" >"$work/app-$title.log" 2>&1 &
    app_pid=$!

    local window=""
    for _ in $(seq 1 150); do
        window=$(xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "editor-cost: the window did not appear" >&2; cat "$work/app-$title.log" >&2; exit 1; }
    sleep 5

    local renderer="software renderer"
    if grep -qE '_dri\.so|libLLVM|libnvidia-glcore|libGLX_nvidia' /proc/"$app_pid"/maps; then
        renderer="OpenGL"
    fi
    local audio="no audio device"
    grep -q libjack /proc/"$app_pid"/maps && audio="JACK dummy server"
    echo "$title: draws with the $renderer ($audio)"

    local geometry X Y WIDTH HEIGHT SCREEN
    geometry=$(xdotool getwindowgeometry --shell "$window")
    eval "$geometry"
    # The editor (770 high with the keyboard) fills the bottom of the window.
    local top=$((HEIGHT - 770))
    [ "$top" -ge 0 ] || top=0
    click() { xdotool mousemove --window "$window" "$1" $(($2 + top)) click 1; sleep 2; }
    park() { xdotool mousemove --window "$window" 700 $((60 + top)); sleep 1; }

    park
    measure "idle, resonator page"
    click 50 20
    park
    measure "idle, driver page"

    # A key of the on-screen keyboard held down with the mouse, let go and struck again
    # every second, so that the meters keep moving all the time.
    local player
    play()
    {
        while true; do
            xdotool mousemove --window "$window" 319 $((755 + top)) mousedown 1
            sleep 0.9
            xdotool mouseup 1
            sleep 0.1
        done
    }
    stop_playing() { kill "$player"; wait "$player" 2>/dev/null || true; xdotool mouseup 1; sleep 0.5; }
    play &
    player=$!
    sleep 2
    measure "held note, driver page"
    stop_playing
    click 150 20
    play &
    player=$!
    sleep 2
    measure "held note, resonator page"
    stop_playing
    park
    sleep 3

    xdotool windowunmap --sync "$window"
    sleep 2
    measure "window unmapped"
    xdotool windowmap --sync "$window"
    sleep 1

    echo "  resident memory: $(awk '/^VmRSS/ { printf "%.0f MB", $2 / 1024 }' /proc/"$app_pid"/status)"
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}

echo "editor-cost: $app"
echo "measuring window ${seconds} s; $(nproc) cores; load before: $(cut -d ' ' -f 1-3 /proc/loadavg)"
run chosen env -u QUORVANE_SOFTWARE_RENDERER
run software env QUORVANE_SOFTWARE_RENDERER=1
# Optionally OpenGL forced as well, whatever the renderer (QUORVANE_COST_OPENGL=1).
if [ "${QUORVANE_COST_OPENGL:-0}" = "1" ]; then
    run opengl env QUORVANE_SOFTWARE_RENDERER=0
fi
echo "load after: $(cut -d ' ' -f 1-3 /proc/loadavg)"
