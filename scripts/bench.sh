#!/usr/bin/env bash
# Sets up, builds and runs every benchmark and prints the ratios that the
# speed goals are held against: the paint against references drawn in the
# same process, the start-up under Xvfb against a bare Qt window, yoxrender's
# PNG against the floor program on the same libraries, yoxrender against
# headless Chromium, and the thumbnails per second of a corpus. Every figure
# but the last is a median of ratios taken within one round, because
# absolute times on a shared machine drift.
#   scripts/bench.sh [paint] [startup] [render] [peer] [throughput] [web]
#                                                  (default: all six)
# The whole output is also written to build-bench/bench-results.txt. Every
# benchmark runs on Google Benchmark: each round is a repetition, and the
# reports, every round included, are kept as JSON in build-bench/*-bench*.json.
# The programs take the usual flags, e.g. build-bench/bin/yox_paint_bench
# --benchmark_filter=BM_PaintRatio/640x480/fonts/ --benchmark_repetitions=21.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

parts=("$@")
[ ${#parts[@]} -eq 0 ] && parts=(paint startup render peer throughput web)
for part in "${parts[@]}"; do
  case "$part" in
    paint | startup | render | peer | throughput | web) ;;
    *)
      echo "usage: scripts/bench.sh [paint] [startup] [render] [peer] [throughput] [web]" >&2
      exit 2
      ;;
  esac
done
wants() { [[ " ${parts[*]} " == *" $1 "* ]]; }

bash scripts/setup.sh bench

build=$root/build-bench
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
mkdir -p "$build"
log=$build/bench-build.log
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
if ! { [ -f "$build/CMakeCache.txt" ] ||
  cmake -S . -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DYOX_BUILD_TESTS=OFF -DYOX_WERROR=ON; } >"$log" 2>&1 ||
  ! cmake --build "$build" -j "$jobs" >>"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "bench: the build failed; see $log" >&2
  exit 1
fi
bin=$build/bin

work=$build/bench-work
rm -rf "$work"
mkdir -p "$work"
results=$build/bench-results.txt
: >"$results"
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

# The runtime directory that Qt wants, private to this run.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

"$bin/yox_bench_tool" document "$work/bench.yox"
{
  echo "yoxview benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "machine: $(uname -srm); $(nproc) processors;" \
    "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
  echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
} | tee -a "$results"

status=0
if wants paint; then
  # One process per host, since only one host at a time can run the viewer;
  # within it Google Benchmark interleaves the rounds of every benchmark of
  # that host at random. Google Benchmark names the machine and its load on
  # standard error; that belongs with the figures.
  for host in 640x480/fonts 1920x1080/fonts 640x480/fixed 1920x1080/fixed; do
    "$bin/yox_paint_bench" --benchmark_filter="/$host/" \
      --benchmark_out="$build/paint-bench-${host/\//-}.json" \
      --benchmark_out_format=json 2>&1 | tee -a "$results" || status=1
  done
fi

if wants startup; then
  # A display of its own, found free by the server itself.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/xvfb.display" \
    2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/xvfb.display" ] && break
    sleep 0.05
  done
  display=$(tr -d '\n' <"$work/xvfb.display")
  if [ -z "$display" ]; then
    echo "bench: Xvfb did not start; see $work/xvfb.log" >&2
    status=1
  else
    env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY=":$display" \
      "$bin/yox_startup_bench" --viewer "$bin/yoxview" --bare "$bin/yox_bare_window" \
      --document "$work/bench.yox" --work "$work" \
      --benchmark_out="$build/startup-bench.json" --benchmark_out_format=json 2>&1 |
      tee -a "$results" || status=1
  fi
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
fi

if wants render; then
  "$bin/yox_render_bench" --yoxrender "$bin/yoxrender" --floor "$bin/yox_render_floor" \
    --document "$work/bench.yox" --work "$work" \
    --benchmark_out="$build/render-bench.json" --benchmark_out_format=json 2>&1 |
    tee -a "$results" || status=1
fi

if wants peer; then
  # The browser's pages: every run of each 640x480 page where the viewer
  # drew it, from the viewer's own drawing trace: the first page alone, and
  # every page of the document as yoxrender --pages all writes them.
  "$bin/yoxrender" --trace "$work/page.trace" "$work/bench.yox"
  "$bin/yox_bench_tool" html "$work/page.trace" "$work/page.html"
  "$bin/yox_bench_tool" plan "$work/page.trace" "$work/page.plan"
  "$bin/yoxrender" --pages all -o "$work/pages.pdf" --trace "$work/pages.trace" \
    "$work/bench.yox"
  "$bin/yox_bench_tool" html "$work/pages.trace" "$work/document.html"
  "$bin/yox_bench_tool" plans "$work/pages.trace" "$work/pages.plan"
  "$bin/yox_peer_bench" --yoxrender "$bin/yoxrender" --document "$work/bench.yox" \
    --html "$work/page.html" --html-document "$work/document.html" \
    --chromium "$(command -v chromium)" --floor "$bin/yox_render_floor" \
    --plan "$work/page.plan" --pdf-floor "$bin/yox_pdf_floor" --plans "$work/pages.plan" \
    --work "$work" \
    --benchmark_out="$build/peer-bench.json" --benchmark_out_format=json 2>&1 |
    tee -a "$results" || status=1
fi

if wants throughput; then
  # The corpus is made once and kept with the build; the thumbnails go to
  # the work directory, on the same disk.
  corpus=$build/corpus
  [ -f "$corpus/09999.yox" ] || "$bin/yox_bench_tool" corpus "$corpus" 10000
  "$bin/yox_throughput_bench" --yoxrender "$bin/yoxrender" --corpus "$corpus" \
    --work "$work" \
    --benchmark_out="$build/throughput-bench.json" --benchmark_out_format=json 2>&1 |
    tee -a "$results" || status=1
fi

if wants web; then
  # The viewer in the browser, with the bench document, against the peer
  # benchmark's HTML page of its first 640x480 page, and the browser's floor
  # for that page.
  if bash scripts/web.sh build >"$build/web-build.log" 2>&1; then
    "$bin/yoxrender" --trace "$work/page.trace" "$work/bench.yox"
    "$bin/yox_bench_tool" html "$work/page.trace" "$work/page.html"
    "$bin/yox_bench_tool" floor-page "$work/page.trace" "$work/floor.html"
    "$bin/yox_web_bench" --figures "$root/bench/web_figures.py" --site "$root/build-web/site" \
      --document "$work/bench.yox" --html "$work/page.html" --floor "$work/floor.html" \
      --benchmark_out="$build/web-bench.json" --benchmark_out_format=json 2>&1 |
      tee -a "$results" || status=1
  else
    tail -n 40 "$build/web-build.log" >&2
    echo "bench: the browser build failed; see $build/web-build.log" >&2
    status=1
  fi
fi

# Every benchmark closes with the same list of its goals; here they are
# together.
echo
echo "== all goals"
grep -E '^  (met|MISSED) ' "$results" || true
missed=$(grep -cE '^  MISSED ' "$results" || true)
echo "  $missed missed; the whole output is in $results"
exit "$status"
