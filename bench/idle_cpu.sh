#!/usr/bin/env bash
# Idle: the shell started headless against the stand-in service, once its
# page has started, beside a bare browser-engine view (BareViewTool) on the
# same page; RUNS runs of each (default 5), alternating, medians. Over
# IDLE_SECONDS (default 20) after a 2 s settling pause, each run measures:
#   - CPU time of the process and its engine children (every descendant,
#     every thread), in % of one core, from /proc's scheduler figures;
#   - wake-ups a second of the main process (context switches of all its
#     threads: each is a thread that slept and was woken, or was preempted),
#     and of its event thread alone, which runs the shell's own timers (the
#     rest are the engine's threads);
#   - PSS of the process and its children at the end, in MB.
# Both show the page at the same size: the shell on a 1080x1920 screen, its
# web view filling it, and the bare view at 1080x1920.
# Goals: at most 5 wake-ups a second; CPU at most 2x and PSS at most 1.2x
# the bare view's.
# An idle process uses well under a millisecond of CPU a second, and the
# engine's own periodic work falls into some windows and not others: the
# runs are many and long enough for their medians to hold still.
#   bench/idle_cpu.sh [BUILD_DIR]   (RUNS=5 IDLE_SECONDS=20)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build/dev}
IDLE_SECONDS=${IDLE_SECONDS:-20}
RUNS=${RUNS:-5}

. bench/lib.sh
shell_setup

# idle_figures PATTERN COMMAND...: starts the command, waits for an output
# line holding PATTERN, lets it settle, and prints
# "CPU% WAKEUPS/s PSS-MB EVENT-THREAD-WAKEUPS/s".
idle_figures() {
  python3 - "$IDLE_SECONDS" "$@" <<'PY'
import os, signal, subprocess, sys, threading, time
seconds, pattern, cmd = float(sys.argv[1]), sys.argv[2], sys.argv[3:]
p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
deadline = time.monotonic() + 60
for line in p.stdout:
    if pattern.encode() in line:
        break
    if time.monotonic() > deadline:
        os.killpg(p.pid, signal.SIGKILL)
        sys.exit("no line with %r" % pattern)
else:
    sys.exit("no line with %r" % pattern)
# The rest of the output is drained in the background, so that a full pipe
# never blocks the process.
threading.Thread(target=lambda: [None for _ in p.stdout], daemon=True).start()
time.sleep(2)  # let the page settle after its start

def read(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return ""

def tree(root):
    parents = {}
    for pid in os.listdir("/proc"):
        if pid.isdigit():
            stat = read("/proc/%s/stat" % pid)
            if stat:
                parents[int(pid)] = int(stat.rsplit(")", 1)[1].split()[1])
    found, todo = {root}, [root]
    while todo:
        parent = todo.pop()
        for pid, ppid in parents.items():
            if ppid == parent and pid not in found:
                found.add(pid)
                todo.append(pid)
    return found

def cpu_ns(pid):
    # The run time of every thread, in nanoseconds (finer than clock ticks,
    # which would round an idle process's few milliseconds to 0 or 10).
    total = 0
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return 0
    for task in tasks:
        fields = read("/proc/%d/task/%s/schedstat" % (pid, task)).split()
        if fields:
            total += int(fields[0])
    return total

def switches(pid, tasks=None):
    total = 0
    for task in tasks or os.listdir("/proc/%d/task" % pid):
        for line in read("/proc/%d/task/%s/status" % (pid, task)).splitlines():
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                total += int(line.split()[1])
    return total

def pss_kb(pid):
    for line in read("/proc/%d/smaps_rollup" % pid).splitlines():
        if line.startswith("Pss:"):
            return int(line.split()[1])
    return 0

procs = tree(p.pid)
before = {pid: cpu_ns(pid) for pid in procs}
sw0, ev0 = switches(p.pid), switches(p.pid, [str(p.pid)])
t0 = time.monotonic()
time.sleep(seconds)
sw1, ev1 = switches(p.pid), switches(p.pid, [str(p.pid)])
elapsed = time.monotonic() - t0
procs = tree(p.pid)
used = sum(cpu_ns(pid) - before.get(pid, 0) for pid in procs)
pss = sum(pss_kb(pid) for pid in procs)
os.killpg(p.pid, signal.SIGKILL)
p.wait()
print("%.4f %.1f %.1f %.2f" % (100.0 * used / 1e9 / elapsed, (sw1 - sw0) / elapsed, pss / 1024,
                             (ev1 - ev0) / elapsed))
PY
}

# The first run seeds the content that both then show.
"$BUILD_DIR/brentola" "${SHELL_ARGS[@]}" >"$WORK/seed.log" 2>&1 &
SEED=$!
track "$SEED"
for _ in $(seq 600); do grep -q onBridgeStarted "$WORK/seed.log" && break; sleep 0.1; done
kill "$SEED" 2>/dev/null || true
wait "$SEED" 2>/dev/null || true
PAGE="file://$WORK/storage/storage/www/index.html?start"

: >"$WORK/shell.txt"
: >"$WORK/bare.txt"
for _ in $(seq "$RUNS"); do
  idle_figures onBridgeStarted "$BUILD_DIR/brentola" "${SHELL_ARGS[@]}" --screen 1080x1920 >>"$WORK/shell.txt"
  idle_figures loaded "$BUILD_DIR/bench/BareViewTool" "$PAGE" --size 1080x1920 >>"$WORK/bare.txt"
done
col() { awk -v c="$1" '{ print $c }' "$2" | median; }
S_CPU=$(col 1 "$WORK/shell.txt"); S_WAKE=$(col 2 "$WORK/shell.txt"); S_PSS=$(col 3 "$WORK/shell.txt")
B_CPU=$(col 1 "$WORK/bare.txt"); B_WAKE=$(col 2 "$WORK/bare.txt"); B_PSS=$(col 3 "$WORK/bare.txt")
S_EV=$(col 4 "$WORK/shell.txt"); B_EV=$(col 4 "$WORK/bare.txt")
echo "idle over ${IDLE_SECONDS}s after the page started, $RUNS alternated runs of each (medians)"
printf '  %-34s %12s %12s %10s %22s\n' "" "CPU % core" "wake-ups/s" "PSS MB" "event thread wake-ups/s"
printf '  %-34s %12s %12s %10s %22s\n' shell "$S_CPU" "$S_WAKE" "$S_PSS" "$S_EV" \
  "bare view" "$B_CPU" "$B_WAKE" "$B_PSS" "$B_EV"
# The bare view's CPU can be near zero; a floor of 0.001 % keeps the ratio finite.
B_CPU_FLOOR=$(awk -v b="$B_CPU" 'BEGIN { print (b < 0.001 ? 0.001 : b) }')
goal "idle wake-ups a second of the shell" "$S_WAKE" '<=' 5 "bare view $B_WAKE"
goal "idle CPU / bare view's" "$(ratio "$S_CPU" "$B_CPU_FLOOR")" '<=' 2 "shell $S_CPU %, bare view $B_CPU %"
goal "idle PSS / bare view's" "$(ratio "$S_PSS" "$B_PSS")" '<=' 1.2 "shell $S_PSS MB, bare view $B_PSS MB"
finish
