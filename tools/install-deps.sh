#!/usr/bin/env bash
# Installs the Debian packages a build needs: "run" for the program, "windows" for the Windows
# cross build, "test" for the test suite (the Windows tests under Wine included) and benchmarks
# as well. As root it installs what is missing; otherwise it says what to install.
set -euo pipefail
what=${1:-run}
pkgs=(cmake ninja-build g++ make)
if [ "$what" = test ]; then
  pkgs+=(pkg-config libvterm-dev libgtest-dev libgmock-dev libbenchmark-dev srecord clang libclang-rt-14-dev binutils)
  # A CUPS scheduler of the print test's own (cupsd with the backends, lp and lpadmin), which the
  # test starts only with its own configuration (cupsd -c FILE -s FILE), never the machine's.
  pkgs+=(cups cups-client)
fi
# MinGW-w64 and zip for the .exe and its zip; Wine and GoogleTest's sources (built with MinGW-w64)
# for the Windows tests. Wine is only ever started through tools/wine-safe.sh: a private mount
# namespace (unshare -m) with every /dev/ttyS* covered by a bind mount, as Wine would otherwise
# open them for COM1, COM2, ...
if [ "$what" = test ] || [ "$what" = windows ]; then
  pkgs+=(mingw-w64 zip)
fi
if [ "$what" = test ]; then
  pkgs+=(wine wine64 googletest)
fi
# ser2net and pyserial: the network-port tests against peers this project did not write. ser2net's
# own configuration names /dev/ttyS0 and /dev/ttyS1 (the machine's console here): its service must
# not start when the package is installed (see below); the tests start ser2net themselves with a
# configuration of their own.
if [ "$what" = test ]; then
  pkgs+=(ser2net python3-serial)
fi
# "deb" (and "test"): building the Debian package and checking its man pages.
if [ "$what" = test ] || [ "$what" = deb ]; then
  pkgs+=(dpkg-dev man-db groff-base gzip)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # No service of a package installed here is started: ser2net's would read the packaged
  # /etc/ser2net.yaml, which opens /dev/ttyS0 and /dev/ttyS1, and cups' would be the machine's own
  # scheduler with the machine's configuration. The Debian way is a policy-rc.d that refuses,
  # kept only for the installation; the tests start both themselves, only as `ser2net -c FILE`
  # and `cupsd -c FILE -s FILE` with files of their own.
  policy=/usr/sbin/policy-rc.d
  own_policy=
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' > "$policy" && chmod 755 "$policy" && own_policy=1
  fi
  status=0
  apt-get install -y -qq "${missing[@]}" >/dev/null || status=$?
  [ -n "$own_policy" ] && rm -f "$policy"
  [ "$status" -eq 0 ] || exit "$status"
else
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
