#!/usr/bin/env bash
# JSON text of a 50 KB configuration-like document: our writer and reader
# (JsonBench) beside nlohmann's dump(4) and parse on the same text, five
# repetitions each, interleaved. Goals: encoding at least nlohmann's speed,
# decoding at least 0.7 of it (ratios of the median times).
#   bench/json.sh [BUILD_DIR]   (REPETITIONS=5)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build/dev}
REPETITIONS=${REPETITIONS:-5}

. bench/lib.sh
cmake --build "$BUILD_DIR" --target JsonBench >/dev/null
"$BUILD_DIR/bench/JsonBench" --benchmark_repetitions="$REPETITIONS" --benchmark_enable_random_interleaving=true \
  --benchmark_format=json --benchmark_out="$WORK/json.json" >/dev/null 2>&1
median_ns() {
  python3 - "$WORK/json.json" "$1" <<'PY'
import json, statistics, sys
runs = [b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]
        if b.get("run_type") == "iteration" and b["run_name"] == sys.argv[2]]
print(statistics.median(runs))
PY
}
ENC=$(median_ns BM_jsonEncode)
DUMP=$(median_ns BM_nlohmannDump4)
DEC=$(median_ns BM_jsonDecode)
PARSE=$(median_ns BM_nlohmannParse)
echo "JSON of a configuration-like document, median of $REPETITIONS (ns)"
printf '  %-26s %12.0f   %-22s %12.0f\n' jsonEncode "$ENC" "nlohmann dump(4)" "$DUMP" jsonDecode "$DEC" "nlohmann parse" "$PARSE"
goal "JSON encode speed / nlohmann dump" "$(ratio "$DUMP" "$ENC")" '>=' 1.0
goal "JSON decode speed / nlohmann parse" "$(ratio "$PARSE" "$DEC")" '>=' 0.7
finish
