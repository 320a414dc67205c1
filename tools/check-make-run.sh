#!/usr/bin/env bash
# Checks how `make run` ends, with a stand-in program in place of the build: the program's normal
# end (255) is a quiet success, any other status is reported with make's error, and a build that
# fails never starts the program; 0 (after --help or --version) passes too. Usage: check-make-run.sh SOURCE_DIR. Exit 77: no make here.
set -uo pipefail
src=$1
command -v make >/dev/null || { echo "SKIP: make is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$work/run"
cat >"$work/run/talveros" <<'PROGRAM'
#!/bin/sh
echo "started $*" >>"$(dirname "$0")/starts"
case "$STATUS" in
  signal) kill -TERM $$ ;;
  *) exit "$STATUS" ;;
esac
PROGRAM
chmod +x "$work/run/talveros"

# The build prerequisite is taken as done (-o build): only the start and its exit status count.
run_make() { STATUS=$1 make -s -C "$src" -o build run RUN_BUILD="$work/run" RUN_ARGS="$2" >"$work/out" 2>&1; }

run_make 255 "" || fail "a normal end (255) fails make run: $(cat "$work/out")"
[ ! -s "$work/out" ] || fail "a normal end (255) prints: $(cat "$work/out")"
run_make 255 "--com1 /dev/ttyUSB0" || fail "make run RUN_ARGS=... failed"
grep -q "started --com1 /dev/ttyUSB0" "$work/run/starts" || fail "RUN_ARGS does not reach the program"

run_make 0 "--version" || fail "exit status 0 (after --help, --version) fails make run: $(cat "$work/out")"
[ ! -s "$work/out" ] || fail "exit status 0 prints: $(cat "$work/out")"

for status in 2:2 1:1 254:254 signal:143; do
  given=${status%%:*} reported=${status##*:}
  run_make "$given" "" && fail "exit status $given passes make run"
  grep -q "exit status $reported" "$work/out" || fail "status $given is not reported: $(cat "$work/out")"
done

# A build that fails: make run stops there and the program is not started.
rm -f "$work/run/starts"
mkdir "$work/broken"
cp "$work/run/talveros" "$work/broken/"
printf 'rule fail\n  command = false\nbuild talveros: fail\n' >"$work/broken/build.ninja"
STATUS=255 make -s -C "$src" -o deps-run run RUN_BUILD="$work/broken" >"$work/out" 2>&1 &&
  fail "a failed build passes make run"
[ ! -e "$work/broken/starts" ] || fail "the program was started after a failed build"
grep -q "Error" "$work/out" || fail "a failed build is not reported: $(cat "$work/out")"
echo "make run: 255 quiet, other statuses and a failed build reported"
