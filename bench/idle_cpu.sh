#!/usr/bin/env bash
# Idle CPU: the shell started headless against the stand-in service, once
# its page has started, over IDLE_SECONDS (default 30): the CPU time of the
# shell and of its engine processes (every descendant), from /proc, as a
# percentage of one core. The bare browser-engine view (BareViewTool) on
# the same page is measured the same way beside it. Goal: the shell at most
# 1 % of a core.
#   bench/idle_cpu.sh [BUILD_DIR]   (IDLE_SECONDS=30)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build/dev}
IDLE_SECONDS=${IDLE_SECONDS:-30}

. bench/lib.sh
shell_setup

# idle_percent PATTERN COMMAND...: starts the command, waits for an output
# line holding PATTERN, then gives the CPU use of it and its descendants over
# the idle time, in % of a core.
idle_percent() {
  python3 - "$IDLE_SECONDS" "$@" <<'PY'
import os, signal, subprocess, sys, time
seconds, pattern, cmd = float(sys.argv[1]), sys.argv[2], sys.argv[3:]
p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
deadline = time.monotonic() + 60
for line in p.stdout:
    if pattern.encode() in line or time.monotonic() > deadline:
        break
else:
    sys.exit("no line with %r" % pattern)
# Output keeps flowing into a pipe nobody reads only while it is small; the
# shell is quiet once started, so the rest is drained in the background.
import threading
threading.Thread(target=lambda: [None for _ in p.stdout], daemon=True).start()
time.sleep(2)  # let the page settle after its start

def tree_ticks(root):
    stats = {}
    for pid in os.listdir("/proc"):
        if pid.isdigit():
            try:
                with open("/proc/%s/stat" % pid) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                stats[int(pid)] = (int(fields[1]), int(fields[11]) + int(fields[12]))
            except OSError:
                pass
    tree, todo = {root}, [root]
    while todo:
        parent = todo.pop()
        for pid, (ppid, _) in stats.items():
            if ppid == parent and pid not in tree:
                tree.add(pid)
                todo.append(pid)
    return {pid: stats[pid][1] for pid in tree if pid in stats}

before = tree_ticks(p.pid)
t0 = time.monotonic()
time.sleep(seconds)
after = tree_ticks(p.pid)
elapsed = time.monotonic() - t0
used = sum(after[pid] - before.get(pid, 0) for pid in after)
os.killpg(p.pid, signal.SIGKILL)
p.wait()
print("%.2f" % (100.0 * used / os.sysconf("SC_CLK_TCK") / elapsed))
PY
}

SHELL_PCT=$(idle_percent onBridgeStarted "$BUILD_DIR/brentola" "${SHELL_ARGS[@]}")
BARE_PCT=$(idle_percent loaded "$BUILD_DIR/bench/BareViewTool" "file://$WORK/storage/storage/www/index.html?start")
echo "idle CPU over ${IDLE_SECONDS}s after the page started (% of one core, process and engine children)"
printf '  %-30s %8s\n  %-30s %8s\n' shell "$SHELL_PCT" "bare view (for reference)" "$BARE_PCT"
goal "idle CPU of the shell, % of a core" "$SHELL_PCT" '<=' 1.0
finish
