#!/usr/bin/env python3
"""Runs vorlan on a ladder of generated data sets and writes the figures into bench/RESULTS.md.

For every size of the ladder (species x 150 specimens x 20 landmarks, two-dimensional) it times a
default run, a run with -y and a run with -r 100 (the last two only when this build computes
them), several times each, and records the median wall time, CPU time (user + system of vorlan
and the tnt runs it starts) and peak resident memory, taken by /usr/bin/time around each
run (see run_once). Then the checks of a large analysis:
-y -r 100 against a default run on 100 species, -r 30 on all cores against one core (taskset -c 0)
with the output files compared byte for byte, -y against a default run, a default run on
400 species x 60 specimens, and the time to read a 100-species x 150-specimen TPS file.

    bench/run_benchmarks.py              # the whole ladder, 3 runs each (long: tens of minutes)
    bench/run_benchmarks.py --quick      # 25 and 50 species, 1 run each, -r 10: a smoke test
    bench/run_benchmarks.py --baseline ../old/build   # also times an earlier build side by side
    bench/run_benchmarks.py --scale --baseline ../old/build   # the large-analysis rows (see below)
    bench/run_benchmarks.py --scale --quick                    # the same rows on small data, a smoke test

With --scale it measures instead the rows of a large analysis, each build run alternately with the
baseline when one is given: a ladder of default runs on species x 40 specimens x 20 landmarks up to
2000 species with the growth exponents; the 1000-species run against the 100-species run; -r 100 on
400 species x 60 specimens against a default run of the same data; -r 30 on 100 x 150 on both cores
against taskset -c 0 (output files compared); and the peak memory that a second resampling thread
adds. Those figures go between the "scale" markers of RESULTS.md.

Build vorlan in Release first (make build). The figures replace the part of RESULTS.md between
the "measured" markers; the rest of the file (profiles, notes) is kept as it is.
"""
import argparse
import hashlib
import math
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
BEGIN = "<!-- measured:begin -->"
END = "<!-- measured:end -->"
SCALE_BEGIN = "<!-- scale:begin -->"
SCALE_END = "<!-- scale:end -->"


def dataset(work, species, specimens, landmarks=20, seed=1):
    """Generates (once) a data set and returns the paths of its TPS and tree files."""
    stem = os.path.join(work, "data_%d_%d_%d_%d" % (species, specimens, landmarks, seed))
    if not os.path.exists(stem + ".tre"):
        subprocess.run([sys.executable, os.path.join(HERE, "make_dataset.py"), "--species", str(species),
                        "--specimens", str(specimens), "--landmarks", str(landmarks), "--seed", str(seed),
                        stem], check=True)
    return stem + ".tps", stem + ".tre"


class Measure:
    def __init__(self, wall, cpu, peak_kb, outputs):
        self.wall = wall
        self.cpu = cpu
        self.peak_kb = peak_kb
        self.outputs = outputs  # file name -> sha256 of every file the run left


def thread_env(threads):
    env = dict(os.environ)
    if threads is not None:
        env["VORLAN_THREADS"] = str(threads)
    return env


TIME = "/usr/bin/time"


def run_once(vorlan, data, options, prefix=(), env=None):
    """One run of vorlan in a fresh folder; returns its Measure, or raises on failure.

    CPU time and peak memory come from /usr/bin/time around the run: the kernel's peak of a child
    that Python forks counts the pages of the Python process it was copied from until it starts
    vorlan (tens of MiB, more than a small run's own peak), while /usr/bin/time's child is a copy
    of a small program. Without /usr/bin/time the script falls back to wait4 on its own child,
    whose peaks are then too high for small runs."""
    tps, tre = data
    folder = tempfile.mkdtemp(prefix="vorlan-bench-")
    try:
        command = list(prefix) + [vorlan, "-i", tps, "-t", tre, "-u", "out"] + list(options)
        usage_path = os.path.join(folder, "..", os.path.basename(folder) + ".usage")
        timed = os.access(TIME, os.X_OK)
        if timed:
            command = [TIME, "-f", "%M %U %S", "-o", usage_path] + command
        with tempfile.TemporaryFile() as out_file, tempfile.TemporaryFile() as err_file:
            start = time.monotonic()
            child = subprocess.Popen(command, cwd=folder, stdout=out_file, stderr=err_file, env=env)
            # wait4 gives the resource usage of the child and of the tnt runs it waited for.
            _, status, usage = os.wait4(child.pid, 0)
            wall = time.monotonic() - start
            child.returncode = os.waitstatus_to_exitcode(status)
            if child.returncode != 0:
                out_file.seek(0)
                err_file.seek(0)
                raise RuntimeError("vorlan %s failed (%d):\n%s\n%s" % (
                    " ".join(options), child.returncode, out_file.read().decode(errors="replace"),
                    err_file.read().decode(errors="replace")))
        cpu = usage.ru_utime + usage.ru_stime
        peak_kb = usage.ru_maxrss
        if timed:
            with open(usage_path) as f:
                fields = f.read().split()[-3:]
            os.remove(usage_path)
            peak_kb = int(fields[0])
            cpu = float(fields[1]) + float(fields[2])
        outputs = {}
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), "rb") as f:
                outputs[name] = hashlib.sha256(f.read()).hexdigest()
        return Measure(wall, cpu, peak_kb, outputs)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


class Summary:
    def __init__(self, measures):
        self.runs = len(measures)
        self.wall = statistics.median(m.wall for m in measures)
        self.cpu = statistics.median(m.cpu for m in measures)
        self.peak_mb = statistics.median(m.peak_kb for m in measures) / 1024.0
        self.outputs = measures[0].outputs

    def cells(self):
        return "%.3f | %.3f | %.1f" % (self.wall, self.cpu, self.peak_mb)


def measure(vorlan, data, options, repeats, label, prefix=(), env=None):
    measures = []
    for i in range(repeats):
        m = run_once(vorlan, data, options, prefix, env)
        print("  %s run %d: %.3f s wall, %.3f s cpu, %.1f MB" % (label, i + 1, m.wall, m.cpu, m.peak_kb / 1024),
              flush=True)
        measures.append(m)
    return Summary(measures)


def measure_side_by_side(vorlan, data, first, second, repeats):
    """Runs two commands alternately (first, second, first, ...) so that both see the same load;
    each is (label, options, prefix). Returns both Summaries and the median of the ratios of the
    second's wall time to the first's, pair by pair."""
    runs = ([], [])
    for i in range(repeats):
        for k, (label, options, prefix) in enumerate((first, second)):
            m = run_once(vorlan, data, options, prefix)
            print("  %s run %d: %.3f s wall, %.3f s cpu, %.1f MB" % (label, i + 1, m.wall, m.cpu,
                                                                    m.peak_kb / 1024), flush=True)
            runs[k].append(m)
    ratio = statistics.median(b.wall / a.wall for a, b in zip(runs[0], runs[1]))
    return Summary(runs[0]), Summary(runs[1]), ratio


def computes(vorlan, data, option):
    """Whether this build computes an analysis (earlier versions said on stderr that they did not)."""
    tps, tre = data
    folder = tempfile.mkdtemp(prefix="vorlan-bench-")
    try:
        result = subprocess.run([vorlan, "-i", tps, "-t", tre, "-u", "out"] + option, cwd=folder,
                                capture_output=True)
        return result.returncode == 0 and b"is not computed by this version" not in result.stderr
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def exponent(small, large, t_small, t_large):
    if t_small <= 0 or t_large <= 0:
        return float("nan")
    return math.log(t_large / t_small) / math.log(large / small)


def machine_lines():
    model = platform.processor() or "unknown"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    cores = os.cpu_count()
    allowed = len(os.sched_getaffinity(0))
    load = os.getloadavg()
    commit = subprocess.run(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"], capture_output=True,
                            text=True).stdout.strip() or "unknown"
    return [
        "- Machine: %s, %d cores (%d usable by this process), load average %.2f %.2f %.2f at the start"
        % (model, cores, allowed, load[0], load[1], load[2]),
        "- Commit %s, measured %s UTC; vorlan built in Release (make build)" % (
            commit, time.strftime("%Y-%m-%d %H:%M", time.gmtime())),
    ]


def read_timing(vorlan, data, repeats):
    """Times readDataFile on the file with the bench-only reader harness, built on request."""
    build = os.path.dirname(os.path.dirname(vorlan))
    harness = os.path.join(os.path.dirname(vorlan), "vorlan_read_bench")
    if os.path.exists(os.path.join(build, "CMakeCache.txt")):
        subprocess.run(["cmake", "--build", build, "--target", "vorlan_read_bench"], capture_output=True)
    if not os.path.exists(harness):
        return "the reader harness could not be built"
    result = subprocess.run([harness, data[0], str(repeats)], capture_output=True, text=True)
    return result.stdout.strip().replace(data[0], os.path.basename(data[0]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vorlan", default=os.path.join(ROOT, "build", "bin", "vorlan"))
    parser.add_argument("--quick", action="store_true", help="a short smoke run of the script")
    parser.add_argument("--repeats", type=int, default=None, help="runs per measurement (default 3)")
    parser.add_argument("--work", default=None, help="folder for the generated data sets")
    parser.add_argument("--results", default=os.path.join(HERE, "RESULTS.md"))
    parser.add_argument("--largest-support", type=int, default=400,
                        help="the largest species count of the ladder timed with -y and -r")
    parser.add_argument("--scale", action="store_true", help="measure the rows of a large analysis")
    parser.add_argument("--largest", type=int, default=2000, help="the largest species count of the --scale ladder")
    parser.add_argument("--baseline", default=None,
                        help="build folder of an earlier version (its bin/ holds vorlan, tnt and "
                             "vorlan_read_bench), timed side by side with this one")
    args = parser.parse_args()

    vorlan = os.path.abspath(args.vorlan)
    baseline = os.path.join(os.path.abspath(args.baseline), "bin", "vorlan") if args.baseline else None
    if args.scale:
        work = args.work or os.path.join(tempfile.gettempdir(), "vorlan-bench-data")
        os.makedirs(work, exist_ok=True)
        lines = measure_scale(vorlan, baseline, work, args.quick, args.repeats or (1 if args.quick else 3),
                              args.largest)
        write_results(args.results, lines, SCALE_BEGIN, SCALE_END)
        print("\n".join(lines))
        return
    repeats = args.repeats or (1 if args.quick else 3)
    ladder = [25, 50] if args.quick else [25, 50, 100, 200, 400]
    replicates = 10 if args.quick else 100
    check_size = 50 if args.quick else 100
    work = args.work or os.path.join(tempfile.gettempdir(), "vorlan-bench-data")
    os.makedirs(work, exist_ok=True)

    small = dataset(work, 25, 150)
    modes = [("default", [])]
    has_decay = computes(vorlan, small, ["-y"])
    has_resampling = computes(vorlan, small, ["-r", "2"])
    if has_decay:
        modes.append(("-y", ["-y"]))
    if has_resampling:
        modes.append(("-r %d" % replicates, ["-r", str(replicates)]))

    lines = [BEGIN, "", "### Measured figures", ""] + machine_lines()
    lines += ["- Medians of %d run(s) each; wall and CPU time in seconds, peak resident memory in MB" % repeats,
              "- The machine is shared with other work, so absolute times drift between runs; ratios are "
              "measured side by side in one run of this script", ""]

    ladder_results = {}
    lines += ["#### Ladder: species x 150 specimens x 20 landmarks, 2D", "",
              "| species | run | wall (s) | CPU (s) | peak (MB) |", "|---|---|---|---|---|"]
    for species in ladder:
        data = dataset(work, species, 150)
        for name, options in modes:
            if name != "default" and species > args.largest_support:
                continue
            print("%d species, %s" % (species, name), flush=True)
            summary = measure(vorlan, data, options, repeats, name)
            ladder_results[(species, name)] = summary
            lines.append("| %d | %s | %s |" % (species, name, summary.cells()))
    lines.append("")

    lines += ["#### Growth of a default run (exponent of the time between sizes)", "",
              "| species | wall time exponent | CPU time exponent |", "|---|---|---|"]
    steps = list(zip(ladder, ladder[1:]))
    if 50 in ladder and 400 in ladder:
        steps.append((50, 400))
    for a, b in steps:
        first, last = ladder_results[(a, "default")], ladder_results[(b, "default")]
        lines.append("| %d to %d | %.2f | %.2f |" % (a, b, exponent(a, b, first.wall, last.wall),
                                                     exponent(a, b, first.cpu, last.cpu)))
    lines.append("")

    lines += ["#### Checks on %d species x 150 specimens" % check_size, ""]
    data = dataset(work, check_size, 150)
    default = ladder_results.get((check_size, "default")) or measure(vorlan, data, [], repeats, "default")
    lines.append("- default run: %.3f s wall, %.1f MB peak" % (default.wall, default.peak_mb))
    if has_decay:
        decay = ladder_results.get((check_size, "-y")) or measure(vorlan, data, ["-y"], repeats, "-y")
        lines.append("- -y: %.3f s wall, %.1f MB peak; %.2f x the default run (target: at most 1.5 x)"
                     % (decay.wall, decay.peak_mb, decay.wall / default.wall))
    if has_decay and has_resampling:
        alone, both, ratio = measure_side_by_side(
            vorlan, data, ("default", [], ()), ("-y -r", ["-y", "-r", str(replicates)], ()), repeats)
        lines.append("- -y -r %d: %.3f s wall, %.3f s CPU, %.1f MB peak (target: under 150 MB); "
                     "%.2f x the default run timed alternately with it (%.3f s; target: at most 15 x)"
                     % (replicates, both.wall, both.cpu, both.peak_mb, ratio, alone.wall))
    if computes(vorlan, small, ["--penalties"]):
        alone, grid, ratio = measure_side_by_side(
            vorlan, data, ("default", [], ()), ("--penalties", ["--penalties"], ()), repeats)
        lines.append("- --penalties: %.3f s wall, %.3f s CPU, %.1f MB peak; %.2f x the default run timed "
                     "alternately with it (%.3f s; target: at most 3 x)"
                     % (grid.wall, grid.cpu, grid.peak_mb, ratio, alone.wall))
    if has_resampling:
        count = 10 if args.quick else 30
        all_cores, one_core, ratio = measure_side_by_side(
            vorlan, data, ("-r %d, all cores" % count, ["-r", str(count)], ()),
            ("-r %d, taskset -c 0" % count, ["-r", str(count)], ["taskset", "-c", "0"]), repeats)
        same = "identical" if all_cores.outputs == one_core.outputs else "DIFFERENT"
        lines.append("- -r %d, timed alternately: %.3f s wall (%.3f s CPU) on all cores, %.3f s (%.3f s CPU) "
                     "on one core (taskset -c 0): %.2f x faster (median of the pairs' ratios; target: at "
                     "least 1.7 x on 2 cores); output files %s"
                     % (count, all_cores.wall, all_cores.cpu, one_core.wall, one_core.cpu, ratio, same))
    lines.append("")

    wide = 100 if args.quick else 400
    print("%d species x 60 specimens" % wide, flush=True)
    wide_data = dataset(work, wide, 60)
    large = measure(vorlan, wide_data, [], repeats, "default")
    lines += ["#### Default run on %d species x 60 specimens" % wide, "",
              "- %.3f s wall, %.3f s CPU, %.1f MB peak (target: under 150 MB)"
              % (large.wall, large.cpu, large.peak_mb), ""]

    lines += ["#### Reading a %d-species x 150-specimen TPS file" % check_size, "",
              "- this build: " + read_timing(vorlan, data, 9)]
    if args.baseline:
        lines.append("- baseline: " + read_timing(baseline, data, 9))
    lines.append("")

    if args.baseline:
        lines += ["#### This build against the baseline build, run alternately", "",
                  "| data | build | wall (s) | CPU (s) | peak (MB) |", "|---|---|---|---|---|"]
        for label, sample in (("%d x 150" % check_size, data), ("%d x 60" % wide, wide_data)):
            ours, theirs = [], []
            for i in range(repeats):
                ours.append(run_once(vorlan, sample, []))
                theirs.append(run_once(baseline, sample, []))
            for build, measures in (("this", ours), ("baseline", theirs)):
                lines.append("| %s | %s | %s |" % (label, build, Summary(measures).cells()))
        lines.append("")
    lines.append(END)

    write_results(args.results, lines)
    print("\n".join(lines))


def alternate(builds, data, options, repeats, prefix=(), env=None):
    """Runs each build in turn, `repeats` rounds; returns a Summary per build and the measures."""
    runs = [[] for _ in builds]
    for i in range(repeats):
        for k, (label, vorlan) in enumerate(builds):
            m = run_once(vorlan, data, options, prefix, env)
            print("  %s %s run %d: %.3f s wall, %.3f s cpu, %.1f MB" % (
                label, " ".join(options) or "default", i + 1, m.wall, m.cpu, m.peak_kb / 1024), flush=True)
            runs[k].append(m)
    return [Summary(r) for r in runs], runs


def pair_ratio(first, second):
    """Median over rounds of second's wall time over first's."""
    return statistics.median(b.wall / a.wall for a, b in zip(first, second))


def measure_scale(vorlan, baseline, work, quick, repeats, largest):
    """The rows of a large analysis, this build and the baseline side by side."""
    builds = [("this", vorlan)] + ([("baseline", baseline)] if baseline else [])
    names = [label for label, _ in builds]
    ladder = [25, 50, 100] if quick else [s for s in (100, 200, 400, 800, 1000, 2000) if s <= largest]
    specimens = 20 if quick else 40
    lines = [SCALE_BEGIN, "", "### Large analyses", ""] + machine_lines()
    lines += ["- Medians of %d alternating round(s): the builds (%s) run one after the other in every round; "
              "wall and CPU time in seconds, peak resident memory in MiB" % (repeats, ", ".join(names)), ""]

    def cells(summary):
        return "%.2f | %.2f | %.1f" % (summary.wall, summary.cpu, summary.peak_mb)

    header = "| " + " | ".join("%s wall | %s CPU | %s peak" % (n, n, n) for n in names) + " |"
    rule = "|---" * (1 + 3 * len(names)) + "|"
    lines += ["#### Default runs: species x %d specimens x 20 landmarks" % specimens, "",
              "| species " + header, rule]
    defaults = {}
    for species in ladder:
        data = dataset(work, species, specimens)
        print("%d species x %d specimens, default" % (species, specimens), flush=True)
        summaries, runs = alternate(builds, data, [], repeats)
        defaults[species] = (summaries, runs)
        lines.append("| %d | %s |" % (species, " | ".join(cells(x) for x in summaries)))
    lines += ["", "Growth exponents of the wall time (and CPU time) between sizes:", ""]
    lines += ["| species | " + " | ".join("%s wall | %s CPU" % (n, n) for n in names) + " |",
              "|---" * (1 + 2 * len(names)) + "|"]
    for a, b in zip(ladder, ladder[1:]):
        row = []
        for k in range(len(builds)):
            first, last = defaults[a][0][k], defaults[b][0][k]
            row.append("%.2f | %.2f" % (exponent(a, b, first.wall, last.wall), exponent(a, b, first.cpu, last.cpu)))
        lines.append("| %d to %d | %s |" % (a, b, " | ".join(row)))
    small = 100 if 100 in defaults and not quick else ladder[0]
    large = 1000 if 1000 in defaults else ladder[-1]
    lines += ["", "%d species against %d species, median of the rounds' ratios (aim: at most 15 x):" % (large, small), ""]
    for k, name in enumerate(names):
        ratio = statistics.median(b.wall / a.wall for a, b in zip(defaults[small][1][k], defaults[large][1][k]))
        lines.append("- %s: %.1f x (%.2f s against %.2f s)" % (name, ratio, defaults[large][0][k].wall,
                                                            defaults[small][0][k].wall))
    lines.append("")

    wide = (50, 30) if quick else (400, 60)
    replicates = 10 if quick else 100
    data = dataset(work, wide[0], wide[1])
    print("%d x %d: default and -r %d alternately" % (wide[0], wide[1], replicates), flush=True)
    lines += ["#### -r %d on %d species x %d specimens x 20 landmarks against a default run of the same data "
              "(aim: at most 12 x, peak under 300 MB)" % (replicates, wide[0], wide[1]), "",
              "| build | default wall | -r wall | -r CPU | -r peak | ratio |", "|---|---|---|---|---|---|"]
    for label, build in builds:
        run_once(build, data, [])  # reads the data into the file cache
        plain, support = [], []
        for i in range(repeats):
            plain.append(run_once(build, data, []))
            support.append(run_once(build, data, ["-r", str(replicates)]))
            print("  %s round %d: %.2f s default, %.2f s -r" % (label, i + 1, plain[-1].wall, support[-1].wall),
                  flush=True)
        both = Summary(support)
        lines.append("| %s | %.2f | %.2f | %.2f | %.1f | %.1f x |" % (
            label, Summary(plain).wall, both.wall, both.cpu, both.peak_mb, pair_ratio(plain, support)))
    lines.append("")

    check = (50, 60) if quick else (100, 150)
    count = 10 if quick else 30
    data = dataset(work, check[0], check[1])
    lines += ["#### -r %d on %d x %d, both cores against taskset -c 0 (aim: at least 1.85 x)" % (count, check[0], check[1]),
              "", "| build | all cores wall | one core wall | CPU all / one | ratio | output files |",
              "|---|---|---|---|---|---|"]
    for label, build in builds:
        allc, onec = [], []
        for i in range(repeats):
            allc.append(run_once(build, data, ["-r", str(count)]))
            onec.append(run_once(build, data, ["-r", str(count)], ["taskset", "-c", "0"]))
            print("  %s round %d: %.2f s all cores, %.2f s one core" % (label, i + 1, allc[-1].wall, onec[-1].wall),
                  flush=True)
        same = "identical" if all(m.outputs == allc[0].outputs for m in allc + onec) else "DIFFERENT"
        lines.append("| %s | %.2f | %.2f | %.2f / %.2f | %.2f x | %s |" % (
            label, Summary(allc).wall, Summary(onec).wall, Summary(allc).cpu, Summary(onec).cpu,
            statistics.median(b.wall / a.wall for a, b in zip(allc, onec)), same))
    lines.append("")

    sizes = [25, 50] if quick else [100, 200, 400, 1000]
    lines += ["#### Peak memory a second resampling thread adds (-r 4, VORLAN_THREADS=2 against 1; "
              "aim: at most linear in the species count)", "",
              "| species | " + " | ".join("%s 1 thread | %s 2 threads | %s added" % (n, n, n) for n in names) + " |",
              "|---" * (1 + 3 * len(names)) + "|"]
    for species in sizes:
        data = dataset(work, species, specimens)
        row = []
        for label, build in builds:
            one = run_once(build, data, ["-r", "4"], env=thread_env(1))
            two = run_once(build, data, ["-r", "4"], env=thread_env(2))
            print("  %s %d species: %.1f MB one thread, %.1f MB two" % (label, species, one.peak_kb / 1024,
                                                                     two.peak_kb / 1024), flush=True)
            row.append("%.1f | %.1f | %.1f" % (one.peak_kb / 1024, two.peak_kb / 1024,
                                               (two.peak_kb - one.peak_kb) / 1024))
        lines.append("| %d | %s |" % (species, " | ".join(row)))
    lines += ["", SCALE_END]
    return lines


def write_results(path, lines, begin=BEGIN, end=END):
    text = open(path).read() if os.path.exists(path) else "# Benchmarks\n\n" + begin + "\n" + end + "\n"
    if begin in text and end in text:
        head = text[:text.index(begin)]
        tail = text[text.index(end) + len(end):]
        text = head + "\n".join(lines) + tail
    else:
        text = text.rstrip("\n") + "\n\n" + "\n".join(lines) + "\n"
    with open(path, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
