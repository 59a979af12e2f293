# Shared set-up of the bench scripts; source it from the top folder.
# It gives a temporary folder $WORK, removed on exit together with every
# process handed to `track`, and the helpers below.

WORK=$(mktemp -d)
BENCH_PIDS=()

cleanup() {
  local pid
  for pid in "${BENCH_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# track PID: the process is ended on exit.
track() { BENCH_PIDS+=("$1"); }

# build_tool BUILD_DIR NAME: builds bench/NAME and prints its path.
build_tool() {
  cmake --build "$1" --target "$2" >/dev/null
  echo "$1/bench/$2"
}

# free_port: a loopback port nothing listens on now.
free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# start_nginx PORT SERVER-DIRECTIVES: nginx in the background on
# 127.0.0.1:PORT with a private configuration under $WORK/nginx, the
# directives inside its server block. One process, as the calling user, so
# that it reads files of $WORK also when started as root. Its listen queue is
# the shell's local server's (4096), so that a burst of connections queues
# alike on both and neither parks the surplus in handshake retries.
start_nginx() {
  local nginx
  nginx=$(command -v nginx || true)
  [ -n "$nginx" ] || { [ -x /usr/sbin/nginx ] && nginx=/usr/sbin/nginx; } ||
    { echo "nginx is missing (./dev deps installs it)" >&2; exit 1; }
  local dir="$WORK/nginx"
  mkdir -p "$dir/logs" "$dir/tmp"
  cat >"$dir/nginx.conf" <<CONF
daemon off;
master_process off;
worker_processes 1;
pid $dir/nginx.pid;
error_log $dir/logs/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $dir/tmp/body;
  proxy_temp_path $dir/tmp/proxy;
  fastcgi_temp_path $dir/tmp/fastcgi;
  uwsgi_temp_path $dir/tmp/uwsgi;
  scgi_temp_path $dir/tmp/scgi;
  server {
    listen 127.0.0.1:$1 backlog=4096;
$2
  }
}
CONF
  "$nginx" -p "$dir" -c "$dir/nginx.conf" &
  track $!
}

# wait_http URL [CURL-OPTIONS...]: waits up to 5 s for URL to answer.
wait_http() {
  local url=$1
  shift
  for _ in $(seq 100); do
    curl -sf -o /dev/null "$@" "$url" && return 0
    sleep 0.05
  done
  echo "no answer from $url" >&2
  exit 1
}

# median: the middle of the numbers on standard input, one a line.
median() { sort -g | awk '{ a[NR] = $1 } END { if (NR) print a[int((NR + 1) / 2)] }'; }

# goal NAME VALUE OP LIMIT [NOTE]: prints one figure with the goal it is held
# to (OP is >= or <=) and records it in $BENCH_RESULTS when that is set; a
# missed goal makes the script end with status 1 (see finish).
BENCH_MISSED=0
goal() {
  local name=$1 value=$2 op=$3 limit=$4 note=${5:-} verdict
  if awk -v v="$value" -v l="$limit" -v op="$op" 'BEGIN { exit !((op == ">=") ? v >= l : v <= l) }'; then
    verdict=met
  else
    verdict=MISSED
    BENCH_MISSED=1
  fi
  printf '  %-52s %10s   goal %s %-6s %s%s\n' "$name" "$value" "$op" "$limit" "$verdict" "${note:+  ($note)}"
  if [ -n "${BENCH_RESULTS:-}" ]; then
    printf '%s\t%s\t%s %s\t%s\t%s\n' "$name" "$value" "$op" "$limit" "$verdict" "$note" >>"$BENCH_RESULTS"
  fi
}

# finish: the script's status, 1 when a goal was missed.
finish() { exit "$BENCH_MISSED"; }

# ratio A B: A / B with three decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "nan" }'; }

# ms_now: the monotonic-enough wall clock in milliseconds.
ms_now() { echo $(( $(date +%s%N) / 1000000 )); }

# engine_env: what the browser engine needs headless, as the tests set it.
engine_env() {
  export QT_QPA_PLATFORM=offscreen
  export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu}"
  if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
}

# start_devservice DATA-DIR [OPTIONS...]: the stand-in service on a free
# port in the background; sets DEVSERVICE_URL.
start_devservice() {
  local data=$1
  shift
  mkdir -p "$data"
  "$BUILD_DIR/tools/devservice/brentola-devservice" --port 0 --data "$data" "$@" >"$data/port.txt" 2>"$data/stderr.log" &
  track $!
  local port=""
  for _ in $(seq 100); do
    port=$(head -n1 "$data/port.txt" 2>/dev/null || true)
    [ -n "$port" ] && break
    sleep 0.05
  done
  [ -n "$port" ] || { echo "the stand-in service did not start (see $data/stderr.log)" >&2; exit 1; }
  DEVSERVICE_URL="http://127.0.0.1:$port/"
}

# shell_setup: the shell, the stand-in and the bare view built, the engine's
# environment, the stand-in started with the shipped content as its archive,
# and SHELL_ARGS: the shell's options for a headless run against it on
# folders under $WORK.
shell_setup() {
  engine_env
  cmake --build "$BUILD_DIR" --target brentola brentola-devservice BareViewTool >/dev/null
  start_devservice "$WORK/service" --content content/www
  SHELL_ARGS=(--app-dir "$BUILD_DIR/package" --storage-dir "$WORK/storage" --cache-dir "$WORK/cache"
    --base-url "$DEVSERVICE_URL" --ocr-url "$DEVSERVICE_URL" --analytics-url "${DEVSERVICE_URL}collect" --headless)
}
