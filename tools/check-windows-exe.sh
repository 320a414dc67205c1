#!/usr/bin/env bash
# Checks talveros.exe with the cross toolchain's own tools: it is a 64-bit console program whose
# resources hold the version information (product name, version, description, copyright) and the
# application manifest (Windows 10 as supported system, long-path aware, run as invoker); with
# --dist also that it carries no debug sections (the shipped, stripped .exe).
# Usage: check-windows-exe.sh [--dist] EXE [VERSION]. Exit 77: the MinGW-w64 tools are missing.
set -euo pipefail
dist=no
if [ "${1:-}" = --dist ]; then dist=yes; shift; fi
exe=$1
version=${2:-1.0}
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
windres=${WINDRES:-x86_64-w64-mingw32-windres}
for tool in "$objdump" "$windres"; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (tools/install-deps.sh windows)"; exit 77; }
done
fail() { echo "FAIL: $exe: $*" >&2; exit 1; }
[ -f "$exe" ] || fail "no such file"

headers=$("$objdump" -f -h "$exe")
grep -q "file format pei-x86-64" <<<"$headers" || fail "not a 64-bit Windows program"
grep -qE '^ +[0-9]+ \.rsrc ' <<<"$headers" || fail "no resource section"
subsystem=$("$objdump" -p "$exe" | awk '$1 == "Subsystem" {print $2}')
[ "$subsystem" = 00000003 ] || fail "subsystem $subsystem, not the console (3)"
if [ $dist = yes ]; then
  debug=$(awk '$2 ~ /^\.debug/ {print $2}' <<<"$headers" | tr '\n' ' ')
  [ -z "$debug" ] || fail "debug sections in the shipped program: $debug"
fi

# The resources read back from the program, as resource script text.
rc=$("$windres" --input-format=coff --output-format=rc -i "$exe" 2>&1) || fail "windres cannot read the resources: $rc"
expect() { grep -qF -- "$1" <<<"$rc" || fail "resources lack $2 ($1)"; }
major=${version%%.*} minor=${version#*.}
expect "FILEVERSION $major, $minor, 0, 0" "the file version"
expect "PRODUCTVERSION $major, $minor, 0, 0" "the product version"
expect 'VALUE "ProductName", "TALVEROS"' "the product name"
expect "VALUE \"ProductVersion\", \"$version\"" "the product version text"
expect 'VALUE "FileDescription", "TALVEROS EPROM-Datenstation"' "the file description"
expect 'VALUE "LegalCopyright", "Copyright (C) ' "the copyright"
expect 'VALUE "OriginalFilename", "talveros.exe"' "the file name"

# The manifest (resource type 24, id 1) comes back as the bytes of a user-defined resource; its
# text is put together again from the quoted pieces (windres doubles a quote inside them).
manifest=$(awk '/^1 24/ {on = 1; next} on && /^END/ {exit} on' <<<"$rc" |
  sed -n 's/^[^"]*"\(.*\)"[^"]*$/\1/p' | sed 's/""/"/g; s/\\[rnt]//g' | tr -d '\n')
[ -n "$manifest" ] || fail "no application manifest (RT_MANIFEST 1)"
grep -q '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' <<<"$manifest" ||
  fail "the manifest does not name Windows 10 as supported system"
grep -q '<longPathAware[^>]*>true</longPathAware>' <<<"$manifest" || fail "the manifest is not long-path aware"
grep -q 'requestedExecutionLevel level="asInvoker"' <<<"$manifest" || fail "the manifest does not run as invoker"
echo "$exe: version $version resources and manifest in place$([ $dist = yes ] && echo ", no debug sections")"
