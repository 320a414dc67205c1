#!/usr/bin/python3
# CPU of talveros.exe under Wine (and of the rest of its Wine prefix) while it waits for a FENK
# whose function run never finishes ("Bitte warten... Funktion wird ausgefuert !"): fenk-sim with
# "hang on", the program started through tools/wine-safe.sh with COM1 on the simulator's pty.
# Wine is never started any other way here: Wine maps COM1, COM2, ... to /dev/ttyS0, ... by
# itself, and /dev/ttyS0 may be the machine's console. tools/wine-safe.sh runs it in a private
# mount namespace (unshare -m) in which every /dev/ttyS*, /dev/ttyUSB* and /dev/ttyACM* is covered
# by a bind mount of /dev/null and only COM1 leads to the simulator's pty; where it cannot set
# that up it ends with 77 and nothing is measured.
#   bench/wine_wait_cpu.py WORKTREE EXE WINEPREFIX [SECONDS]
# e.g. bench/wine_wait_cpu.py $PWD $PWD/build-windows/talveros.exe $PWD/build-windows/wine 10
# (needs build/fenk-sim; the run folder is a fresh temporary directory)
import fcntl, os, pty, re, select, shutil, struct, subprocess, sys, tempfile, termios, time

worktree, exe, prefix = sys.argv[1], sys.argv[2], sys.argv[3]
seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 10
run = tempfile.mkdtemp(prefix="talveros-wine-cpu-")
sim = subprocess.Popen([worktree + "/build/fenk-sim", "--link", "COM1"], cwd=run,
                       stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
for _ in range(50):
    if os.path.islink(run + "/COM1"): break
    time.sleep(0.1)
sim_pty = os.readlink(run + "/COM1")
sim.stdin.write(b"hang on\n"); sim.stdin.flush()

pid, fd = pty.fork()
if pid == 0:
    os.chdir(run)
    os.environ["TERM"] = "xterm"
    os.execv(worktree + "/tools/wine-safe.sh",
             ["wine-safe.sh", "--prefix", prefix, "--com1", sim_pty, "--", exe])
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
out = b""
def pump(t):
    global out
    end = time.time() + t
    while time.time() < end:
        r, _, _ = select.select([fd], [], [], 0.05)
        if r:
            try: out += os.read(fd, 65536)
            except OSError: return
def wait_for(text, limit=120):
    global out
    start = len(out)
    end = time.time() + limit
    while time.time() < end:
        pump(0.1)
        if text.encode() in re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", out[start:]): return True
    print("no", text, file=sys.stderr); return False
def send(k): os.write(fd, k.encode())

def prefix_processes():
    pids = []
    for p in os.listdir("/proc"):
        if not p.isdigit(): continue
        try:
            env = open(f"/proc/{p}/environ", "rb").read().split(b"\0")
        except OSError: continue
        if ("WINEPREFIX=" + prefix).encode() in env: pids.append(p)
    return pids
def cpu_ticks(pids):
    total = 0
    for p in pids:
        try:
            f = open(f"/proc/{p}/stat").read().rsplit(")", 1)[1].split()
            total += int(f[11]) + int(f[12])
        except OSError: pass
    return total
def names(pids):
    n = []
    for p in pids:
        try: n.append(open(f"/proc/{p}/comm").read().strip())
        except OSError: pass
    return n

ok = wait_for("Auswahl:", 180)
pump(2)
send("1"); ok = ok and wait_for("AM27C256", 60)
pump(1)
send("A"); ok = ok and wait_for("Additive Summe", 30)
pump(1)
send("1"); ok = ok and wait_for("Bitte warten", 30)
pump(1)
pids = prefix_processes()
hz = os.sysconf("SC_CLK_TCK")
per = {p: cpu_ticks([p]) for p in pids}
t0 = time.time(); c0 = cpu_ticks(pids)
pump(seconds)
t1 = time.time(); c1 = cpu_ticks(pids)
print(f"screen reached: {ok}; {len(pids)} processes of the prefix ({', '.join(sorted(set(names(pids))))})")
for p in pids:
    d = cpu_ticks([p]) - per[p]
    if d: print(f"  {names([p])[0] if names([p]) else p}: {100.0 * d / hz / (t1 - t0):.1f} % of a core")
print(f"CPU while waiting for the busy FENK: {100.0 * (c1 - c0) / hz / (t1 - t0):.1f} % of a core over {t1 - t0:.1f} s")
send("\x1b"); pump(3); send("\x1b"); pump(2); send("\x1b"); pump(2); send("J"); pump(5)
try: os.kill(pid, 15)
except OSError: pass
sim.stdin.write(b"quit\n"); sim.stdin.flush(); sim.wait(5)
shutil.rmtree(run, ignore_errors=True)
