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
# that it reads files of $WORK also when started as root.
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
    listen 127.0.0.1:$1;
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
