#!/usr/bin/env python3
"""Compiles the layer probes (cmake/layer_probes.cmake) with the build's own compile commands.

check-layers.py BUILD_DIR --ok PROBE.cc ... --refused PROBE.cc=HEADER ...

Each --ok probe must compile. Each --refused probe must stop the compiler on its one include, the
header of a layer that is not below the probe's layer: "No such file" (gcc) or "file not found"
(clang) naming that header. Any other outcome, a compile that passes or fails for another reason,
is a failure of the check. Exit 0 when every probe did what it must, 1 otherwise.
"""
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys


def compile_commands(build_dir):
    with open(os.path.join(build_dir, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    by_probe = {}
    for entry in entries:
        path = entry["file"]
        if os.sep + "layer_probes" + os.sep in path:
            by_probe[os.path.basename(path)] = entry
    return by_probe


def syntax_only(entry):
    words = entry.get("arguments") or shlex.split(entry["command"])
    out = []
    skip = False
    for word in words:
        if skip:
            skip = False
            continue
        if word in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if word in ("-c", "-MD", "-MMD"):
            continue
        out.append(word)
    return out + ["-fsyntax-only"]


def run(entry):
    result = subprocess.run(syntax_only(entry), cwd=entry["directory"], capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


def main(argv):
    build_dir = argv[1]
    ok, refused, mode = [], [], None
    for arg in argv[2:]:
        if arg in ("--ok", "--refused"):
            mode = arg
        elif mode == "--ok":
            ok.append(arg)
        elif mode == "--refused":
            probe, header = arg.split("=", 1)
            refused.append((probe, header))
    commands = compile_commands(build_dir)
    missing = [p for p in ok + [p for p, _ in refused] if p not in commands]
    if missing or not ok or not refused:
        print("no compile command for the probes:", " ".join(missing) or "(none given)")
        return 1

    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        ok_runs = {p: pool.submit(run, commands[p]) for p in ok}
        refused_runs = {(p, h): pool.submit(run, commands[p]) for p, h in refused}
        for probe, job in ok_runs.items():
            code, output = job.result()
            if code != 0:
                failures.append(f"{probe}: the layer's own headers do not compile:\n{output}")
        for (probe, header), job in refused_runs.items():
            code, output = job.result()
            stopped_on_it = any(header in line and ("No such file" in line or "file not found" in line)
                                for line in output.splitlines())
            if code == 0:
                failures.append(f"{probe}: #include \"{header}\" compiled; the layers do not hold")
            elif not stopped_on_it:
                failures.append(f"{probe}: failed, but not for want of {header}:\n{output}")
    for failure in failures:
        print(failure)
    print(f"{len(ok)} layers' headers compile, {len(refused)} upward includes checked, "
          f"{len(failures)} wrong")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
