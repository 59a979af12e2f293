#!/usr/bin/env bash
# JSON reading and writing on six mixed documents of 5 KB to 5 MB, taken in
# turn (never the same twice in a row), from and to the UTF-8 bytes the
# bridge receives and sends, conversions included (JsonBench). Peers:
# nlohmann's parse and dump(4), QJsonDocument's fromJson and toJson, and
# simdjson's DOM parse as the physical limit. Each writer writes the tree its
# own reader made of the text; ours is also timed on the tree as built member
# by member, which lies scattered in memory (printed, no goal). REPETITIONS of
# each, interleaved, medians. Goals: reading at least 1.2x
# QJsonDocument::fromJson and 1.5x nlohmann's parse; writing at least 1.2x
# nlohmann's dump(4).
#   bench/json.sh [BUILD_DIR]   (REPETITIONS=5)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build/dev}
REPETITIONS=${REPETITIONS:-5}

. bench/lib.sh
cmake --build "$BUILD_DIR" --target JsonBench >/dev/null
"$BUILD_DIR/bench/JsonBench" --benchmark_repetitions="$REPETITIONS" --benchmark_enable_random_interleaving=true \
  --benchmark_format=json --benchmark_out="$WORK/json.json" >/dev/null 2>&1
median_ms() {
  python3 - "$WORK/json.json" "$1" <<'PY'
import json, statistics, sys
runs = [b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]
        if b.get("run_type") == "iteration" and b["run_name"] == sys.argv[2]]
print("%.2f" % statistics.median(runs))
PY
}
SIZES=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["context"]["document_bytes"])' "$WORK/json.json")
READ=$(median_ms BM_ourRead)
QT_READ=$(median_ms BM_qtFromJson)
NL_READ=$(median_ms BM_nlohmannParse)
SIMD_READ=$(median_ms BM_simdjsonParse)
WRITE=$(median_ms BM_ourWrite)
WRITE_BUILT=$(median_ms BM_ourWriteBuilt)
NL_WRITE=$(median_ms BM_nlohmannDump4)
QT_WRITE=$(median_ms BM_qtToJson)
echo "JSON of six mixed documents in turn (bytes: $SIZES), ms a round of all six, median of $REPETITIONS"
printf '  %-40s %10s\n' "ours, read from UTF-8" "$READ" "QJsonDocument::fromJson" "$QT_READ" \
  "nlohmann parse" "$NL_READ" "simdjson DOM parse (the limit)" "$SIMD_READ" \
  "ours, write to UTF-8" "$WRITE" "ours, the tree built member by member" "$WRITE_BUILT" \
  "nlohmann dump(4)" "$NL_WRITE" "QJsonDocument::toJson" "$QT_WRITE"
goal "JSON read speed / QJsonDocument::fromJson" "$(ratio "$QT_READ" "$READ")" '>=' 1.2 "ours $READ ms, Qt $QT_READ ms"
goal "JSON read speed / nlohmann parse" "$(ratio "$NL_READ" "$READ")" '>=' 1.5 "ours $READ ms, nlohmann $NL_READ ms; simdjson $SIMD_READ ms"
goal "JSON write speed / nlohmann dump(4)" "$(ratio "$NL_WRITE" "$WRITE")" '>=' 1.2 "ours $WRITE ms, nlohmann $NL_WRITE ms; Qt $QT_WRITE ms; ours on the tree built member by member $WRITE_BUILT ms"
finish
