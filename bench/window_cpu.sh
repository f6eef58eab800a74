#!/usr/bin/env bash
# The program's main window on the demo show: the CPU of the whole process and the frames it draws in
# each state, as an operator meets them:
#   waiting - just started on the first song: the playhead waits in the vamp at the song's start and
#             "Exit Vamp" glows;
#   idle    - after "Next": the second song, without a vamp at its start; nothing changes on screen;
#   playing - after "Play": the second song plays, the playhead and the banner move.
# The buttons are clicked where the window (at the screen's top left, its least size) shows them, after
# the welcome window's "OK". With --mixer the edit panel's Mixer tab is clicked after the "OK", so every
# state is measured with the mixer's rows shown (without it the panel shows the Marker List).
# Each state is measured for SECONDS after a short settling time; the whole is repeated RUNS times and
# the medians are printed. The states are measured under the Qt Quick renderer that the program chose
# (its console says which) and, with --both, again under the other one (OpenGL or the software scene
# graph, asked for through QSG_RHI_BACKEND or QT_QUICK_BACKEND). Frames are counted from the render
# loop's log (either renderer's); the frame time is the median of the times that log gives. While
# playing, the playhead's positions come from the timeline's log (category brix.timeline.playhead):
# the positions a second, and the largest step of the playhead in pixels between two frames (at the
# default zoom, which the bench never changes); the beats from the banner's log (brix.banner.beat):
# the beats a second, and how many times the banner's beat did not follow on from the one before.
#
#   xvfb-run -a -s "-screen 0 1600x1000x24" bench/window_cpu.sh [--both] [--mixer] [BUILD_DIR] [SECONDS] [RUNS]
#   (defaults build, 10 and 3; xdotool, installed by scripts/install-deps.sh, makes the clicks;
#   software OpenGL as on a machine without a graphics driver)
set -euo pipefail
cd "$(dirname "$0")/.."

both=0
mixer=0
while [ $# -gt 0 ]; do
    case "$1" in
        --both) both=1; shift ;;
        --mixer) mixer=1; shift ;;
        *) break ;;
    esac
done
build="${1:-build}"
seconds="${2:-10}"
runs="${3:-3}"
program="$build/apps/tarnwick2/tarnwick2"
settle=3

[ -x "$program" ] || { echo "window_cpu: no program at $program (build the target tarnwick2)" >&2; exit 2; }
[ -n "${DISPLAY:-}" ] || { echo "window_cpu: no display; run it under xvfb-run" >&2; exit 2; }
command -v xdotool >/dev/null || { echo "window_cpu: needs xdotool (apt-get install xdotool)" >&2; exit 2; }

# Screen points of the welcome window's "OK", of the edit panel's "Mixer" tab and of the transport's
# "Next" and "Play".
welcome_ok="161 318"
mixer_tab="602 425"
next_button="90 84"
play_button="196 84"

ticks_per_second=$(getconf CLK_TCK)
work=$(mktemp -d)
pid=""
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# A frame of the OpenGL render loop ("frame rendered in 5ms") or of the software one ("Frame rendered
# with 'software' renderloop in 5ms").
frame_pattern="[Ff]rame rendered (with 'software' renderloop )?in [0-9]+ms"
frame_lines() { grep -cE "$frame_pattern" "$work/log" || true; }
log_lines() { wc -l < "$work/log"; }

# Measures one state: prints "<cpu % of one core> <frames per second> <median frame ms>
# <playhead positions per second> <largest playhead step in pixels between two frames>
# <banner beats per second> <beats that did not follow on>".
measure() {
    sleep "$settle"
    local cpu0 frames0 cpu1 frames1 lines0 lines1
    cpu0=$(cpu_ticks "$pid")
    frames0=$(frame_lines)
    lines0=$(log_lines)
    sleep "$seconds"
    cpu1=$(cpu_ticks "$pid")
    frames1=$(frame_lines)
    lines1=$(log_lines)
    local moves
    moves=$(sed -n "$((lines0 + 1)),${lines1}p" "$work/log" | awk -v s="$seconds" -v frame="$frame_pattern" '
        /playhead [0-9]+ x / { for (i = 1; i < NF; i++) if ($i == "x") x = $(i + 1); positions++; seen = 1 }
        $0 ~ frame {
            if (seen && framed) { d = x - framedX; if (d < 0) d = -d; if (d > step) step = d }
            if (seen) { framed = 1; framedX = x }
        }
        /bar [0-9]+ beat [0-9]+/ {
            for (i = 1; i < NF; i++) { if ($i == "bar") bar = $(i + 1) + 0; if ($i == "beat") beat = $(i + 1) + 0 }
            if (beats && !(bar == lastBar && beat == lastBeat + 1) && !(bar == lastBar + 1 && beat == 1)) gaps++
            beats++; lastBar = bar; lastBeat = beat
        }
        END { printf "%.1f %.1f %.1f %d", positions / s, step, beats / s, gaps }')
    local median
    median=$(grep -E "$frame_pattern" "$work/log" | tail -n +"$((frames0 + 1))" | head -n "$((frames1 - frames0))" |
        sed -n 's/.* in \([0-9]*\)ms.*/\1/p' | sort -n |
        awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else print v[int((NR + 1) / 2)] }')
    awk -v c="$((cpu1 - cpu0))" -v f="$((frames1 - frames0))" -v s="$seconds" -v t="$ticks_per_second" -v m="$median" \
        -v p="$moves" 'BEGIN { printf "%.1f %.1f %s %s\n", 100 * c / t / s, f / s, m, p }'
}

# Clicks at a point and moves the pointer off the window, so no hover stays.
click() {
    xdotool mousemove $1 click 1 mousemove 1590 990
}

# Starts the program with the environment given (NAME=VALUE words) and waits for its first frame.
start() {
    rm -rf "$work/data"
    mkdir -p "$work/data"
    : > "$work/log"
    env "$@" XDG_DATA_HOME="$work/data" TARNWICK2_SHOW_FOLDER="" LIBGL_ALWAYS_SOFTWARE=1 \
        QT_LOGGING_RULES="qt.scenegraph.time.renderloop.debug=true;brix.timeline.playhead.debug=true;brix.banner.beat.debug=true" \
        "$program" -c > "$work/log" 2>&1 &
    pid=$!
    for _ in $(seq 1 600); do
        grep -q "First frame of the first window" "$work/log" && break
        sleep 0.1
    done
    grep -q "First frame of the first window" "$work/log" || { echo "window_cpu: the window never drew" >&2; exit 1; }
}

# The renderer line of the program's console, without its time stamp.
renderer_line() { sed -n 's/^[0-9]*: \(Qt Quick renderer: .*\)/\1/p' "$work/log" | head -n 1; }

# Measures every state RUNS times under the environment given; prints the table of medians.
measure_all() {
    local results="$work/results"
    : > "$results"
    local renderer=""
    for run in $(seq 1 "$runs"); do
        start "$@"
        renderer=$(renderer_line)
        sleep "$settle"
        click "$welcome_ok"
        if [ "$mixer" = 1 ]; then click "$mixer_tab"; fi
        echo "waiting $(measure)" >> "$results"
        click "$next_button"
        echo "idle $(measure)" >> "$results"
        click "$play_button"
        echo "playing $(measure)" >> "$results"
        kill "$pid"
        wait "$pid" 2>/dev/null || true
        pid=""
    done
    echo "$renderer"
    for state in waiting idle playing; do
        grep "^$state " "$results" | awk -v state="$state" '
            { cpu[NR] = $2; fps[NR] = $3; ms[NR] = $4; pps[NR] = $5; step[NR] = $6; bps[NR] = $7; gaps[NR] = $8 }
            function median(a, n,   i, j, t) {
                for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
                return a[int((n + 1) / 2)]
            }
            END { printf "  %-8s CPU %5.1f %% of one core   %5.1f frames/s   frame time %s ms",
                         state, median(cpu, NR), median(fps, NR), median(ms, NR)
                  if (state == "playing")
                      printf "   %5.1f playhead positions/s   largest step %s px   %4.1f beats/s   %d beats out of turn",
                             median(pps, NR), median(step, NR), median(bps, NR), median(gaps, NR)
                  printf "\n" }'
    done
}

echo "tarnwick2 on the demo show, $runs runs of ${seconds} s per state (medians; CPU of the whole process)$([ "$mixer" = 1 ] && echo ", Mixer tab shown")"
measure_all
if [ "$both" = 1 ]; then
    # The other renderer than the one chosen: the user's own setting, which the program keeps.
    if grep -q "the software scene graph" <<< "$(renderer_line)"; then
        measure_all QSG_RHI_BACKEND=opengl
    else
        measure_all QT_QUICK_BACKEND=software
    fi
fi
