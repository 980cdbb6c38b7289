#!/usr/bin/env python3
"""Writes a plausible ontogenetic landmark data set and its species tree.

Every species follows one shared developmental trajectory (a base outline that grows a snout,
widens and bends smoothly with developmental time), but over its own window of that trajectory:
changes in onset and offset timing are drawn along the branches of a random tree, so sister
species differ by heterochrony. Each species is sampled at random ages over its own age range,
with a sampling gap, its youngest and oldest ages always present, and measurement noise.

Standard library only; the same seed gives the same files.

    make_dataset.py --species 5 --specimens 24 --landmarks 12 --dimensions 2 --seed 1 OUT

writes OUT.tps (TPS records: LM=, coordinates, ID=species/number, AGE=), OUT.tre (`tread`) and
OUT.timing (each species' planted onset and offset on the shared trajectory, 0 and 1 at the root).

--change-rate is the chance that a branch moves the onset or the offset (half each); 0 plants no
change. --gap-width is the width of each species' sampling gap as a fraction of its age range;
by default each species draws its own width between 0.1 and 0.3, and 0 leaves no gap.
"""
import argparse
import math
import random

GREEK = ["Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta", "Iota", "Kappa",
         "Lambda", "Mu", "Nu", "Xi", "Omicron", "Pi", "Rho", "Sigma", "Tau", "Upsilon", "Phi",
         "Chi", "Psi", "Omega"]


def species_names(count):
    if count <= len(GREEK):
        return GREEK[:count]
    return ["Sp%03d" % (i + 1) for i in range(count)]


def random_tree(names, rng):
    """Joins random pairs until one clade is left; returns nested tuples."""
    clades = list(names)
    while len(clades) > 1:
        a = clades.pop(rng.randrange(len(clades)))
        b = clades.pop(rng.randrange(len(clades)))
        clades.append((a, b))
    return clades[0]


def tread_text(clade):
    if isinstance(clade, str):
        return clade
    return "(" + " ".join(tread_text(c) for c in clade) + ")"


def draw_timing(clade, onset, offset, rate, rng, out):
    """Walks the tree from the root, moving onset or offset on some branches."""
    if isinstance(clade, str):
        out[clade] = (onset, offset)
        return
    for child in clade:
        child_onset, child_offset = onset, offset
        roll = rng.random()
        step = rng.choice([-1, 1]) * 0.125 * (offset - onset)
        if roll < 0.5 * rate:
            child_onset += step
        elif roll < rate:
            child_offset += step
        draw_timing(child, child_onset, child_offset, rate, rng, out)


def base_shape(landmarks, dimensions, rng):
    points = []
    for i in range(landmarks):
        angle = 2.0 * math.pi * i / landmarks
        point = [math.cos(angle), 0.6 * math.sin(angle)]
        if dimensions == 3:
            point.append(0.3 * math.sin(2.0 * angle))
        points.append([c + rng.gauss(0.0, 0.02) for c in point])
    return points


def shape_at(base, t, species_shift):
    """The shared trajectory at developmental time t (0 young, about 1 adult)."""
    shaped = []
    for i, point in enumerate(base):
        x, y = point[0], point[1]
        snout = max(0.0, x) * 0.8 * t            # the front grows out
        widen = 1.0 + 0.35 * t * t               # the back widens late
        bend = 0.15 * math.sin(math.pi * t) * x  # a transient bend mid-way
        new = [x + snout + species_shift[i][0], y * widen + bend + species_shift[i][1]]
        if len(point) == 3:
            new.append(point[2] * (1.0 + 0.5 * t) + species_shift[i][2])
        shaped.append(new)
    return shaped


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--species", type=int, default=5)
    parser.add_argument("--specimens", type=int, default=24, help="specimens per species")
    parser.add_argument("--landmarks", type=int, default=12)
    parser.add_argument("--dimensions", type=int, choices=[2, 3], default=2)
    parser.add_argument("--noise", type=float, default=0.01)
    parser.add_argument("--change-rate", type=float, default=0.5,
                        help="chance that a branch moves the onset or the offset")
    parser.add_argument("--gap-width", type=float, default=None,
                        help="sampling gap as a fraction of the age range (0: none)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("out", help="output path without extension")
    args = parser.parse_args()
    if args.species < 4 or args.specimens < 2 or args.landmarks < 1:
        parser.error("need at least 4 species, 2 specimens per species and 1 landmark")
    if not 0.0 <= args.change_rate <= 1.0:
        parser.error("--change-rate must lie between 0 and 1")
    if args.gap_width is not None and not 0.0 <= args.gap_width <= 0.4:
        parser.error("--gap-width must lie between 0 and 0.4")

    rng = random.Random(args.seed)
    names = species_names(args.species)
    tree = random_tree(names, rng)
    timing = {}
    draw_timing(tree, 0.0, 1.0, args.change_rate, rng, timing)
    base = base_shape(args.landmarks, args.dimensions, rng)

    records = []
    for name in names:
        onset, offset = timing[name]
        shift = [[rng.gauss(0.0, 0.02) for _ in range(args.dimensions)] for _ in range(args.landmarks)]
        first_age = round(rng.uniform(0.0, 20.0), 2)
        last_age = round(first_age + rng.uniform(40.0, 120.0), 2)
        gap_start = rng.uniform(0.2, 0.6)
        gap_end = gap_start + (rng.uniform(0.1, 0.3) if args.gap_width is None else args.gap_width)
        fractions = [0.0, 1.0]
        while len(fractions) < args.specimens:
            f = rng.random()
            if gap_end == gap_start or not gap_start < f < gap_end:
                fractions.append(f)
        rng.shuffle(fractions)
        for number, f in enumerate(fractions):
            age = first_age + f * (last_age - first_age)
            t = onset + f * (offset - onset)
            points = shape_at(base, t, shift)
            noisy = [[c + rng.gauss(0.0, args.noise) for c in p] for p in points]
            records.append((name, number + 1, age, noisy))

    header = "LM3=%d" if args.dimensions == 3 else "LM=%d"
    with open(args.out + ".tps", "w", newline="\n") as tps:
        for name, number, age, points in records:
            tps.write(header % args.landmarks + "\n")
            for p in points:
                tps.write(" ".join("%.6f" % c for c in p) + "\n")
            tps.write("ID=%s/%d\n" % (name, number))
            tps.write("AGE=%.4f\n" % age)
    with open(args.out + ".tre", "w", newline="\n") as tre:
        tre.write("tread\n" + tread_text(tree) + ";\n")
    with open(args.out + ".timing", "w", newline="\n") as planted:
        planted.write("species onset offset\n")
        for name in names:
            planted.write("%s %.6f %.6f\n" % ((name,) + timing[name]))


if __name__ == "__main__":
    main()
