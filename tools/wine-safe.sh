#!/usr/bin/env bash
# Runs a Windows program under Wine so that it cannot reach a serial port of this machine.
#
# Wine maps COM1, COM2, ... to /dev/ttyS0, /dev/ttyS1, ... by itself, and its device manager
# opens every /dev/ttyS* at start-up to see whether it is a real port. On these machines
# /dev/ttyS0 is the system console, which nothing may open. So every Wine process runs here in
# a private mount namespace in which each /dev/ttyS* (and any USB serial device) is covered by
# /dev/null, COM1 and COM2 are mapped under HKLM\Software\Wine\Ports to the given devices (or to a
# name that does not exist), and the prefix's own com links are checked before the program starts.
# Anything that cannot be set up ends the run with exit code 77 and a message: never unprotected.
#
# Usage: tools/wine-safe.sh [--prefix DIR] [--com1 DEVICE] [--com2 DEVICE] [--] PROGRAM [ARGS...]
#   --prefix  the private Wine prefix (default: $TALVEROS_WINEPREFIX or ~/.cache/talveros/wine);
#             it is created on first use; runs on one prefix take turns (a lock)
#   --com1/2  the Linux device behind COM1/COM2, e.g. a pty of fenk-sim (default: none)
set -euo pipefail

SKIP=77
say() { echo "wine-safe: $*" >&2; }
skip() { say "$* - not run"; exit "$SKIP"; }

prefix=${TALVEROS_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/talveros/wine}
com1="" com2="" inside=0
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) prefix=$2; shift 2 ;;
    --com1) com1=$2; shift 2 ;;
    --com2) com2=$2; shift 2 ;;
    --inside-namespace) inside=1; shift ;;
    --) shift; break ;;
    -*) say "unknown option $1"; exit 2 ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { say "no program given"; exit 2; }

if [ "$inside" -eq 0 ]; then
  command -v wine >/dev/null || skip "wine is not installed"
  command -v unshare >/dev/null || skip "unshare is not available"
  [ "$(id -u)" -eq 0 ] || skip "a private mount namespace needs root"
  args=(--prefix "$prefix")
  [ -n "$com1" ] && args+=(--com1 "$com1")
  [ -n "$com2" ] && args+=(--com2 "$com2")
  exec unshare --mount --propagation private -- "$0" --inside-namespace "${args[@]}" -- "$@"
fi

# From here on: inside the private namespace. Nothing done here is seen outside it.
mount --make-rprivate / || skip "cannot make the mounts private"
harmless=/dev/null
harmless_id=$(stat -c %t:%T "$harmless")
shopt -s nullglob
ports=(/dev/ttyS* /dev/ttyUSB* /dev/ttyACM*)
for dev in "${ports[@]}"; do
  # stat and mount only look at the node; neither opens the device.
  mount --bind "$harmless" "$dev" || skip "cannot cover $dev"
done
for dev in "${ports[@]}"; do
  [ "$(stat -c %t:%T "$dev")" = "$harmless_id" ] || skip "$dev is still a serial device"
done

# Something that does not exist stands in for a port the caller did not name.
nowhere=/nonexistent/talveros-no-port
[ -n "$com1" ] || com1=$nowhere-com1
[ -n "$com2" ] || com2=$nowhere-com2
case "$com1$com2" in *"/dev/ttyS"*) skip "COM1/COM2 may not be a /dev/ttyS device" ;; esac

export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
# No Mono and Gecko installers, no window: the console program talks to the terminal it runs in.
export WINEDLLOVERRIDES="mscoree=;mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"
exec 9>"$WINEPREFIX/.talveros-lock"
flock 9

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  say "creating the Wine prefix $WINEPREFIX"
  wineboot -i >/dev/null 2>&1 9>&- || skip "wineboot failed"
fi
# One Wine server of this namespace for the set-up and the program: its device manager makes the
# com links once, at its start, so the links checked below are the ones the program sees. A server
# of an earlier run that is still about (it lingers a few seconds) is ended first.
wineserver -k 9>&- 2>/dev/null || true
wineserver -w 9>&-
wineserver -p 9>&- || skip "cannot start the Wine server"
trap 'wineserver -k 9>&- 2>/dev/null || true' EXIT

map_port() {  # map_port N DEVICE
  wine reg add 'HKLM\Software\Wine\Ports' /v "COM$1" /t REG_SZ /d "$2" /f >/dev/null 2>&1 9>&- \
    || skip "cannot map COM$1 in the registry"
  ln -sfn "$2" "$WINEPREFIX/dosdevices/com$1"
}
map_port 1 "$com1"
map_port 2 "$com2"
# Wine's own links for further ports must not lead to a /dev/ttyS device either.
for link in "$WINEPREFIX"/dosdevices/com*; do
  target=$(readlink "$link" || true)
  case "$target" in
    /dev/ttyS*) ln -sfn "$nowhere-${link##*/}" "$link" ;;
  esac
done
for link in "$WINEPREFIX"/dosdevices/com*; do
  case "$(readlink "$link" || true)" in
    /dev/ttyS*) skip "$link still leads to a serial device" ;;
  esac
done

# This shell keeps the lock while the program runs (the next run on this prefix waits for it);
# Wine's own processes, which may outlive the program for a while, do not get it.
wine "$@" 9>&- <&0 &
program=$!
trap 'kill -TERM "$program" 2>/dev/null' TERM HUP INT
status=0
wait "$program" || status=$?
# A signal ends the wait early: wait once more for the program's own end.
while kill -0 "$program" 2>/dev/null; do wait "$program" || status=$?; done
exit "$status"
