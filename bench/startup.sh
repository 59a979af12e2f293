#!/usr/bin/env bash
# Start-up: launch of the shell (headless, against the stand-in service, on a
# storage folder a first run has filled) to the page's start message
# ("onBridgeStarted" in its log), beside a bare browser-engine view
# (BareViewTool) from launch to the end of loading the same page. RUNS of
# each, alternating. The shell waits 500 ms by design on the way: 300 ms
# before its data start-up and 200 ms between the page's start handshake and
# its start message. Goal: the rest (launch, configuration fetch, store,
# bridge, engine and page) within 1.1 times the bare view's time. Both show
# the page at the same size: the shell on a 1080x1920 screen, the bare view
# at 1080x1920.
#   bench/startup.sh [BUILD_DIR]   (RUNS=5)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build/dev}
RUNS=${RUNS:-5}

. bench/lib.sh
shell_setup

# time_to_line PATTERN COMMAND...: ms from launch to the first output line
# holding PATTERN; the command (and its children) is ended then.
time_to_line() {
  python3 - "$@" <<'PY'
import os, signal, subprocess, sys, time
pattern, cmd = sys.argv[1], sys.argv[2:]
t0 = time.monotonic()
p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
found = None
deadline = t0 + 60
for line in p.stdout:
    if pattern.encode() in line:
        found = (time.monotonic() - t0) * 1000
        break
    if time.monotonic() > deadline:
        break
os.killpg(p.pid, signal.SIGKILL)
p.wait()
if found is None:
    sys.exit("no line with %r" % pattern)
print("%.0f" % found)
PY
}

# The first run seeds the content and stores the configuration.
time_to_line onBridgeStarted "$BUILD_DIR/brentola" "${SHELL_ARGS[@]}" >/dev/null
PAGE="file://$WORK/storage/storage/www/index.html?start"
: >"$WORK/shell.ms"
: >"$WORK/bare.ms"
for _ in $(seq "$RUNS"); do
  time_to_line onBridgeStarted "$BUILD_DIR/brentola" "${SHELL_ARGS[@]}" --screen 1080x1920 >>"$WORK/shell.ms"
  time_to_line loaded "$BUILD_DIR/bench/BareViewTool" "$PAGE" --size 1080x1920 >>"$WORK/bare.ms"
done
WAITS_MS=500
SHELL_MS=$(median <"$WORK/shell.ms")
BARE_MS=$(median <"$WORK/bare.ms")
echo "start-up to the page's start, $RUNS runs of each (median ms)"
printf '  %-34s %8s\n  %-34s %8s\n  %-34s %8s\n' "shell, launch to onBridgeStarted" "$SHELL_MS" \
  "of which fixed waits" "$WAITS_MS" "bare view, launch to loaded" "$BARE_MS"
goal "start-up beyond the fixed waits / bare view's" "$(ratio "$((SHELL_MS - WAITS_MS))" "$BARE_MS")" '<=' 1.1 \
  "shell $((SHELL_MS - WAITS_MS)) ms beyond its waits, bare view $BARE_MS ms; whole start-up $(ratio "$SHELL_MS" "$BARE_MS")x"
finish
