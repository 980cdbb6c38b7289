#!/usr/bin/env python3
"""Runs two builds of vorlan on the same generated data sets and compares every result file byte for byte.

The data sets are two- and three-dimensional, some small and some with more species than one
block of the timing searches holds (so that the searches work block against block). Each build
runs `-y -r 20 -d pair -m` and then `-r 20 -d pair -m` in fresh folders (with -y the main run keeps
every distance for the decay values; without it, as in a default run and in every replicate, it keeps only
each kind's cheapest variant and measures the others in single precision first); every file that both runs leave, their standard
output included, must be identical (the results page names the output prefix only, which is the
same in both). Files that only one build writes (a result added since the earlier build) are
listed, not compared. Prints one line per data set and exits 1 when a file differs.

    bench/compare_builds.py --baseline /path/to/old/build/bin --build build/bin

Build both in Release first; each bin folder holds vorlan and tnt.
"""
import argparse
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# species, specimens, landmarks, dimensions, seed
DATA_SETS = [
    (40, 30, 12, 2, 3),
    (300, 20, 10, 2, 1),
    (60, 25, 10, 3, 2),
    (180, 20, 8, 3, 4),
]
OPTION_SETS = [["-y", "-r", "20", "-d", "pair", "-m"], ["-r", "20", "-d", "pair", "-m"]]


def make_data(work, species, specimens, landmarks, dimensions, seed):
    stem = os.path.join(work, "data_%d_%d_%d_%dd_%d" % (species, specimens, landmarks, dimensions, seed))
    subprocess.run([sys.executable, os.path.join(HERE, "make_dataset.py"), "--species", str(species),
                    "--specimens", str(specimens), "--landmarks", str(landmarks), "--dimensions",
                    str(dimensions), "--seed", str(seed), stem], check=True)
    return stem + ".tps", stem + ".tre"


def run(bin_folder, data, folder, env, options):
    os.makedirs(folder)
    tps, tre = data
    result = subprocess.run([os.path.join(bin_folder, "vorlan"), "-i", tps, "-t", tre, "-u", "out"] + options,
                            cwd=folder, capture_output=True, env=env)
    with open(os.path.join(folder, "stdout.txt"), "wb") as f:
        f.write(result.stdout)
    return result.returncode


def compare_folders(label, folders, codes):
    """Prints what differs between the two runs' folders; 1 when something does."""
    present = [set(os.listdir(folder)) for folder in folders]
    common = sorted(present[0] & present[1])
    different = [n for n in common
                 if not filecmp.cmp(os.path.join(folders[0], n), os.path.join(folders[1], n), shallow=False)]
    if codes[0] != codes[1]:
        different.append("exit status %d against %d" % (codes[0], codes[1]))
    only = ["%s only in %s" % (n, "this build" if n in present[1] else "the baseline")
            for n in sorted(present[0] ^ present[1])]
    note = "; " + ", ".join(only) if only else ""
    if different:
        print("%s: %d files compared, DIFFERENT: %s%s" % (label, len(common), ", ".join(different), note))
        return 1
    print("%s: %d files compared (stdout included), all identical%s" % (label, len(common), note))
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--baseline", required=True, help="bin folder of the earlier build")
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "bin"), help="bin folder of this build")
    parser.add_argument("--threads", default=None, help="VORLAN_THREADS for this build's runs")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="vorlan-compare-")
    env = dict(os.environ)
    if args.threads:
        env["VORLAN_THREADS"] = args.threads
    failures = 0
    try:
        for species, specimens, landmarks, dimensions, seed in DATA_SETS:
            data = make_data(work, species, specimens, landmarks, dimensions, seed)
            for options in OPTION_SETS:
                label = "%d species x %d specimens x %d landmarks, %dD, %s" % (
                    species, specimens, landmarks, dimensions, " ".join(options))
                tag = "%d_%d_%d" % (species, dimensions, len(options))
                folders = [os.path.join(work, "%s_%s" % (name, tag)) for name in ("before", "after")]
                codes = [run(os.path.abspath(args.baseline), data, folders[0], os.environ, options),
                         run(os.path.abspath(args.build), data, folders[1], env, options)]
                failures += compare_folders(label, folders, codes)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
