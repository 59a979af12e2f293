#!/usr/bin/env bash
# Queue flush: N stored user-information updates run through the outgoing
# queue against the stand-in service (QueueFlushTool), beside the floor: the
# same actions sent directly, one after another with the queue's 10 ms
# pause. RUNS of each, alternating, for N of 1,000, 10,000 and 100,000; of
# the 100,000 stored actions only the first SHORT (default 1,000) are timed,
# beside a floor of as many. Every run counts the requests that reached the
# stand-in: each action must arrive once (distinct users, none twice), or
# the run fails. Goal: the queue within 1.02 times the floor (medians).
#   bench/queue_flush.sh [BUILD_DIR]   (RUNS=3 COUNTS="1000 10000 100000" SHORT=1000)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build/dev}
RUNS=${RUNS:-3}
COUNTS=${COUNTS:-1000 10000 100000}
SHORT=${SHORT:-1000}

. bench/lib.sh
TOOL=$(build_tool "$BUILD_DIR" QueueFlushTool)
cmake --build "$BUILD_DIR" --target brentola-devservice brentola_package >/dev/null
start_devservice "$WORK/service"
# The stand-in prints its port, then one JSON line a request it received.
REQUESTS="$WORK/service/port.txt"

# run_counted EXPECTED-MIN EXPECTED-MAX TOOL-ARGS...: runs the tool, prints
# its time in ms, and fails unless between MIN and MAX requests of distinct
# users reached the stand-in during the run.
run_counted() {
  local min=$1 max=$2 before out ms
  shift 2
  before=$(wc -l <"$REQUESTS")
  out=$("$TOOL" "$@")
  ms=$(sed -E 's/.* in ([0-9]+) ms/\1/' <<<"$out")
  # The stand-in writes its line once it has answered: give it a moment.
  python3 - "$REQUESTS" "$before" "$min" "$max" <<'PY' || exit 1
import json, sys, time
path, before, low, high = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
deadline = time.monotonic() + 5
while True:
    with open(path) as f:
        lines = f.read().splitlines()[before:]
    if len(lines) >= low or time.monotonic() > deadline:
        break
    time.sleep(0.05)
uids = [json.loads(l).get("body", {}).get("Uid") for l in lines]
if not (low <= len(uids) <= high) or len(set(uids)) != len(uids):
    sys.exit("queue_flush: %d requests arrived (%d distinct), %d expected" % (len(uids), len(set(uids)), low))
PY
  echo "$ms"
}

echo "queue flush beside the floor, $RUNS alternated runs of each (median ms); every action must reach the stand-in once"
for n in $COUNTS; do
  timed=$n
  [ "$n" -ge 100000 ] && timed=$SHORT
  : >"$WORK/queue.ms"
  : >"$WORK/floor.ms"
  for _ in $(seq "$RUNS"); do
    # A timed part of the queue may have started the next action's request.
    run_counted "$timed" "$((timed + (timed < n ? 1 : 0)))" "$BUILD_DIR/package" "$DEVSERVICE_URL" "$n" --time "$timed" >>"$WORK/queue.ms"
    run_counted "$timed" "$timed" "$BUILD_DIR/package" "$DEVSERVICE_URL" "$timed" --floor >>"$WORK/floor.ms"
  done
  QUEUE_MS=$(median <"$WORK/queue.ms")
  FLOOR_MS=$(median <"$WORK/floor.ms")
  note=""
  [ "$timed" -lt "$n" ] && note="first $timed of $n stored timed, beside a floor of $timed; "
  printf '  %-8s queue %8s   floor %8s   %s\n' "$n" "$QUEUE_MS" "$FLOOR_MS" "${note%; }"
  EXTRA=$(awk -v q="$QUEUE_MS" -v f="$FLOOR_MS" -v n="$timed" 'BEGIN { printf "%.3f", (q - f) / n }')
  goal "queue flush time / floor, $n actions" "$(ratio "$QUEUE_MS" "$FLOOR_MS")" '<=' 1.02 \
    "${note}queue $QUEUE_MS ms, floor $FLOOR_MS ms, $EXTRA ms an action beyond it"
done
finish
