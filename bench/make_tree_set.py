#!/usr/bin/env python3
"""Writes a set of trees in Newick, one per line, as a Bayesian sample would give them.

The first tree is the data set's own (its tread file turned into Newick); every further tree is
the one before it after a few random nearest-neighbour interchanges, with branch lengths, so
the set holds the same clades often and others now and then, as a posterior sample does.

    bench/make_tree_set.py data_100.tre 1000 set.nwk [--seed 1] [--moves 3]
"""
import argparse
import random
import re


def parse_tread(text):
    """The tree after the tread line as nested lists of names."""
    body = text[text.lower().index("tread") :].split("\n", 1)[1]
    tokens = re.findall(r"\(|\)|[^\s()]+", body.split(";")[0])
    stack = [[]]
    for token in tokens:
        if token == "(":
            stack.append([])
        elif token == ")":
            node = stack.pop()
            stack[-1].append(node)
        else:
            stack[-1].append(token)
    return stack[0][0]


def internal_nodes(tree, found):
    if isinstance(tree, list):
        found.append(tree)
        for child in tree:
            internal_nodes(child, found)
    return found


def interchange(tree, rng):
    """One nearest-neighbour interchange: a child of an inner node swaps with its aunt."""
    parents = [node for node in internal_nodes(tree, []) if any(isinstance(c, list) for c in node)]
    parent = rng.choice(parents)
    inner = [i for i, child in enumerate(parent) if isinstance(child, list)]
    i = rng.choice(inner)
    aunt = 1 - i
    j = rng.randrange(2)
    parent[i][j], parent[aunt] = parent[aunt], parent[i][j]


def newick(tree, rng):
    if isinstance(tree, list):
        return "(" + ",".join(newick(child, rng) for child in tree) + "):%.4f" % rng.random()
    return "%s:%.4f" % (tree, rng.random())


def copy(tree):
    return [copy(child) for child in tree] if isinstance(tree, list) else tree


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("tread")
    parser.add_argument("count", type=int)
    parser.add_argument("out")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--moves", type=int, default=3)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    with open(args.tread) as f:
        tree = parse_tread(f.read())
    with open(args.out, "w") as out:
        for _ in range(args.count):
            out.write(newick(tree, rng)[: -len(":0.0000")] + ";\n")
            tree = copy(tree)
            for _ in range(args.moves):
                interchange(tree, rng)


if __name__ == "__main__":
    main()
