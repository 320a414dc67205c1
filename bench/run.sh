#!/usr/bin/env bash
# Builds the benchmarks in build-bench (Release) and prints one report.
#   bench/run.sh           full run (20 starts, 10 s idle wait)
#   bench/run.sh --quick   a quick look (5 starts, 1 s idle wait)
# Further arguments go to every benchmark program (e.g. --benchmark_filter=Start).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BENCH_BUILD:-build-bench}
if [ "${1:-}" = --quick ]; then
  shift
  export TALVEROS_BENCH_STARTS=${TALVEROS_BENCH_STARTS:-5}
  export TALVEROS_BENCH_IDLE_SECONDS=${TALVEROS_BENCH_IDLE_SECONDS:-1}
  export TALVEROS_BENCH_PACED_KIB=${TALVEROS_BENCH_PACED_KIB:-2}
fi

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALVEROS_TESTS=OFF -DTALVEROS_BENCH=ON >/dev/null
cmake --build "$BUILD" >/dev/null

echo "TALVEROS benchmarks, $(git rev-parse --short HEAD 2>/dev/null || echo '?'), $(date -u '+%Y-%m-%d %H:%M UTC')"
run() {
  local name=$1
  shift
  echo
  echo "== $name"
  "$BUILD/bench/bench_$name" --benchmark_counters_tabular=true "$@" 2>&1
}

# One line per benchmark program (bench/<name>.cc):
run program_frame "$@"
run buffer_bench "$@"
run print_bench "$@"
run formats_bench "$@"
run serial_link "$@"
run transfer_bench "$@"
run terminal_output "$@"
run hex_read_pty "$@"
run remote_functions "$@"
