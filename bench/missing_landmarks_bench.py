#!/usr/bin/env python3
"""How close the estimates of missing landmarks come to the truth.

On a data file of complete specimens (by default the example, examples/dolphins_gpa.tps), knocks out
landmarks at random (a share of the landmarks of some specimens, several seeds), writes them as NA,
lets `vorlan --missing ... --estimate METHOD` fill them in (its PREFIX_specimens.tps gives the
specimens back as analysed, in their own frame without --align), and measures the distance between
each estimate and the true position as a share of the specimen's centroid size. The baseline is the
plain mean of the same landmark over the complete specimens of the species in the nearest age stage
(the stage of 8 equal stages of the species' age range nearest the specimen's that has any), the
estimate one would make without fitting anything.

    bench/missing_landmarks_bench.py [--vorlan build/bin/vorlan] [--seeds 10] [--specimens 12] [--share 0.05]
"""
import argparse
import math
import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
STAGES = 8


def read_tps(path):
    records = []
    with open(path) as f:
        lines = [line.rstrip("\r\n") for line in f]
    i = 0
    while i < len(lines):
        line = lines[i].strip()
        if line.upper().startswith("LM"):
            count = int(line.split("=")[1])
            points = [list(map(float, lines[i + 1 + k].split())) for k in range(count)]
            i += 1 + count
            ident = age = None
            while i < len(lines) and not lines[i].strip().upper().startswith("LM"):
                text = lines[i].strip()
                if text.upper().startswith("ID="):
                    ident = text[3:]
                elif text.upper().startswith("AGE="):
                    age = float(text[4:])
                i += 1
            records.append({"id": ident, "species": ident.split("/")[0], "age": age, "points": points})
        else:
            i += 1
    return records


def write_tps(path, records, missing):
    with open(path, "w") as f:
        for n, r in enumerate(records):
            dims = len(r["points"][0])
            f.write("LM%s=%d\n" % ("3" if dims == 3 else "", len(r["points"])))
            for l, p in enumerate(r["points"]):
                f.write(" ".join(["NA"] * dims if (n, l) in missing else ["%.10g" % v for v in p]) + "\n")
            f.write("ID=%s\nAGE=%.10g\n" % (r["id"], r["age"]))


def centroid_size(points):
    dims = len(points[0])
    centre = [sum(p[d] for p in points) / len(points) for d in range(dims)]
    return math.sqrt(sum((p[d] - centre[d]) ** 2 for p in points for d in range(dims)))


def stage_of(records, n):
    species = records[n]["species"]
    ages = [r["age"] for r in records if r["species"] == species]
    low, high = min(ages), max(ages)
    if high <= low:
        return -1
    return min(STAGES - 1, int((records[n]["age"] - low) / (high - low) * STAGES))


def baseline(records, complete, n, l):
    """The landmark's plain mean over the complete specimens of the species in the nearest stage."""
    species = records[n]["species"]
    own = stage_of(records, n)
    candidates = [m for m in complete if records[m]["species"] == species]
    if not candidates:
        candidates = list(complete)
    elif own >= 0:
        nearest = min(abs(stage_of(records, m) - own) for m in candidates)
        candidates = [m for m in candidates if abs(stage_of(records, m) - own) == nearest]
    dims = len(records[n]["points"][0])
    return [sum(records[m]["points"][l][d] for m in candidates) / len(candidates) for d in range(dims)]


def distance(a, b):
    return math.sqrt(sum((x - y) ** 2 for x, y in zip(a, b)))


def knock_out(records, seed, specimen_count, share):
    rng = random.Random(seed)
    landmarks = len(records[0]["points"])
    per_specimen = max(1, round(share * landmarks))
    missing = set()
    for n in rng.sample(range(len(records)), specimen_count):
        for l in rng.sample(range(landmarks), per_specimen):
            missing.add((n, l))
    return missing


def run_vorlan(vorlan, tree, records, missing, method, folder):
    data = os.path.join(folder, "knocked.tps")
    write_tps(data, records, missing)
    # The knocked-out landmarks are written NA; the code itself (9999) never occurs in the data.
    result = subprocess.run([vorlan, "-i", data, "-t", tree, "-u", "bench", "--missing", "9999", "--estimate", method],
                            cwd=folder, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("vorlan failed:\n" + result.stdout + result.stderr)
    return read_tps(os.path.join(folder, "bench_specimens.tps"))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--vorlan", default=os.path.join(ROOT, "build", "bin", "vorlan"))
    parser.add_argument("--data", default=os.path.join(ROOT, "examples", "dolphins_gpa.tps"))
    parser.add_argument("--tree", default=os.path.join(ROOT, "examples", "dolphins.tre"))
    parser.add_argument("--seeds", type=int, default=10)
    parser.add_argument("--specimens", type=int, default=12)
    parser.add_argument("--share", type=float, default=0.05)
    args = parser.parse_args()
    truth = read_tps(args.data)
    errors = {"baseline": [], "tps": [], "regression": []}
    for seed in range(1, args.seeds + 1):
        missing = knock_out(truth, seed, args.specimens, args.share)
        complete = [n for n in range(len(truth)) if not any((n, l) in missing for l in range(len(truth[0]["points"])))]
        estimates = {}
        for method in ("tps", "regression"):
            with tempfile.TemporaryDirectory() as folder:
                estimates[method] = run_vorlan(args.vorlan, args.tree, truth, missing, method, folder)
        for n, l in sorted(missing):
            size = centroid_size(truth[n]["points"])
            true = truth[n]["points"][l]
            errors["baseline"].append(distance(baseline(truth, complete, n, l), true) / size)
            for method in ("tps", "regression"):
                errors[method].append(distance(estimates[method][n]["points"][l], true) / size)
    base = sum(errors["baseline"]) / len(errors["baseline"])
    print("%d seeds, %d specimens with %.0f %% of their landmarks missing each, %d landmarks estimated in all"
          % (args.seeds, args.specimens, 100 * args.share, len(errors["baseline"])))
    print()
    print("| method | mean error (share of centroid size) | largest error | mean against the baseline |")
    print("|---|---|---|---|")
    for method in ("baseline", "tps", "regression"):
        values = errors[method]
        mean = sum(values) / len(values)
        print("| %s | %.4f | %.4f | %s |" % (
            "species mean of the nearest stage" if method == "baseline" else "`--estimate %s`" % method,
            mean, max(values), "1" if method == "baseline" else "%.2f (%.0f %% closer)" % (mean / base, 100 * (1 - mean / base))))


if __name__ == "__main__":
    main()
