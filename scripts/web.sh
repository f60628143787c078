#!/usr/bin/env bash
# Builds the viewer for the browser into build-web/site (plain static files
# that any web server can serve: the program, its page, the fonts and the
# sample documents) and serves it on 127.0.0.1, printing the address;
# "build" only builds.
#   scripts/web.sh [build] [--port N]      (port 8000 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
usage() { echo "usage: scripts/web.sh [build] [--port N]" >&2; exit 2; }
serve=1
port=8000
while [ $# -gt 0 ]; do
  case "$1" in
    build) serve=0 ;;
    --port)
      [ $# -ge 2 ] && [[ "$2" =~ ^[0-9]+$ ]] && [ "$2" -ge 1 ] && [ "$2" -le 65535 ] || usage
      port=$2
      shift
      ;;
    *) usage ;;
  esac
  shift
done

bash scripts/setup.sh
bash scripts/build.sh web
[ "$serve" -eq 1 ] || exit 0

echo "The viewer: http://127.0.0.1:$port/?doc=examples/tour.yox (Ctrl+C stops the server)"
exec python3 -m http.server --bind 127.0.0.1 --directory build-web/site "$port"
