#!/usr/bin/python3
"""Runs one benchmark program several times, each run a process of its own, and prints each
run's real times (ms) of the benchmarks named, the ratio of each pair within the same run,
and the min and median over the runs.

Usage: bench/ratios.py [--runs N] [--out DIR] PROGRAM OURS:PEER [OURS:PEER ...] [-- ARGS...]
  e.g. bench/ratios.py build/bench/totals_bench BM_GroupSum/1:BM_GroupSumStatement/1
The filter given to the program is made of the names of the pairs; ARGS go to it as well.
With --out, each run's JSON goes to DIR/NAME.runK.json.
"""

import json
import os
import re
import statistics
import subprocess
import sys


def main(argv):
    runs, out = 3, None
    args = argv[1:]
    extra = []
    if "--" in args:
        i = args.index("--")
        args, extra = args[:i], args[i + 1:]
    while args and args[0].startswith("--"):
        if args[0] == "--runs":
            runs = int(args[1])
            args = args[2:]
        elif args[0] == "--out":
            out = args[1]
            args = args[2:]
        else:
            sys.exit(__doc__)
    if len(args) < 2:
        sys.exit(__doc__)
    program, pairs = args[0], [tuple(p.split(":")) for p in args[1:]]
    names = sorted({n for p in pairs for n in p})
    # A benchmark with fixed iterations, real or manual time is named with those after its arguments.
    flt = "^(" + "|".join(re.escape(n) for n in names) + ")(/iterations:[0-9]+)?(/real_time|/manual_time)?$"
    if out:
        os.makedirs(out, exist_ok=True)
    times = {n: [] for n in names}
    for k in range(runs):
        cmd = [program, "--benchmark_filter=" + flt, "--benchmark_format=json"] + extra
        res = subprocess.run(cmd, check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        if out:
            with open(os.path.join(out, "%s.run%d.json" % (os.path.basename(program), k + 1)), "w") as f:
                f.write(res.stdout)
        data = json.loads(res.stdout)
        got = {}
        for b in data["benchmarks"]:
            if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
                continue
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
            name = re.sub(r"(/iterations:[0-9]+)?(/real_time|/manual_time)?$", "", b["name"])
            got[name] = b["real_time"] * scale
        for n in names:
            times[n].append(got.get(n, float("nan")))
        print("run %d: load %s" % (k + 1, " ".join("%.1f" % x for x in data["context"].get("load_avg", []))),
              flush=True)
    for ours, peer in pairs:
        ratios = [a / b for a, b in zip(times[ours], times[peer])]
        print()
        print("| run | %s (ms) | %s (ms) | ratio |" % (ours, peer))
        print("|---|---:|---:|---:|")
        for k in range(runs):
            print("| %d | %.2f | %.2f | %.3f |" % (k + 1, times[ours][k], times[peer][k], ratios[k]))
        print("| min | %.2f | %.2f | %.3f |" % (min(times[ours]), min(times[peer]), min(ratios)))
        print("| median | %.2f | %.2f | %.3f |" % (statistics.median(times[ours]), statistics.median(times[peer]),
                                                  statistics.median(ratios)))


if __name__ == "__main__":
    main(sys.argv)
