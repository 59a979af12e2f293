#!/usr/bin/env bash
# Streams a 256 MiB body from a loopback server with StreamDownloadTool and
# with `curl -o`, and compares the tool's peak memory with its idle figure.
# Goal: the download's peak resident memory within 64 MiB of idle.
#
#   bench/stream_download.sh [BUILD_DIR]   (default build/dev; built first)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build/dev}
SIZE_MIB=256
GOAL_MIB=64

cmake --build "$BUILD_DIR" --target StreamDownloadTool >/dev/null
TOOL="$BUILD_DIR/bench/StreamDownloadTool"

WORK=$(mktemp -d)
SERVER_PID=
cleanup() {
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

mkdir -p "$WORK/www"
head -c $((SIZE_MIB << 20)) /dev/urandom >"$WORK/www/body.bin"
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

# nginx with a private configuration when it is there, else Python's server.
if command -v nginx >/dev/null; then
  mkdir -p "$WORK/nginx/logs"
  cat >"$WORK/nginx/nginx.conf" <<CONF
daemon off;
master_process off;
worker_processes 1;
error_log $WORK/nginx/logs/error.log;
pid $WORK/nginx/nginx.pid;
events { worker_connections 64; }
http {
  access_log off;
  client_body_temp_path $WORK/nginx/tmp;
  proxy_temp_path $WORK/nginx/tmp;
  fastcgi_temp_path $WORK/nginx/tmp;
  uwsgi_temp_path $WORK/nginx/tmp;
  scgi_temp_path $WORK/nginx/tmp;
  sendfile on;
  server {
    listen 127.0.0.1:$PORT;
    root $WORK/www;
  }
}
CONF
  nginx -p "$WORK/nginx" -c "$WORK/nginx/nginx.conf" &
  SERVER_PID=$!
  SERVER=nginx
else
  python3 -m http.server --bind 127.0.0.1 --directory "$WORK/www" "$PORT" >/dev/null 2>&1 &
  SERVER_PID=$!
  SERVER="python3 http.server"
fi
URL="http://127.0.0.1:$PORT/body.bin"
for _ in $(seq 50); do
  curl -sf -o /dev/null -r 0-0 "$URL" && break
  sleep 0.1
done

peak_kib() { sed -n 's/.*Maximum resident set size (kbytes): //p' "$1"; }

/usr/bin/time -v "$TOOL" --idle 2>"$WORK/idle.time" >/dev/null
IDLE_KIB=$(peak_kib "$WORK/idle.time")

CURL_OUT=$(curl -s -o "$WORK/curl.bin" -w '%{time_total} %{speed_download}' "$URL")
CURL_SECONDS=${CURL_OUT% *}
CURL_MIBS=$(awk -v b="${CURL_OUT#* }" 'BEGIN { printf "%.1f", b / 1048576 }')

TOOL_OUT=$(/usr/bin/time -v "$TOOL" "$URL" "$WORK/tool.bin" 2>"$WORK/tool.time")
PEAK_KIB=$(peak_kib "$WORK/tool.time")
TOOL_SECONDS=$(awk '{ print $4 }' <<<"$TOOL_OUT")
TOOL_MIBS=$(awk '{ print $6 }' <<<"$TOOL_OUT")

cmp -s "$WORK/www/body.bin" "$WORK/tool.bin" || { echo "FAIL: the downloaded file differs"; exit 1; }

OVER_MIB=$(awk -v p="$PEAK_KIB" -v i="$IDLE_KIB" 'BEGIN { printf "%.1f", (p - i) / 1024 }')
echo "stream download of $SIZE_MIB MiB from $SERVER on loopback"
printf '  %-22s %8s s  %8s MiB/s\n' "curl -o" "$CURL_SECONDS" "$CURL_MIBS"
printf '  %-22s %8s s  %8s MiB/s\n' "StreamDownloadTool" "$TOOL_SECONDS" "$TOOL_MIBS"
printf '  peak RSS idle %.1f MiB, downloading %.1f MiB: %s MiB above idle (goal <= %d)\n' \
  "$(awk -v k="$IDLE_KIB" 'BEGIN { print k / 1024 }')" "$(awk -v k="$PEAK_KIB" 'BEGIN { print k / 1024 }')" \
  "$OVER_MIB" "$GOAL_MIB"
if awk -v o="$OVER_MIB" -v g="$GOAL_MIB" 'BEGIN { exit !(o <= g) }'; then
  echo "  goal met"
else
  echo "  goal missed"
  exit 1
fi
