#!/usr/bin/env bash
# Runs a Windows program under Wine so that it cannot reach a serial port of this machine.
#
# Wine maps COM1, COM2, ... to /dev/ttyS0, /dev/ttyS1, ... by itself, and its device manager
# opens every /dev/ttyS* at start-up to see whether it is a real port. On these machines
# /dev/ttyS0 is the system console, which nothing may open. So every Wine process runs here in
# a private mount namespace in which each /dev/ttyS* (and any USB serial device) is covered by
# /dev/null, the COM ports named are mapped under HKLM\Software\Wine\Ports to the given devices
# (COM1 and COM2, if not named, to a name that does not exist), and every other com link of the
# prefix is pointed at such a name and checked before the program starts.
# Anything that cannot be set up ends the run with exit code 77 and a message: never unprotected.
#
# Usage: tools/wine-safe.sh [--prefix DIR] [--com N DEVICE | --comN DEVICE]... [--] PROGRAM [ARGS...]
#   --prefix  the private Wine prefix (default: $TALVEROS_WINEPREFIX or ~/.cache/talveros/wine);
#             it is created on first use; runs on one prefix take turns (a lock)
#   --com N   the Linux device behind COMN (N = 1..256), e.g. a pty of fenk-sim; --com7 DEVICE is
#             the same as --com 7 DEVICE (default: none, for every port)
set -euo pipefail

SKIP=77
say() { echo "wine-safe: $*" >&2; }
skip() { say "$* - not run"; exit "$SKIP"; }

prefix=${TALVEROS_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/talveros/wine}
declare -A com=()  # port number -> device
inside=0
add_port() {  # add_port N DEVICE
  [[ "$1" =~ ^[1-9][0-9]{0,2}$ ]] && [ "$1" -le 256 ] || { say "no COM port number: $1"; exit 2; }
  [ -n "$2" ] || { say "no device given for COM$1"; exit 2; }
  [ -z "${com[$1]+set}" ] || { say "COM$1 is named twice"; exit 2; }
  com[$1]=$2
}
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) [ $# -ge 2 ] || { say "--prefix needs a folder"; exit 2; }; prefix=$2; shift 2 ;;
    --com) [ $# -ge 3 ] || { say "--com needs a number and a device"; exit 2; }; add_port "$2" "$3"; shift 3 ;;
    --com[0-9]*) [ $# -ge 2 ] || { say "$1 needs a device"; exit 2; }; add_port "${1#--com}" "$2"; shift 2 ;;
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
  for n in "${!com[@]}"; do args+=(--com "$n" "${com[$n]}"); done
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
[ -n "${com[1]+set}" ] || com[1]=$nowhere-com1
[ -n "${com[2]+set}" ] || com[2]=$nowhere-com2
for n in "${!com[@]}"; do
  # readlink only follows the links; it opens no device.
  case "${com[$n]} $(readlink -m -- "${com[$n]}")" in
    *"/dev/ttyS"*) skip "COM$n may not be a /dev/ttyS device" ;;
  esac
done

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
# The ports go into the registry first (one import, which also drops ports of earlier runs); the
# Wine server is then started anew, so that its device manager, which makes the COM devices and
# their com links once, at its start, makes them from these entries. That server stays for the
# program, so the links checked below are the ones the program sees. A server of an earlier run
# that is still about (it lingers a few seconds) is ended first.
restart_server() {
  wineserver -k 9>&- 2>/dev/null || true
  wineserver -w 9>&-
  wineserver -p 9>&- || skip "cannot start the Wine server"
}
reg_text() { local t=${1//\\/\\\\}; printf '%s' "${t//\"/\\\"}"; }
ports_file=$WINEPREFIX/.talveros-ports.reg
{
  printf 'REGEDIT4\r\n\r\n[-HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\r\n\r\n'
  printf '[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\r\n'
  for n in "${!com[@]}"; do printf '"COM%s"="%s"\r\n' "$n" "$(reg_text "${com[$n]}")"; done
} >"$ports_file"
trap 'wineserver -k 9>&- 2>/dev/null || true' EXIT
restart_server
(cd "$WINEPREFIX" && wine reg import "${ports_file##*/}" >/dev/null 2>&1 9>&-) || skip "cannot map the COM ports in the registry"
restart_server
wine reg query 'HKLM\Software\Wine\Ports' >"$ports_file.now" 2>/dev/null 9>&- || skip "cannot read the COM ports back"
for n in "${!com[@]}"; do
  grep -qiF "COM$n    REG_SZ    ${com[$n]}" "$ports_file.now" || skip "COM$n is not mapped in the registry"
  ln -sfn "${com[$n]}" "$WINEPREFIX/dosdevices/com$n"
done
# Wine's own links for further ports (its /dev/ttyS devices, or a link an earlier run left behind)
# lead nowhere: a port not named here reaches no device.
for link in "$WINEPREFIX"/dosdevices/com*; do
  n=${link##*/com}
  [ -n "$n" ] && [ -n "${com[$n]+set}" ] || ln -sfn "$nowhere-${link##*/}" "$link"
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
