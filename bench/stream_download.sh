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

. bench/lib.sh
TOOL=$(build_tool "$BUILD_DIR" StreamDownloadTool)

mkdir -p "$WORK/www"
head -c $((SIZE_MIB << 20)) /dev/urandom >"$WORK/www/body.bin"
PORT=$(free_port)
start_nginx "$PORT" "    sendfile on;
    root $WORK/www;"
URL="http://127.0.0.1:$PORT/body.bin"
wait_http "$URL" -r 0-0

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
echo "stream download of $SIZE_MIB MiB from nginx on loopback"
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
