#!/usr/bin/env bash
# Round trips of the bridge's default/hello on the running shell (headless,
# with the browser engine, against the stand-in service) beside nginx
# answering the same JSON body, in the same run. The shell shows a bench page
# from a content folder under $WORK (--content-dir, a development run, which
# also logs the page's console; the page writes nothing there): the page
# starts the bridge as any content page does and hands the base address it
# gets (which holds the bridge id, a secret the shell never logs) to a
# one-shot listener of this script on loopback; the address stays in the
# script's memory. Every request opens its own connection, as the page's do,
# and is timed from connect to its last byte by bench/loadclient. The shell
# keeps its log on as it runs, a line a call: the log goes to its standard
# error, here into $WORK/shell.log (with its standard output), whose line
# count is printed at the end. Runs alternate, RUNS of each per concurrency.
# Failed requests (no answer, or not a 2xx) are counted and printed for both
# servers. Goals: no failed request; requests/s at least 0.9 of nginx's and
# p99 at most 1.2 times nginx's, at every concurrency. The script ends with
# one line and status 1 when the page has not reported its address within
# START_LIMIT_S seconds of the shell's launch, or the shell has ended.
#   bench/bridge_roundtrip.sh [BUILD_DIR]   (RUNS=3 SECONDS_RUN=3 CONCURRENCY="1 8 64 1000" START_LIMIT_S=60)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build/dev}
RUNS=${RUNS:-3}
SECONDS_RUN=${SECONDS_RUN:-3}
CONCURRENCY=${CONCURRENCY:-1 8 64 1000}
# Seconds the page may take from the shell's launch to handing over its address.
START_LIMIT_S=${START_LIMIT_S:-60}
BODY='{"hello": "world", "n": 1}'

. bench/lib.sh
shell_setup
cmake --build "$BUILD_DIR" --target loadclient >/dev/null
LOAD="$BUILD_DIR/bench/loadclient"

# The listener: answers the page's one POST and prints its body when it is
# a bridge base address.
LISTEN_PORT=$(free_port)
exec {BASE_FD}< <(python3 - "$LISTEN_PORT" <<'PY'
import re, sys
from http.server import BaseHTTPRequestHandler, HTTPServer
BASE = re.compile(r"http://127\.0\.0\.1:[0-9]+/[0-9A-F]{32}/")
got = []
class Handler(BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length") or 0)).decode("utf-8", "replace")
        self.send_response(204)
        self.end_headers()
        if BASE.fullmatch(body):
            got.append(body)
    def log_message(self, *args):
        pass
server = HTTPServer(("127.0.0.1", int(sys.argv[1])), Handler)
while not got:
    server.handle_request()
print(got[0], flush=True)
PY
)
track $!

# The bench page: the shipped bridge script, started as the shipped page
# starts it, and the address sent to the listener.
WWW="$WORK/www"
mkdir -p "$WWW"
cp content/www/zorBridge.js content/www/bridge.json "$WWW/"
cat >"$WWW/index.html" <<HTML
<!DOCTYPE html><html><head><meta charset="utf-8"><script src="zorBridge.js"></script></head>
<body><script>
window.addEventListener("load", function () {
    zorBridgeManager.start({ page: "bench" }, function (startupData, baseUrl) {
        fetch("http://127.0.0.1:$LISTEN_PORT/", { method: "POST", mode: "no-cors", body: baseUrl });
    });
});
</script></body></html>
HTML

"$BUILD_DIR/brentola" "${SHELL_ARGS[@]}" --content-dir "$WWW" >"$WORK/shell.log" 2>&1 &
SHELL_PID=$!
track "$SHELL_PID"
# A second at a time, so that a shell that ends early is seen at once.
BASE=""
START_MS=$(ms_now)
while [ -z "$BASE" ]; do
  kill -0 "$SHELL_PID" 2>/dev/null ||
    { echo "the shell ended before its page reported the bridge's address: $(tail -n1 "$WORK/shell.log")" >&2; exit 1; }
  [ $(($(ms_now) - START_MS)) -lt $((START_LIMIT_S * 1000)) ] ||
    { echo "the shell's page did not report the bridge's address within ${START_LIMIT_S}s" >&2; exit 1; }
  status=0
  read -r -t 1 -u "$BASE_FD" BASE || status=$?
  [ "$status" -le 128 ] || continue # a second went by
  [ -n "$BASE" ] || { echo "the listener for the page's address ended without one" >&2; exit 1; }
done
exec {BASE_FD}<&-
BRIDGE_PORT=$(sed -E 's|^http://127\.0\.0\.1:([0-9]+)/.*|\1|' <<<"$BASE")
BRIDGE_PATH="$(sed -E 's|^http://127\.0\.0\.1:[0-9]+||' <<<"$BASE")default/hello"

NGINX_PORT=$(free_port)
start_nginx "$NGINX_PORT" "    location / {
      default_type \"application/json; charset=utf-8\";
      return 200 '$BODY';
    }"
wait_http "http://127.0.0.1:$NGINX_PORT/hello"
curl -sf -X POST -H 'Content-Type: application/json' -d "$BODY" "$BASE"default/hello >/dev/null ||
  { echo "the shell's bridge does not answer default/hello" >&2; exit 1; }

# field NAME LINE: one value of a loadclient line.
field() { sed -E "s/.*$1=([0-9.]+).*/\\1/" <<<"$2"; }

echo "the running shell's default/hello beside nginx, one connection per request, ${SECONDS_RUN}s runs, $RUNS of each"
printf '  %-6s %-7s %9s %9s %9s %9s %7s\n' c server 'req/s' 'p50 us' 'p99 us' 'max us' errors
for c in $CONCURRENCY; do
  : >"$WORK/bridge.$c"
  : >"$WORK/nginx.$c"
  for _ in $(seq "$RUNS"); do
    "$LOAD" "$BRIDGE_PORT" "$BRIDGE_PATH" "$BODY" "$c" "$SECONDS_RUN" >>"$WORK/bridge.$c"
    "$LOAD" "$NGINX_PORT" /hello "$BODY" "$c" "$SECONDS_RUN" >>"$WORK/nginx.$c"
  done
  for server in bridge nginx; do
    rps=$(while read -r l; do field rps "$l"; done <"$WORK/$server.$c" | median)
    p50=$(while read -r l; do field p50_us "$l"; done <"$WORK/$server.$c" | median)
    p99=$(while read -r l; do field p99_us "$l"; done <"$WORK/$server.$c" | median)
    max=$(while read -r l; do field max_us "$l"; done <"$WORK/$server.$c" | sort -g | tail -1)
    errors=$(while read -r l; do field errors "$l"; done <"$WORK/$server.$c" | awk '{ s += $1 } END { print s }')
    printf '  %-6s %-7s %9s %9s %9s %9s %7s\n' "$c" "$server" "$rps" "$p50" "$p99" "$max" "$errors"
    eval "${server}_rps=$rps ${server}_p99=$p99 ${server}_errors=$errors"
  done
  goal "bridge failed requests, c=$c" "$bridge_errors" '<=' 0 "nginx $nginx_errors"
  goal "bridge req/s / nginx, c=$c" "$(ratio "$bridge_rps" "$nginx_rps")" '>=' 0.9 \
    "bridge $bridge_rps, nginx $nginx_rps"
  goal "bridge p99 / nginx p99, c=$c" "$(ratio "$bridge_p99" "$nginx_p99")" '<=' 1.2 \
    "bridge $bridge_p99 us, nginx $nginx_p99 us"
done
kill -0 "$SHELL_PID" 2>/dev/null || { echo "the shell ended during the runs: $(tail -n1 "$WORK/shell.log")" >&2; exit 1; }
echo "  the shell logged $(wc -l <"$WORK/shell.log") lines"
finish
