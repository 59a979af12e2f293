#!/usr/bin/env bash
# Streams a 256 MiB body from nginx on loopback with StreamDownloadTool and
# with `curl -o`, RUNS times each, alternating; both are timed by the same
# clock, the wall time of the whole process from /usr/bin/time. Goals: the
# download's time at most twice curl's (medians), and its peak resident
# memory within 64 MiB of the tool's idle figure.
#   bench/stream_download.sh [BUILD_DIR]   (default build/dev; RUNS=3)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build/dev}
RUNS=${RUNS:-3}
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
# wall_s FILE: the elapsed wall time /usr/bin/time -v wrote, in seconds.
wall_s() {
  sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$1" |
    awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; printf "%.3f\n", s }'
}

/usr/bin/time -v "$TOOL" --idle 2>"$WORK/idle.time" >/dev/null
IDLE_KIB=$(peak_kib "$WORK/idle.time")

: >"$WORK/curl.s"
: >"$WORK/tool.s"
: >"$WORK/peak.kib"
for _ in $(seq "$RUNS"); do
  /usr/bin/time -v curl -s -o "$WORK/curl.bin" "$URL" 2>"$WORK/curl.time"
  wall_s "$WORK/curl.time" >>"$WORK/curl.s"
  rm -f "$WORK/tool.bin"
  /usr/bin/time -v "$TOOL" "$URL" "$WORK/tool.bin" 2>"$WORK/tool.time" >/dev/null
  wall_s "$WORK/tool.time" >>"$WORK/tool.s"
  peak_kib "$WORK/tool.time" >>"$WORK/peak.kib"
  cmp -s "$WORK/www/body.bin" "$WORK/tool.bin" || { echo "FAIL: the downloaded file differs" >&2; exit 1; }
done
CURL_S=$(median <"$WORK/curl.s")
TOOL_S=$(median <"$WORK/tool.s")
PEAK_KIB=$(sort -g "$WORK/peak.kib" | tail -1)
OVER_MIB=$(awk -v p="$PEAK_KIB" -v i="$IDLE_KIB" 'BEGIN { printf "%.1f", (p - i) / 1024 }')

echo "stream download of $SIZE_MIB MiB from nginx on loopback, $RUNS runs of each"
printf '  %-22s %8s s (median wall time of the process)\n' "curl -o" "$CURL_S" "StreamDownloadTool" "$TOOL_S"
goal "download time / curl's" "$(ratio "$TOOL_S" "$CURL_S")" '<=' 2.0 "ours $TOOL_S s, curl $CURL_S s"
goal "peak RSS above idle, MiB" "$OVER_MIB" '<=' "$GOAL_MIB"
finish
