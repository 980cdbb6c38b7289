#!/usr/bin/env python3
"""The recovery study: how often vorlan finds changes in timing planted in simulated data.

For every cell of a grid of designs (noise as a share of centroid size, specimens per species,
species) it simulates data sets with build/bin/vorlan_simulate: a random tree, a few changes
planted on random branches (onset or offset, earlier or later, one or two stages), specimens at
ages spread evenly over each species' range. Each data set is analysed at every penalty factor
from 0 to 5 with -r 100, and each run's table of changes is scored against the truth:

- a planted change is *found on its branch* when the run changed the same side of that branch in the
  same direction, *found on a neighbouring branch* when it did so on the branch above, beside or
  below instead, and *missed* otherwise;
- every other changed side is *spurious*, counted per branch without a planted change;
- the resampling support of the changes found on their branch is set against that of the spurious ones.

docs/recovery.md gets the tables and the SVG figures (written by this script, in docs/recovery/).

    bench/recovery_study.py                 # the whole study: 27 cells x 20 data sets x 6 factors
    bench/recovery_study.py --quick         # a few cells and data sets with -r 20: a smoke test
    bench/recovery_study.py --design my.tps --tree my.nwk --out my_recovery.md
                                            # the same study on the design of your own data

With --design the species, specimen counts and ages are those of the data file (TPS, or a text
table: --design my.txt --design-counts 39 3) and the tree is yours (Newick); only the noise levels
vary. Runs go side by side on --jobs processes (default 2), each vorlan on one thread.
"""
import argparse
import csv
import io
import math
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
from multiprocessing import Pool

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
FACTORS = [0, 1, 2, 3, 4, 5]
FULL = {"noise": [0.01, 0.03, 0.06], "specimens": [6, 12, 24], "species": [8, 16, 32], "datasets": 20,
        "replicates": 100}
QUICK = {"noise": [0.01, 0.06], "specimens": [6, 24], "species": [8], "datasets": 3, "replicates": 20}
# Which side a heterochrony term names, and in which direction it moves it.
TERMS = {"predisplacement": ("onset", -1), "postdisplacement": ("onset", 1),
         "hypermorphosis": ("offset", 1), "progenesis": ("offset", -1)}


# ---- trees ----------------------------------------------------------------------------------------

def random_tree(names, rng):
    """A random rooted binary tree joining random pairs: (newick, clades), each clade the sorted
    species below one node other than the root."""
    nodes = [(name, (name,)) for name in names]
    clades = [(name,) for name in names]
    while len(nodes) > 1:
        a = nodes.pop(rng.randrange(len(nodes)))
        b = nodes.pop(rng.randrange(len(nodes)))
        joined = ("(%s,%s)" % (a[0], b[0]), tuple(sorted(a[1] + b[1])))
        nodes.append(joined)
        if len(nodes) > 1:
            clades.append(joined[1])
    return nodes[0][0] + ";", clades


def parse_newick(text):
    """The clades of a plain Newick tree below its root (labels, branch lengths and [comments]
    passed over), each the sorted species below one node."""
    text = re.sub(r"\[[^\]]*\]", "", text)
    stack, clades, label, closed = [[]], [], "", False
    for c in text:
        if c == "(":
            stack.append([])
            label = ""
        elif c in ",);":
            name = label.split(":")[0].strip().strip("'\"")
            if not closed and name:
                stack[-1].append((name,))
                clades.append((name,))
            label, closed = "", False
            if c == ")":
                members = tuple(sorted(sum(stack.pop(), ())))
                stack[-1].append(members)
                clades.append(members)
                closed = True
        else:
            label += c
    everything = max(clades, key=len)
    return [clade for clade in clades if clade != everything]


def plant_changes(clades, count, rng):
    """`count` changes on distinct branches, no two of them sisters (a run would move a change the
    two share to their parent's branch): (clade, onset, offset) in stages."""
    chosen, planted = [], []
    candidates = list(clades)
    rng.shuffle(candidates)
    for clade in candidates:
        if len(planted) == count:
            break
        if any(is_sister(clade, other, clades) for other in chosen):
            continue
        side = rng.choice(["onset", "offset"])
        size = rng.choice([1, 2]) * rng.choice([-1, 1])
        chosen.append(clade)
        planted.append((clade, size if side == "onset" else 0, size if side == "offset" else 0))
    return planted


def is_sister(a, b, clades):
    """Two disjoint clades whose union is a clade of the tree, or the whole tree."""
    if set(a) & set(b):
        return False
    union = tuple(sorted(a + b))
    return union in clades or len(union) == len(set(sum(clades, ())))


# ---- one data set ---------------------------------------------------------------------------------

def read_table(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def changed_sides(rows):
    """(child, side) -> (direction, support or None) for every side a table changes."""
    sides = {}
    for row in rows:
        for side in ("onset", "offset"):
            term = row.get(side + "_term", "")
            if term in TERMS:
                support = row.get(side + "_support", "")
                sides[(row["child"], side)] = (TERMS[term][1], float(support) if support else None)
    return sides


def neighbours(rows, child):
    parent_of = {row["child"]: row["parent"] for row in rows}
    parent = parent_of[child]
    near = {c for c, p in parent_of.items() if p == parent and c != child}  # the sister
    near |= {c for c, p in parent_of.items() if p == child}  # the children
    if parent in parent_of:
        near.add(parent)  # the branch above
    return near


def score(truth_rows, run_rows):
    planted = changed_sides(truth_rows)
    found = changed_sides(run_rows)
    result = {"planted": len(planted), "on_branch": 0, "neighbour": 0, "missed": 0, "spurious": 0,
              "unplanted_branches": 0, "true_support": [], "spurious_support": []}
    explained = set()
    for (child, side), (direction, _) in planted.items():
        hit = found.get((child, side))
        if hit and hit[0] == direction:
            result["on_branch"] += 1
            explained.add((child, side))
            if hit[1] is not None:
                result["true_support"].append(hit[1])
            continue
        near = [(other, side) for other in neighbours(truth_rows, child)
                if found.get((other, side), (0,))[0] == direction and (other, side) not in explained]
        if near:
            result["neighbour"] += 1
            explained.add(near[0])
        else:
            result["missed"] += 1
    planted_branches = {child for child, _ in planted}
    result["unplanted_branches"] = sum(1 for row in truth_rows if row["child"] not in planted_branches)
    for key, (direction, support) in found.items():
        if key not in explained and key[0] not in planted_branches:
            result["spurious"] += 1
            if support is not None:
                result["spurious_support"].append(support)
    return result


def run_checked(command, cwd):
    done = subprocess.run(command, cwd=cwd, capture_output=True, text=True,
                          env=dict(os.environ, VORLAN_THREADS="1"))
    if done.returncode != 0:
        raise RuntimeError("%s failed:\n%s%s" % (" ".join(command), done.stdout[-2000:], done.stderr[-2000:]))


def analyse_dataset(job):
    """Simulates one data set and scores the runs at every factor: {factor: score}."""
    folder = tempfile.mkdtemp(prefix="vorlan-recovery-")
    try:
        rng = random.Random(job["seed"])
        if job.get("tree"):
            with open(job["tree"]) as f:
                clades = parse_newick(f.read())
            shutil.copy(job["tree"], os.path.join(folder, "tree.nwk"))
        else:
            names = ["Sp%02d" % (i + 1) for i in range(job["species"])]
            newick, clades = random_tree(names, rng)
            with open(os.path.join(folder, "tree.nwk"), "w") as f:
                f.write(newick + "\n")
        species = len([c for c in clades if len(c) == 1])
        planted = plant_changes(clades, max(2, species // 8 + 1), rng)
        command = [job["simulate"], "--tree", "tree.nwk", "--out", "sim", "--noise", str(job["noise"]),
                   "--seed", str(job["seed"])]
        if job.get("design"):
            command += ["--design"] + job["design"]
        else:
            command += ["--specimens", str(job["specimens"]), "--ages", "1:100"]
        for clade, onset, offset in planted:
            command += ["--change", "%s:%d:%d" % ("+".join(clade), onset, offset)]
        run_checked(command, folder)
        truth = read_table(os.path.join(folder, "sim_truth.csv"))
        scores = {}
        for factor in FACTORS:
            prefix = "p%d" % factor
            run_checked([job["vorlan"], "-i", "sim.tps", "-t", "sim.nwk", "-u", prefix, "-p", str(factor),
                         "-r", str(job["replicates"])], folder)
            scores[factor] = score(truth, read_table(os.path.join(folder, prefix + "_branches.csv")))
        return job["cell"], scores
    finally:
        shutil.rmtree(folder, ignore_errors=True)


# ---- sums -----------------------------------------------------------------------------------------

def empty_sum():
    return {"planted": 0, "on_branch": 0, "neighbour": 0, "missed": 0, "spurious": 0, "unplanted_branches": 0,
            "true_support": [], "spurious_support": [], "datasets": 0}


def add(total, one):
    for key, value in one.items():
        total[key] = total[key] + value
    total["datasets"] += 1


def share(part, whole):
    return part / whole if whole else float("nan")


def percent(value):
    return "-" if math.isnan(value) else "%.0f %%" % (100 * value)


def quantiles(values):
    if not values:
        return "-"
    values = sorted(values)
    q = statistics.quantiles(values, n=4) if len(values) > 1 else [values[0]] * 3
    return "%.0f (%.0f-%.0f)" % (q[1], q[0], q[2])


def above(values, threshold):
    return share(sum(1 for v in values if v >= threshold), len(values)) if values else float("nan")


# ---- figures --------------------------------------------------------------------------------------

PALETTE = ["#332288", "#cc6677", "#117733", "#ddcc77", "#88ccee", "#882255"]


def line_panels(title, panels, series_names, y_label, y_max, path, percent_axis=True):
    """Small multiples of lines over the penalty factors: panels = [(panel title, {series: [y per
    factor]})]."""
    width, height, left, top, plot_w, plot_h, gap = 0, 0, 56, 46, 220, 170, 40
    width = left + len(panels) * (plot_w + gap) + 140
    height = top + plot_h + 56
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d" '
           'font-family="DejaVu Sans, Arial, sans-serif">' % (width, height, width, height),
           '<rect width="100%" height="100%" fill="white"/>',
           '<text x="%d" y="20" font-size="15" font-weight="bold">%s</text>' % (left, title)]
    for p, (panel_title, series) in enumerate(panels):
        x0 = left + p * (plot_w + gap)
        out.append('<text x="%d" y="%d" font-size="12" text-anchor="middle">%s</text>'
                   % (x0 + plot_w / 2, top - 8, panel_title))
        out.append('<rect x="%d" y="%d" width="%d" height="%d" fill="none" stroke="#999"/>'
                   % (x0, top, plot_w, plot_h))
        for k in range(5):
            value = y_max * k / 4
            y = top + plot_h - plot_h * k / 4
            out.append('<line x1="%d" y1="%.1f" x2="%d" y2="%.1f" stroke="#eee"/>' % (x0, y, x0 + plot_w, y))
            if p == 0:
                out.append('<text x="%d" y="%.1f" font-size="10" text-anchor="end">%s</text>'
                           % (x0 - 4, y + 3, ("%.0f%%" % (100 * value)) if percent_axis else "%.2f" % value))
        for f in FACTORS:
            x = x0 + plot_w * f / 5
            out.append('<text x="%.1f" y="%d" font-size="10" text-anchor="middle">%d</text>'
                       % (x, top + plot_h + 14, f))
        out.append('<text x="%.1f" y="%d" font-size="11" text-anchor="middle">penalty factor (-p)</text>'
                   % (x0 + plot_w / 2, top + plot_h + 32))
        for s, name in enumerate(series_names):
            values = series.get(name)
            if not values:
                continue
            points = [(x0 + plot_w * f / 5, top + plot_h - plot_h * min(v, y_max) / y_max)
                      for f, v in zip(FACTORS, values) if not math.isnan(v)]
            colour = PALETTE[s % len(PALETTE)]
            out.append('<polyline fill="none" stroke="%s" stroke-width="2.5" points="%s"/>'
                       % (colour, " ".join("%.1f,%.1f" % point for point in points)))
            for x, y in points:
                out.append('<circle cx="%.1f" cy="%.1f" r="3" fill="%s"/>' % (x, y, colour))
    out.append('<text x="14" y="%d" font-size="11" transform="rotate(-90 14 %d)" text-anchor="middle">%s</text>'
               % (top + plot_h / 2, top + plot_h / 2, y_label))
    legend_x = left + len(panels) * (plot_w + gap)
    for s, name in enumerate(series_names):
        y = top + 14 + 18 * s
        out.append('<line x1="%d" y1="%d" x2="%d" y2="%d" stroke="%s" stroke-width="3"/>'
                   % (legend_x, y, legend_x + 22, y, PALETTE[s % len(PALETTE)]))
        out.append('<text x="%d" y="%d" font-size="11">%s</text>' % (legend_x + 28, y + 4, name))
    out.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def support_histograms(totals_by_factor, path):
    """Per factor, the support of the changes found on their branch against the spurious ones, as
    two histograms over 0-100 % in bins of 10."""
    plot_w, plot_h, gap, left, top = 180, 120, 30, 50, 46
    width = left + 3 * (plot_w + gap) + 140
    height = top + 2 * (plot_h + 70)
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d" '
           'font-family="DejaVu Sans, Arial, sans-serif">' % (width, height, width, height),
           '<rect width="100%" height="100%" fill="white"/>',
           '<text x="%d" y="20" font-size="15" font-weight="bold">Resampling support: true (purple) '
           'against spurious (orange) changes</text>' % left]
    for i, factor in enumerate(FACTORS):
        x0 = left + (i % 3) * (plot_w + gap)
        y0 = top + (i // 3) * (plot_h + 70)
        total = totals_by_factor[factor]
        out.append('<text x="%d" y="%d" font-size="12" text-anchor="middle">-p %d</text>'
                   % (x0 + plot_w / 2, y0 - 6, factor))
        out.append('<rect x="%d" y="%d" width="%d" height="%d" fill="none" stroke="#999"/>'
                   % (x0, y0, plot_w, plot_h))
        shares = {}
        for kind in ("true_support", "spurious_support"):
            values = total[kind]
            bins = [0] * 10
            for v in values:
                bins[min(9, int(v // 10))] += 1
            shares[kind] = [count / len(values) if values else 0.0 for count in bins]
        tallest = max(max(shares["true_support"]), max(shares["spurious_support"]), 0.01)
        for kind, colour, offset in (("true_support", "#542788", 0), ("spurious_support", "#e08214", 1)):
            for b, part in enumerate(shares[kind]):
                bar_h = plot_h * part / tallest
                bar_w = plot_w / 10 / 2
                out.append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s"/>'
                           % (x0 + b * plot_w / 10 + offset * bar_w, y0 + plot_h - bar_h, bar_w - 0.5, bar_h,
                              colour))
        for tick in (0, 50, 100):
            out.append('<text x="%.1f" y="%d" font-size="10" text-anchor="middle">%d%%</text>'
                       % (x0 + plot_w * tick / 100, y0 + plot_h + 13, tick))
        out.append('<text x="%.1f" y="%d" font-size="10" text-anchor="middle" fill="#444">%d true, %d spurious'
                   '</text>' % (x0 + plot_w / 2, y0 + plot_h + 28, len(total["true_support"]),
                                len(total["spurious_support"])))
    out.append('<text x="%d" y="%d" font-size="11" fill="#444">Bar heights are shares: of the true changes (purple), '
               'or of the spurious ones (orange), in each tenth of the support scale.</text>' % (left, height - 10))
    out.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


# ---- the report -----------------------------------------------------------------------------------

def factor_rows(totals):
    rows = ["| -p | found on its branch | on a neighbouring branch | missed | spurious per unplanted branch |",
            "|---|---|---|---|---|"]
    for f in FACTORS:
        t = totals[f]
        rows.append("| %d | %s | %s | %s | %.3f |" % (
            f, percent(share(t["on_branch"], t["planted"])), percent(share(t["neighbour"], t["planted"])),
            percent(share(t["missed"], t["planted"])), share(t["spurious"], t["unplanted_branches"])))
    return rows


def by_dimension_rows(sums, dimension, values, label, measure):
    rows = ["| %s | " % label + " | ".join("-p %d" % f for f in FACTORS) + " |",
            "|---|" + "---|" * len(FACTORS)]
    for value in values:
        cells = []
        for f in FACTORS:
            t = empty_sum()
            for cell, per_factor in sums.items():
                if cell[dimension] == value:
                    add(t, {k: v for k, v in per_factor[f].items() if k != "datasets"})
            cells.append(measure(t))
        rows.append("| %s | " % value + " | ".join(cells) + " |")
    return rows


def support_rows(totals):
    rows = ["| -p | true changes | their support: median (quartiles) | spurious changes | their support | "
            "true with support >= 70 % | spurious with support >= 70 % |", "|---|---|---|---|---|---|---|"]
    for f in FACTORS:
        t = totals[f]
        rows.append("| %d | %d | %s | %d | %s | %s | %s |" % (
            f, len(t["true_support"]), quantiles(t["true_support"]), len(t["spurious_support"]),
            quantiles(t["spurious_support"]), percent(above(t["true_support"], 70)),
            percent(above(t["spurious_support"], 70))))
    return rows


def threshold_rows(totals):
    rows = ["| -p | support >= 50 %: share of kept changes that are true | >= 70 % | >= 90 % |",
            "|---|---|---|---|"]
    for f in FACTORS:
        t = totals[f]
        cells = []
        for threshold in (50, 70, 90):
            true = sum(1 for v in t["true_support"] if v >= threshold)
            false = sum(1 for v in t["spurious_support"] if v >= threshold)
            cells.append("%s of %d" % (percent(share(true, true + false)), true + false))
        rows.append("| %d | %s |" % (f, " | ".join(cells)))
    return rows


def write_report(path, figures, sums, grid, quick, design):
    totals = {f: empty_sum() for f in FACTORS}
    datasets = 0
    for per_factor in sums.values():
        datasets += per_factor[0]["datasets"]
        for f in FACTORS:
            add(totals[f], {k: v for k, v in per_factor[f].items() if k != "datasets"})
    rel = os.path.relpath(figures, os.path.dirname(os.path.abspath(path)))
    found = lambda t: percent(share(t["on_branch"], t["planted"]))
    spurious = lambda t: "%.3f" % share(t["spurious"], t["unplanted_branches"])

    noise_names = ["noise %g" % n for n in grid["noise"]]
    panels_found, panels_spurious = [], []
    panel_values = grid["specimens"] if not design else ["design"]
    for specimens in panel_values:
        found_series, spurious_series = {}, {}
        for noise, name in zip(grid["noise"], noise_names):
            t_by_f = {f: empty_sum() for f in FACTORS}
            for cell, per_factor in sums.items():
                if cell[0] == noise and (design or cell[1] == specimens):
                    for f in FACTORS:
                        add(t_by_f[f], {k: v for k, v in per_factor[f].items() if k != "datasets"})
            found_series[name] = [share(t_by_f[f]["on_branch"], t_by_f[f]["planted"]) for f in FACTORS]
            spurious_series[name] = [share(t_by_f[f]["spurious"], t_by_f[f]["unplanted_branches"]) for f in FACTORS]
        title = "your design" if design else "%d specimens per species" % specimens
        panels_found.append((title, found_series))
        panels_spurious.append((title, spurious_series))
    os.makedirs(figures, exist_ok=True)
    line_panels("Planted changes found on their branch", panels_found, noise_names, "share of planted changes",
                1.0, os.path.join(figures, "found.svg"))
    worst = max([v for _, s in panels_spurious for vals in s.values() for v in vals if not math.isnan(v)] + [0.05])
    line_panels("Spurious changes per branch without a planted change", panels_spurious, noise_names,
                "spurious changes per branch", math.ceil(worst * 20) / 20, os.path.join(figures, "spurious.svg"),
                percent_axis=False)
    support_histograms(totals, os.path.join(figures, "support.svg"))

    lines = ["# Recovery of planted changes in timing", "",
             "Made by `bench/recovery_study.py%s` (see its header). %d simulated data sets, each analysed at "
             "every penalty factor from 0 to 5 with `-r %d`."
             % (" --quick" if quick else (" --design ..." if design else ""), datasets, grid["replicates"]), ""]
    if quick:
        lines += ["**Quick mode**: a smoke test of the study on few cells and data sets; the figures below are "
                  "not the study's.", ""]
    if design:
        lines += ["The design of `%s`: its species, specimen counts and ages, on its tree; noise levels %s of "
                  "centroid size." % (design, ", ".join("%g" % n for n in grid["noise"])), ""]
    else:
        lines += ["Designs: noise %s of centroid size; %s specimens per species at ages spread evenly over "
                  "each species' range; %s species on random trees; %d data sets per cell. Each data set has "
                  "max(2, species / 8 + 1) changes planted on random branches, no two of them on sister branches: "
                  "one side each (onset or offset), earlier or later, by one or two stages."
                  % (", ".join("%g" % n for n in grid["noise"]), ", ".join(map(str, grid["specimens"])),
                     ", ".join(map(str, grid["species"])), grid["datasets"]), ""]
    lines += ["A planted change is **found on its branch** when the run changed the same side of the same branch "
              "in the same direction (the number of stages is not asked for); **on a neighbouring branch** when "
              "it did so on the branch above, the sister branch or a branch below instead; otherwise **missed**. "
              "Every other changed side on a branch without a planted change is **spurious**.", "",
              "## By penalty factor", "", "![found](%s/found.svg)" % rel, "",
              "![spurious](%s/spurious.svg)" % rel, ""] + factor_rows(totals) + [""]
    if not design:
        for dimension, label, values in ((0, "noise", grid["noise"]), (1, "specimens", grid["specimens"]),
                                         (2, "species", grid["species"])):
            lines += ["### Found on its branch, by %s" % label, ""]
            lines += by_dimension_rows(sums, dimension, values, label, found) + [""]
            lines += ["### Spurious changes per unplanted branch, by %s" % label, ""]
            lines += by_dimension_rows(sums, dimension, values, label, spurious) + [""]
    else:
        lines += ["### Found on its branch, by noise", ""]
        lines += by_dimension_rows(sums, 0, grid["noise"], "noise", found) + [""]
    lines += ["## Resampling support of true and spurious changes", "",
              "![support](%s/support.svg)" % rel, ""] + support_rows(totals) + [""]
    lines += ["Of the changes a run reports with at least this support, the share that are true (found on "
              "their branch; the changes on a neighbouring branch are left out of both counts):", ""]
    lines += threshold_rows(totals) + [""]
    with open(path, "w") as f:
        f.write("\n".join(lines))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vorlan", default=os.path.join(ROOT, "build", "bin", "vorlan"))
    parser.add_argument("--simulate", default=os.path.join(ROOT, "build", "bin", "vorlan_simulate"))
    parser.add_argument("--quick", action="store_true", help="a few cells and data sets: a smoke test")
    parser.add_argument("--jobs", type=int, default=2, help="data sets analysed side by side (default 2)")
    parser.add_argument("--datasets", type=int, default=None, help="data sets per cell (default 20)")
    parser.add_argument("--replicates", type=int, default=None, help="resampling replicates (default 100)")
    parser.add_argument("--design", default=None, help="a data file whose sampling design is studied")
    parser.add_argument("--design-counts", nargs=2, default=None, metavar=("L", "D"),
                        help="the landmark and dimension counts of a .txt design file")
    parser.add_argument("--tree", default=None, help="the Newick tree of the design's species")
    parser.add_argument("--out", default=os.path.join(ROOT, "docs", "recovery.md"))
    parser.add_argument("--figures", default=None, help="folder of the SVG figures (default: beside --out)")
    args = parser.parse_args()

    grid = dict(QUICK if args.quick else FULL)
    if args.datasets:
        grid["datasets"] = args.datasets
    if args.replicates:
        grid["replicates"] = args.replicates
    if bool(args.design) != bool(args.tree):
        parser.error("--design and --tree go together")
    for program in (args.vorlan, args.simulate):
        if not os.access(program, os.X_OK):
            parser.error("%s is not built: run make first" % program)
    if args.tree:
        # The changes are planted on clades read from a Newick tree; a tree in TNT's notation would
        # give clades of garbled names, and every run would fail on them.
        with open(args.tree) as f:
            text = re.sub(r"\[[^\]]*\]", "", f.read()).strip()
        if not text.startswith("(") or "," not in text:
            parser.error("%s is not a Newick tree: give the design's tree in Newick, as R's ape writes "
                         "it: ((A,B),(C,D));" % args.tree)
    design = None
    if args.design:
        design = [os.path.abspath(args.design)] + (args.design_counts or [])
        cells = [(noise, 0, 0) for noise in grid["noise"]]
    else:
        cells = [(n, m, s) for n in grid["noise"] for m in grid["specimens"] for s in grid["species"]]
    jobs = []
    for c, cell in enumerate(cells):
        for d in range(grid["datasets"]):
            jobs.append({"cell": cell, "noise": cell[0], "specimens": cell[1], "species": cell[2],
                         "seed": 1000 * c + d + 1, "replicates": grid["replicates"],
                         "vorlan": os.path.abspath(args.vorlan), "simulate": os.path.abspath(args.simulate),
                         "design": design, "tree": os.path.abspath(args.tree) if args.tree else None})
    sums = {cell: {f: empty_sum() for f in FACTORS} for cell in cells}
    with Pool(args.jobs) as pool:
        for done, (cell, scores) in enumerate(pool.imap_unordered(analyse_dataset, jobs), 1):
            for f in FACTORS:
                add(sums[cell][f], scores[f])
            print("\r%d of %d data sets" % (done, len(jobs)), end="", file=sys.stderr, flush=True)
    print(file=sys.stderr)
    figures = args.figures or os.path.join(os.path.dirname(os.path.abspath(args.out)),
                                           os.path.splitext(os.path.basename(args.out))[0])
    write_report(args.out, figures, sums, grid, args.quick, args.design)
    print("written: %s and the figures in %s" % (args.out, figures))


if __name__ == "__main__":
    main()
