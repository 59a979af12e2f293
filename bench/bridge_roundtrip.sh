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
TOOL="$BUILD_DIR/bench/BridgeBenchTool"
BODY='{"hello": "world", "n": 1}'

[ -x "$TOOL" ] || { echo "build $TOOL first (./dev build)" >&2; exit 1; }
command -v wrk >/dev/null || { echo "wrk is missing" >&2; exit 1; }
command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || { echo "nginx is missing" >&2; exit 1; }
NGINX=$(command -v nginx || echo /usr/sbin/nginx)

TMP=$(mktemp -d)
TOOL_PID=
NGINX_PID=
cleanup() {
  [ -n "$TOOL_PID" ] && kill "$TOOL_PID" 2>/dev/null || true
  [ -n "$NGINX_PID" ] && kill "$NGINX_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$TMP"
}
trap cleanup EXIT

cat > "$TMP/post.lua" <<LUA
wrk.method = "POST"
wrk.body = '$BODY'
wrk.headers["Content-Type"] = "application/json"
LUA

# The bridge.
"$TOOL" > "$TMP/base.txt" &
TOOL_PID=$!
for _ in $(seq 100); do [ -s "$TMP/base.txt" ] && break; sleep 0.05; done
BASE=$(head -n1 "$TMP/base.txt")
[ -n "$BASE" ] || { echo "the bridge tool printed no address" >&2; exit 1; }
BRIDGE_URL="${BASE}default/hello"

# nginx on a free loopback port, with a private configuration.
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
mkdir -p "$TMP/nginx/logs"
cat > "$TMP/nginx/nginx.conf" <<CONF
worker_processes 1;
daemon off;
pid $TMP/nginx/nginx.pid;
error_log $TMP/nginx/logs/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $TMP/nginx/body;
  proxy_temp_path $TMP/nginx/proxy;
  fastcgi_temp_path $TMP/nginx/fastcgi;
  uwsgi_temp_path $TMP/nginx/uwsgi;
  scgi_temp_path $TMP/nginx/scgi;
  server {
    listen 127.0.0.1:$PORT;
    location / {
      default_type "application/json; charset=utf-8";
      return 200 '$BODY';
    }
  }
}
CONF
"$NGINX" -p "$TMP/nginx" -c "$TMP/nginx/nginx.conf" &
NGINX_PID=$!
NGINX_URL="http://127.0.0.1:$PORT/hello"
for _ in $(seq 100); do curl -s -o /dev/null "$NGINX_URL" && break; sleep 0.05; done

# Both answer the same request before they are measured.
curl -sf -X POST -H 'Content-Type: application/json' -d "$BODY" "$BRIDGE_URL" > /dev/null
curl -sf -X POST -H 'Content-Type: application/json' -d "$BODY" "$NGINX_URL" > /dev/null

rps() {
  wrk -t1 -c"$CONNECTIONS" -d"${SECONDS_RUN}s" -H 'Connection: close' -s "$TMP/post.lua" "$1" \
    | tee "$TMP/wrk.txt" | tee -a "${WRK_LOG:-/dev/null}" | awk '/Requests\/sec:/ { print $2 }'
}

BRIDGE_RPS=$(rps "$BRIDGE_URL")
grep -E 'Non-2xx|Socket errors' "$TMP/wrk.txt" | sed 's/^/bridge: /' >&2 || true
NGINX_RPS=$(rps "$NGINX_URL")
grep -E 'Non-2xx|Socket errors' "$TMP/wrk.txt" | sed 's/^/nginx: /' >&2 || true

echo "bridge default/hello: $BRIDGE_RPS requests/s"
echo "nginx fixed JSON:     $NGINX_RPS requests/s"
awk -v b="$BRIDGE_RPS" -v n="$NGINX_RPS" 'BEGIN { if (n > 0) printf "bridge / nginx:       %.3f\n", b / n }'
