#!/usr/bin/env bash
# A content update of an archive of 5,000 files (about 50 MB) rebuilt by the
# delta (DeltaUpdateTool: the installed archive and HTTP ranges of the new
# one, the SHA-256 checked) beside a whole download with curl, from the
# stand-in service: one file changed, then 1 % of the files. Bytes on the
# wire and requests on loopback; the time to the verified archive on
# loopback and on a line of 8 MiB/s (the stand-in's --rate), as a phone's.
# Goals: one changed file at most 2 % of the whole archive's bytes in at
# most 3 requests, 1 % changed at most 5 %; on the slow line the delta's
# time at most 0.1 of the whole download's.
#   bench/delta_update.sh [BUILD_DIR]   (default build/dev)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build/dev}
FILES=5000
FILE_BYTES=10000
RATE_KIB=8192

. bench/lib.sh
TOOL=$(build_tool "$BUILD_DIR" DeltaUpdateTool)
cmake --build "$BUILD_DIR" --target brentola-devservice >/dev/null

# Archives as a deterministic packer writes them: stored entries in order,
# one fixed time, so an unchanged file gives the same entry bytes.
mkdir -p "$WORK/www"
python3 - "$WORK" "$FILES" "$FILE_BYTES" <<'PY'
import os, random, sys, zipfile
work, files, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def pack(path, changed):
    with zipfile.ZipFile(path, "w") as z:
        for i in range(files):
            seed = i + (1000000 if i in changed else 0)
            data = random.Random(seed).randbytes(size)
            info = zipfile.ZipInfo("f/%05d.bin" % i, date_time=(1980, 1, 1, 0, 0, 0))
            z.writestr(info, data, compress_type=zipfile.ZIP_STORED)
pack(os.path.join(work, "installed.zip"), set())
pack(os.path.join(work, "www/one.zip"), {files // 2})
pack(os.path.join(work, "www/percent.zip"), set(range(0, files, 100)))
PY

start_devservice "$WORK/fast" --static "$WORK/www"
FAST_URL=$DEVSERVICE_URL
start_devservice "$WORK/slow" --static "$WORK/www" --rate "$RATE_KIB"
SLOW_URL=$DEVSERVICE_URL

# run_delta URL NAME: sets REQUESTS, BYTES and DELTA_S of the delta.
run_delta() {
  local sha out
  sha=$(sha256sum "$WORK/www/$2.zip" | cut -d' ' -f1)
  rm -f "$WORK/rebuilt.zip"
  out=$("$TOOL" "$1$2.zip" "$WORK/installed.zip" "$WORK/rebuilt.zip" "$sha")
  cmp -s "$WORK/rebuilt.zip" "$WORK/www/$2.zip" || { echo "FAIL: the rebuilt $2.zip differs" >&2; exit 1; }
  read -r _ REQUESTS _ BYTES _ DELTA_S <<<"$out"
}
# run_curl URL NAME: sets CURL_BYTES and CURL_SECONDS of a whole download.
run_curl() {
  read -r CURL_BYTES CURL_SECONDS < <(curl -s -o "$WORK/whole.zip" -w '%{size_download} %{time_total}\n' "$1$2.zip")
  cmp -s "$WORK/whole.zip" "$WORK/www/$2.zip" || { echo "FAIL: curl's $2.zip differs" >&2; exit 1; }
}

echo "delta update of an archive of $FILES files ($(stat -c %s "$WORK/www/one.zip") bytes) beside a whole download with curl"
for name in one percent; do
  case $name in
    one) what="one file changed"; bytes_goal=0.02 ;;
    percent) what="1 % of the files changed"; bytes_goal=0.05 ;;
  esac
  run_curl "$FAST_URL" "$name"
  run_delta "$FAST_URL" "$name"
  printf '  %s, loopback: delta %s bytes in %s requests, %s s; curl %s bytes, %s s\n' \
    "$what" "$BYTES" "$REQUESTS" "$DELTA_S" "$CURL_BYTES" "$CURL_SECONDS"
  goal "$what: delta bytes / whole archive's" "$(ratio "$BYTES" "$CURL_BYTES")" '<=' "$bytes_goal"
  [ "$name" = one ] && goal "$what: delta requests" "$REQUESTS" '<=' 3
  run_curl "$SLOW_URL" "$name"
  run_delta "$SLOW_URL" "$name"
  printf '  %s, %s KiB/s: delta %s s; curl %s s\n' "$what" "$RATE_KIB" "$DELTA_S" "$CURL_SECONDS"
  goal "$what: delta time / curl's at 8 MiB/s" "$(ratio "$DELTA_S" "$CURL_SECONDS")" '<=' 0.1
done
finish
