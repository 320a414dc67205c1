#!/usr/bin/env bash
# Builds the Debian package from a build directory and checks it: the files it holds and nothing
# else, the dependencies it declares, the programs running from it, the man pages rendering
# without a warning, and (as root, in a private mount namespace with overlays over /usr, /var and
# /etc, so that the machine is left as it was) an installation with dpkg -i.
# Usage: check-deb.sh BUILD_DIR VERSION. Exit 77: the tools are missing here (skipped).
set -euo pipefail
build=$1
version=$2
for tool in cpack dpkg-deb dpkg-shlibdeps man groff; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (tools/install-deps.sh test)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(find "$work/out" -maxdepth 1 -name '*.deb')
[ "$(printf '%s\n' "$deb" | wc -l)" -eq 1 ] && [ -n "$deb" ] || fail "expected one .deb, got: $deb"
echo "package: $(basename "$deb")"

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
expected=$(printf '%s\n' ./usr/bin/fenk-sim ./usr/bin/talveros ./usr/share/doc/talveros/README.md \
  ./usr/share/man/man1/fenk-sim.1.gz ./usr/share/man/man1/talveros.1.gz | sort)
[ "$files" = "$expected" ] || fail "package contents differ:"$'\n'"$(diff <(echo "$expected") <(echo "$files"))"

[ "$(dpkg-deb -f "$deb" Package)" = talveros ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version), not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6; do
  [[ ", $depends" == *", $lib "* || ", $depends" == *", $lib" ]] || fail "Depends lacks $lib: $depends"
done

dpkg-deb -x "$deb" "$work/root"
out=$("$work/root/usr/bin/talveros" --version) || fail "talveros --version from the package"
[ "$out" = "TALVEROS $version" ] || fail "talveros --version says: $out"
"$work/root/usr/bin/fenk-sim" --help 2>/dev/null || fail "fenk-sim --help from the package"

for page in talveros fenk-sim; do
  file="$work/root/usr/share/man/man1/$page.1.gz"
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page.1 renders with warnings:"$'\n'"$warnings"
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$file" 2>/dev/null)
  for section in NAME ÜBERSICHT BESCHREIBUNG OPTIONEN DATEIEN EXIT-STATUS; do
    grep -q "^$section" <<<"$text" || fail "$page.1 has no section $section"
  done
done
grep -q -- "--list-ports" <<<"$(LC_ALL=C.UTF-8 man -l "$work/root/usr/share/man/man1/talveros.1.gz" 2>/dev/null)" ||
  fail "talveros.1 does not describe --list-ports"

if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null; then
  echo "installation not tried: needs root and unshare"
  exit 0
fi
mkdir -p "$work/overlay"
rc=0
unshare -m --propagation private bash -euc '
  work=$1 deb=$2
  mount -t tmpfs tmpfs "$work/overlay"
  for d in usr var etc; do
    mkdir -p "$work/overlay/$d/up" "$work/overlay/$d/work"
    mount -t overlay overlay -o "lowerdir=/$d,upperdir=$work/overlay/$d/up,workdir=$work/overlay/$d/work" "/$d" || exit 90
  done
  dpkg --no-triggers -i "$deb" >/dev/null
  [ "$(PATH=/usr/bin:/bin talveros --version)" = "TALVEROS $3" ] || { echo "talveros --version from PATH"; exit 1; }
  LC_ALL=C.UTF-8 MANWIDTH=80 man talveros 2>/dev/null | grep -q "^EXIT-STATUS" || { echo "man talveros"; exit 1; }
' _ "$work" "$deb" "$version" >"$work/install.log" 2>&1 || rc=$?
if [ $rc -eq 90 ]; then
  echo "installation not tried: no overlay mounts here"
  exit 0
fi
[ $rc -eq 0 ] || { cat "$work/install.log"; fail "installing the package with dpkg -i"; }
echo "installed with dpkg -i in a private namespace: talveros --version and man talveros work"
