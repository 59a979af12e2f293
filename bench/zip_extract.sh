#!/usr/bin/env bash
# Extraction speed: the platform's zip extraction (ZipExtractTool: staging
# folder, then a move over the target) beside `unzip -o -q` on the same
# archive of 5,000 files, 100 MiB in all, generated in a temporary folder.
# Each tool runs RUNS times into a fresh folder and RUNS times over a folder
# that already holds the same files; the median wall time is reported.
#   bench/zip_extract.sh [BUILD_DIR]   (default build/dev)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build/dev}
RUNS=${RUNS:-5}
FILES=5000
TOTAL=$((100 * 1024 * 1024))

. bench/lib.sh
TOOL=$(build_tool "$BUILD_DIR" ZipExtractTool)

# Files of base64 text from random bytes (deflate gets them to about 3/4),
# spread over 50 folders of 100 files.
python3 - "$WORK/src" "$FILES" "$TOTAL" <<'PY'
import base64, os, sys
root, files, total = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
size = total // files
for i in range(files):
    d = os.path.join(root, "d%02d" % (i // 100))
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "f%04d.txt" % i), "wb") as f:
        f.write(base64.b64encode(os.urandom(size))[:size])
PY
(cd "$WORK/src" && zip -q -r "$WORK/content.zip" .)
echo "archive: $(du -m "$WORK/content.zip" | cut -f1) MiB, $(unzip -Z1 "$WORK/content.zip" | grep -vc '/$') files"

ms() { echo $(( $(date +%s%N) / 1000000 )); }
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

run() { # run TOOL-NAME fresh|over -> ms per run, one a line
  local name=$1 mode=$2
  for _ in $(seq "$RUNS"); do
    rm -rf "$WORK/out"
    if [ "$mode" = over ]; then mkdir -p "$WORK/out" && unzip -o -q "$WORK/content.zip" -d "$WORK/out"; fi
    sync
    local t0 t1
    t0=$(ms)
    case $name in
      ZipExtractTool) "$TOOL" "$WORK/content.zip" "$WORK/out" >/dev/null ;;
      unzip) unzip -o -q "$WORK/content.zip" -d "$WORK/out" ;;
    esac
    t1=$(ms)
    echo $((t1 - t0))
  done
}

check() {
  diff -r -q "$WORK/src" "$WORK/out" >/dev/null || { echo "extraction differs from the source" >&2; exit 1; }
}

printf '%-16s %-6s %10s\n' tool target 'median ms'
for mode in fresh over; do
  for name in ZipExtractTool unzip; do
    t=$(run "$name" "$mode" | median)
    check
    printf '%-16s %-6s %10s\n' "$name" "$mode" "$t"
  done
done

rm -rf "$WORK/out"
echo "peak memory of ZipExtractTool (fresh): $(/usr/bin/time -f '%M' "$TOOL" "$WORK/content.zip" "$WORK/out" 2>&1 >/dev/null | tail -1) KiB"
