#!/usr/bin/env bash
# The developer's loop: in one headless development run on a working
# folder, the time from writing a stylesheet until the page is drawn in its
# new colour (swapped in place), beside the time from writing a script
# until the page has loaded again and run it (a full reload, the loop's
# other way and what a style change costs without the swap). RUNS of each,
# alternating. Goal: the swap shows within 100 ms of the write (median).
#   bench/devloop.sh [BUILD_DIR]   (RUNS=9)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build/dev}
RUNS=${RUNS:-9}

. bench/lib.sh
engine_env
cmake --build "$BUILD_DIR" --target brentola brentola_package >/dev/null

WWW="$WORK/www"
mkdir -p "$WWW/css" "$WWW/js"
cat >"$WWW/index.html" <<'HTML'
<!DOCTYPE html><html><head><link rel="stylesheet" href="css/app.css"></head>
<body><script src="js/app.js"></script></body></html>
HTML
echo 'body { color: rgb(0, 0, 0); }' >"$WWW/css/app.css"
# Each frame the page is drawn in a new colour, it says so.
cat >"$WWW/js/app.js" <<'JS'
requestAnimationFrame(function () { console.log('loaded 0'); });
var seen = getComputedStyle(document.body).color;
(function look() {
    var colour = getComputedStyle(document.body).color;
    if (colour !== seen) console.log('colour', seen = colour);
    requestAnimationFrame(look);
})();
JS

python3 - "$BUILD_DIR/brentola" "$WWW" "$WORK" "$RUNS" >"$WORK/times" <<'PY'
import os, select, signal, subprocess, sys, time
program, www, work, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
p = subprocess.Popen([program, "--app-dir", os.path.join(os.path.dirname(program), "package"),
                      "--storage-dir", work + "/storage", "--cache-dir", work + "/cache",
                      "--headless", "--offline", "--content-dir", www],
                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
pending = b""
def wait_for(text, seconds=30):
    global pending
    deadline = time.monotonic() + seconds
    while True:
        while b"\n" in pending:
            line, pending = pending.split(b"\n", 1)
            if text.encode() in line:
                return
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([p.stdout], [], [], left)[0]:
            os.killpg(p.pid, signal.SIGKILL)
            sys.exit("no line with %r" % text)
        chunk = os.read(p.stdout.fileno(), 65536)
        if not chunk:
            sys.exit("the shell ended waiting for %r" % text)
        pending += chunk
def timed_write(path, text, line):
    start = time.monotonic()
    with open(path, "w") as f:
        f.write(text)
    wait_for(line)
    return (time.monotonic() - start) * 1000
try:
    wait_for("loaded 0", 60)
    with open(os.path.join(www, "js/app.js")) as f:
        script = f.read()
    for i in range(1, runs + 1):
        # Apart by more than the watcher's quiet time.
        time.sleep(0.3)
        swap = timed_write(os.path.join(www, "css/app.css"), "body { color: rgb(%d, 0, 0); }\n" % i, "colour rgb(%d, 0, 0)" % i)
        time.sleep(0.3)
        reload = timed_write(os.path.join(www, "js/app.js"), script.replace("loaded 0", "loaded %d" % i), "loaded %d" % i)
        print("%.0f %.0f" % (swap, reload))
finally:
    os.killpg(p.pid, signal.SIGKILL)
    p.wait()
PY
SWAP_MS=$(awk '{ print $1 }' "$WORK/times" | median)
RELOAD_MS=$(awk '{ print $2 }' "$WORK/times" | median)
echo "developer's loop, $RUNS writes of each (median ms from the write)"
printf '  %-34s %8s\n  %-34s %8s\n' "stylesheet swapped, drawn" "$SWAP_MS" "script changed, page reloaded" "$RELOAD_MS"
goal "stylesheet write to drawn (ms)" "$SWAP_MS" '<=' 100 "full reload ${RELOAD_MS} ms, $(ratio "$SWAP_MS" "$RELOAD_MS")x of it"
finish
