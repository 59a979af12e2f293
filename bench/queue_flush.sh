#!/usr/bin/env bash
# Queue flush: N stored user-information updates run through the outgoing
# queue against the stand-in service (QueueFlushTool), beside the floor: the
# same N actions sent directly, one after another with the queue's 10 ms
# pause. RUNS of each, alternating, for N of 1,000 and 10,000. Goal: the
# queue within 1.05 times the floor (medians).
#   bench/queue_flush.sh [BUILD_DIR]   (RUNS=3 COUNTS="1000 10000")
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build/dev}
RUNS=${RUNS:-3}
COUNTS=${COUNTS:-1000 10000}

. bench/lib.sh
TOOL=$(build_tool "$BUILD_DIR" QueueFlushTool)
cmake --build "$BUILD_DIR" --target brentola-devservice brentola_package >/dev/null
start_devservice "$WORK/service"

ms_of() { sed -E 's/.* in ([0-9]+) ms/\1/'; }
echo "queue flush beside the floor, $RUNS runs of each (median ms)"
for n in $COUNTS; do
  : >"$WORK/queue.ms"
  : >"$WORK/floor.ms"
  for _ in $(seq "$RUNS"); do
    "$TOOL" "$BUILD_DIR/package" "$DEVSERVICE_URL" "$n" | ms_of >>"$WORK/queue.ms"
    "$TOOL" "$BUILD_DIR/package" "$DEVSERVICE_URL" "$n" --floor | ms_of >>"$WORK/floor.ms"
  done
  QUEUE_MS=$(median <"$WORK/queue.ms")
  FLOOR_MS=$(median <"$WORK/floor.ms")
  printf '  %-8s queue %8s   floor %8s\n' "$n" "$QUEUE_MS" "$FLOOR_MS"
  # What the queue adds to each action: reading its row and committing its
  # delete to disk before the pause starts.
  EXTRA=$(awk -v q="$QUEUE_MS" -v f="$FLOOR_MS" -v n="$n" 'BEGIN { printf "%.2f", (q - f) / n }')
  goal "queue flush time / floor, $n actions" "$(ratio "$QUEUE_MS" "$FLOOR_MS")" '<=' 1.05 \
    "$EXTRA ms an action beyond the floor: its row read and its delete committed"
done
finish
