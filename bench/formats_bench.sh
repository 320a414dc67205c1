#!/usr/bin/env bash
# File format benchmark: TALVEROS reading and writing a 512 KiB image as Intel-Hex, S-records and
# binary, next to srec_cat converting the same files. Usage: bench/formats_bench.sh [build dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
command -v srec_cat >/dev/null || { echo "srec_cat not found (Debian package srecord)" >&2; exit 1; }
[ -f "$build/build.ninja" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALVEROS_TESTS=OFF >/dev/null
cmake --build "$build" --target talveros_core >/dev/null
c++ -std=c++20 -O2 -I"$root/src" "$root/bench/formats_bench.cc" "$build/libtalveros_core.a" -lutil -lpthread \
  -o "$build/formats_bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/formats_bench" "$work"
