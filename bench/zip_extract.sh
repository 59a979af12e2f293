#!/usr/bin/env bash
# Extraction speed: the platform's zip extraction (ZipExtractTool: staging
# folder, then a move over the target) beside `unzip -o -q` on the same
# archives of 1,000, 5,000 and 20,000 files of 8 KiB (100 files a folder),
# generated in a temporary folder. Each archive is extracted into a fresh
# folder and over a folder that already holds the same files, RUNS times
# each, the two tools alternating. Goal: at least unzip's speed (unzip's
# median time / ours >= 1.0) at every size, fresh and over.
#   bench/zip_extract.sh [BUILD_DIR]   (RUNS=3 SIZES="1000 5000 20000")
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build/dev}
RUNS=${RUNS:-3}
SIZES=${SIZES:-1000 5000 20000}
FILE_BYTES=8192

. bench/lib.sh
TOOL=$(build_tool "$BUILD_DIR" ZipExtractTool)

# make_archive FILES: base64 text of random bytes (deflate gets it to about
# 3/4), in folders of 100 files; prints the archive's path.
make_archive() {
  local files=$1 src="$WORK/src.$1"
  python3 - "$src" "$files" "$FILE_BYTES" <<'PY'
import base64, os, sys
root, files, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
for i in range(files):
    d = os.path.join(root, "d%03d" % (i // 100))
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "f%05d.txt" % i), "wb") as f:
        f.write(base64.b64encode(os.urandom(size))[:size])
PY
  (cd "$src" && zip -q -r "$WORK/content.$files.zip" .)
  echo "$WORK/content.$files.zip"
}

# once NAME ARCHIVE MODE: one timed extraction, in ms.
once() {
  local name=$1 archive=$2 mode=$3
  rm -rf "$WORK/out"
  if [ "$mode" = over ]; then mkdir -p "$WORK/out" && unzip -o -q "$archive" -d "$WORK/out"; fi
  sync
  local t0 t1
  t0=$(ms_now)
  case $name in
    ours) "$TOOL" "$archive" "$WORK/out" >/dev/null ;;
    unzip) unzip -o -q "$archive" -d "$WORK/out" ;;
  esac
  t1=$(ms_now)
  echo $((t1 - t0))
}

echo "zip extraction beside unzip -o, $RUNS runs of each, alternating"
printf '  %-7s %-6s %12s %12s\n' files target 'ours ms' 'unzip ms'
for files in $SIZES; do
  archive=$(make_archive "$files")
  for mode in fresh over; do
    : >"$WORK/ours"
    : >"$WORK/unzip"
    for _ in $(seq "$RUNS"); do
      once ours "$archive" "$mode" >>"$WORK/ours"
      diff -r -q "$WORK/src.$files" "$WORK/out" >/dev/null || { echo "extraction differs from the source" >&2; exit 1; }
      once unzip "$archive" "$mode" >>"$WORK/unzip"
    done
    ours=$(median <"$WORK/ours")
    theirs=$(median <"$WORK/unzip")
    printf '  %-7s %-6s %12s %12s\n' "$files" "$mode" "$ours" "$theirs"
    goal "extraction speed / unzip, $files files, $mode" "$(ratio "$theirs" "$ours")" '>=' 1.0
  done
  rm -rf "$WORK/src.$files" "$archive"
done
rm -rf "$WORK/out"
finish
