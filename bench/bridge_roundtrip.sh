#!/usr/bin/env bash
# Round trips of the bridge's default/hello on the local server (the shell's
# own server, bridge and default service, without the browser engine) beside
# nginx answering the same JSON body, in the same run. Every request opens
# its own connection, as the page's do, and is timed from connect to its last
# byte by bench/loadclient. The bridge keeps its log on, as the shell runs
# it (a line a call), written to a file. Runs alternate, RUNS of each per
# concurrency. Failed requests (no answer, or not a 2xx) are counted and
# printed for both servers. Goals: no failed request; requests/s at least
# 0.9 of nginx's and p99 at most 1.2 times nginx's, at every concurrency.
#   bench/bridge_roundtrip.sh [BUILD_DIR]   (RUNS=3 SECONDS_RUN=3 CONCURRENCY="1 8 64 1000")
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build/dev}
RUNS=${RUNS:-3}
SECONDS_RUN=${SECONDS_RUN:-3}
CONCURRENCY=${CONCURRENCY:-1 8 64 1000}
BODY='{"hello": "world", "n": 1}'

. bench/lib.sh
TOOL=$(build_tool "$BUILD_DIR" BridgeBenchTool)
cmake --build "$BUILD_DIR" --target loadclient >/dev/null
LOAD="$BUILD_DIR/bench/loadclient"

"$TOOL" >"$WORK/base.txt" 2>"$WORK/bridge.log" &
track $!
for _ in $(seq 100); do [ -s "$WORK/base.txt" ] && break; sleep 0.05; done
BASE=$(head -n1 "$WORK/base.txt")
[ -n "$BASE" ] || { echo "the bridge tool printed no address" >&2; exit 1; }
BRIDGE_PORT=$(sed -E 's|^http://127\.0\.0\.1:([0-9]+)/.*|\1|' <<<"$BASE")
BRIDGE_PATH="$(sed -E 's|^http://127\.0\.0\.1:[0-9]+||' <<<"$BASE")default/hello"

NGINX_PORT=$(free_port)
start_nginx "$NGINX_PORT" "    location / {
      default_type \"application/json; charset=utf-8\";
      return 200 '$BODY';
    }"
wait_http "http://127.0.0.1:$NGINX_PORT/hello"
curl -sf -X POST -H 'Content-Type: application/json' -d "$BODY" "$BASE"default/hello >/dev/null

# field NAME LINE: one value of a loadclient line.
field() { sed -E "s/.*$1=([0-9.]+).*/\\1/" <<<"$2"; }

echo "bridge default/hello beside nginx, one connection per request, ${SECONDS_RUN}s runs, $RUNS of each"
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
echo "  the bridge logged $(wc -l <"$WORK/bridge.log") lines"
finish
