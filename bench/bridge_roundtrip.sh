#!/usr/bin/env bash
# Round trips of the bridge's default/hello over the local server, against
# nginx answering a fixed JSON body on loopback, in the same run. Every
# request opens its own connection (Connection: close), as the page's do.
# The server's replies end with the connection (no Content-Length), which wrk
# reports as one read error per request; those requests still count as done.
# Usage: bench/bridge_roundtrip.sh [build dir] [seconds] [connections]
# (WRK_LOG=file keeps wrk's full output.)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build/dev}
SECONDS_RUN=${2:-5}
CONNECTIONS=${3:-8}
BODY='{"hello": "world", "n": 1}'

command -v wrk >/dev/null || { echo "wrk is missing" >&2; exit 1; }
. bench/lib.sh
TOOL=$(build_tool "$BUILD_DIR" BridgeBenchTool)

cat > "$WORK/post.lua" <<LUA
wrk.method = "POST"
wrk.body = '$BODY'
wrk.headers["Content-Type"] = "application/json"
LUA

# The bridge.
"$TOOL" > "$WORK/base.txt" &
track $!
for _ in $(seq 100); do [ -s "$WORK/base.txt" ] && break; sleep 0.05; done
BASE=$(head -n1 "$WORK/base.txt")
[ -n "$BASE" ] || { echo "the bridge tool printed no address" >&2; exit 1; }
BRIDGE_URL="${BASE}default/hello"

# nginx on a free loopback port, with a private configuration.
PORT=$(free_port)
start_nginx "$PORT" "    location / {
      default_type \"application/json; charset=utf-8\";
      return 200 '$BODY';
    }"
NGINX_URL="http://127.0.0.1:$PORT/hello"
wait_http "$NGINX_URL"

# Both answer the same request before they are measured.
curl -sf -X POST -H 'Content-Type: application/json' -d "$BODY" "$BRIDGE_URL" > /dev/null
curl -sf -X POST -H 'Content-Type: application/json' -d "$BODY" "$NGINX_URL" > /dev/null

rps() {
  wrk -t1 -c"$CONNECTIONS" -d"${SECONDS_RUN}s" -H 'Connection: close' -s "$WORK/post.lua" "$1" \
    | tee "$WORK/wrk.txt" | tee -a "${WRK_LOG:-/dev/null}" | awk '/Requests\/sec:/ { print $2 }'
}

BRIDGE_RPS=$(rps "$BRIDGE_URL")
grep -E 'Non-2xx|Socket errors' "$WORK/wrk.txt" | sed 's/^/bridge: /' >&2 || true
NGINX_RPS=$(rps "$NGINX_URL")
grep -E 'Non-2xx|Socket errors' "$WORK/wrk.txt" | sed 's/^/nginx: /' >&2 || true

echo "bridge default/hello: $BRIDGE_RPS requests/s"
echo "nginx fixed JSON:     $NGINX_RPS requests/s"
awk -v b="$BRIDGE_RPS" -v n="$NGINX_RPS" 'BEGIN { if (n > 0) printf "bridge / nginx:       %.3f\n", b / n }'
