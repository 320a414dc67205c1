#!/usr/bin/env bash
# Packs talveros.exe for Windows users: the program stripped of its debug sections and the readme
# with CR LF line ends (ASCII only, so that `type` in cmd shows it right whatever the code page),
# in a zip; then checks the program it packed (tools/check-windows-exe.sh --dist).
# Usage: windows-dist.sh EXE ZIP [VERSION]; the version defaults to the project's (CMakeLists.txt).
set -euo pipefail
exe=$1
zip_file=$(realpath -m "$2")
tools=$(cd "$(dirname "$0")" && pwd)
version=${3:-$(sed -n 's/^project(talveros VERSION \([0-9.]*\).*/\1/p' "$tools/../CMakeLists.txt")}
strip=${STRIP:-x86_64-w64-mingw32-strip}
fail() { echo "FAIL: $*" >&2; exit 1; }

if LC_ALL=C grep -n '[^[:print:]]' "$tools/windows-readme.txt" >&2; then
  fail "tools/windows-readme.txt holds characters other than ASCII (umlauts are written ae, oe, ue)"
fi
work=$(dirname "$zip_file")/dist
rm -rf "$work" && mkdir -p "$work/talveros"
"$strip" -o "$work/talveros/talveros.exe" "$exe"
sed 's/$/\r/' "$tools/windows-readme.txt" >"$work/talveros/README.txt"
"$tools/check-windows-exe.sh" --dist "$work/talveros/talveros.exe" "$version"
rm -f "$zip_file"
(cd "$work" && zip -q -r "$zip_file" talveros)
echo "$zip_file"
