#!/usr/bin/env python3
"""Times a set of trees against a run on one tree, and memory against the number of trees.

On the 100-species x 150-specimen data set of bench/make_dataset.py (seed 1) it times a default
run on the data's own tree, and runs with --trees all on 1000 and 4000 trees from
bench/make_tree_set.py (the data's tree, then each tree a few nearest-neighbour interchanges from
the one before). It prints the medians of wall time, CPU time (user + system of vorlan and the tnt
runs it starts) and peak resident memory, taken by /usr/bin/time, and the ratios the aims are
stated in: 1000 trees at most 10 default runs of one tree; memory flat in the number of trees.

    make build
    bench/tree_set_bench.py            # 5 runs of each
    bench/tree_set_bench.py --runs 1   # a smoke test
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
TIME = "/usr/bin/time"


def run_once(vorlan, arguments, folder):
    """Wall s, CPU s and peak MB of one run in `folder`."""
    report = os.path.join(folder, "time.txt")
    subprocess.run([TIME, "-f", "%e %U %S %M", "-o", report, vorlan] + arguments, cwd=folder,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    with open(report) as f:
        wall, user, system, peak_kb = f.read().split()[-4:]
    return float(wall), float(user) + float(system), float(peak_kb) / 1024.0


def measure(vorlan, arguments, work, runs):
    figures = []
    for k in range(runs):
        folder = tempfile.mkdtemp(dir=work)
        figures.append(run_once(vorlan, arguments, folder))
    return [statistics.median(column) for column in zip(*figures)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    vorlan = os.path.join(args.build, "bin", "vorlan")
    work = tempfile.mkdtemp(prefix="vorlan_tree_set_")
    stem = os.path.join(work, "data")
    subprocess.run([sys.executable, os.path.join(HERE, "make_dataset.py"), "--species", "100", "--specimens",
                    "150", "--landmarks", "20", "--seed", "1", stem], check=True)
    sets = {}
    for count in (1000, 4000):
        sets[count] = os.path.join(work, "set_%d.nwk" % count)
        subprocess.run([sys.executable, os.path.join(HERE, "make_tree_set.py"), stem + ".tre", str(count),
                        sets[count]], check=True)
    data = ["-i", stem + ".tps", "-u", "bench"]
    one = measure(vorlan, data + ["-t", stem + ".tre"], work, args.runs)
    rows = {"one tree": one}
    for count, path in sets.items():
        rows["%d trees" % count] = measure(vorlan, data + ["-t", path, "--trees", "all"], work, args.runs)
    print("| run | wall (s) | CPU (s) | peak (MB) |\n|---|---|---|---|")
    for name, (wall, cpu, peak) in rows.items():
        print("| %s | %.3f | %.3f | %.1f |" % (name, wall, cpu, peak))
    thousand = rows["1000 trees"]
    print("\n1000 trees / one tree: wall %.2f x, CPU %.2f x (aim: at most 10 x)" %
          (thousand[0] / one[0], thousand[1] / one[1]))
    print("peak, 4000 trees / 1000 trees: %.3f (flat: 1)" % (rows["4000 trees"][2] / thousand[2]))
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
