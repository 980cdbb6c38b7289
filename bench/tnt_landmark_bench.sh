#!/usr/bin/env bash
# Times tnt's landmark run on a generated data set the size of a large analysis: 250 species,
# 30 landmark characters (aligned stages), 50 two-dimensional landmarks, a few configurations missing.
# The files are written exactly as vorlan writes them. Usage:
#   bench/tnt_landmark_bench.sh [path/to/tnt] [repeats]
# Build tnt in Release first: cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build --target tnt
set -euo pipefail
TNT=$(realpath "${1:-build/bin/tnt}")
REPEATS=${2:-3}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"

awk -v species=250 -v stages=30 -v landmarks=50 -v seed=12345 '
function gauss() { return sqrt(-2 * log(1 - rand())) * cos(6.283185307179586 * rand()) }
BEGIN {
    srand(seed)
    # A random binary tree: pairs of subtrees joined until one is left. Tags as vorlan writes them.
    for (i = 0; i < species; i++) part[i] = i "=_nd "
    count = species; next_node = species + 1
    while (count > 2) {
        a = int(rand() * count); first = part[a]; part[a] = part[count - 1]; count--
        b = int(rand() * count)
        part[b] = "(" first part[b] ")=" next_node "_nd "; next_node++
    }
    tree = "tread (" part[0] part[1] " ; \n"
    for (l = 0; l < landmarks; l++) { bx[l] = cos(6.2832 * l / landmarks); by[l] = sin(6.2832 * l / landmarks) }
    printf "\nmxram 300;\nxread\n%d %d\n&[landmark 2d]", stages, species > "bench_aln.tnt"
    for (s = 0; s < species; s++) {
        printf "\nsp_%d ", s > "bench_aln.tnt"
        ox = 0.05 * gauss(); oy = 0.05 * gauss()
        for (k = 0; k < stages; k++) {
            if (k > 0) printf "|" > "bench_aln.tnt"
            missing = (rand() < 0.05)
            for (l = 0; l < landmarks; l++) {
                if (missing) { printf "? " > "bench_aln.tnt"; continue }
                x = bx[l] * (1 + 0.01 * k) + ox + 0.02 * gauss(); y = by[l] + oy + 0.02 * gauss()
                printf "%.6f,%.6f ", x, y > "bench_aln.tnt"
            }
        }
    }
    printf "\n;\n" > "bench_aln.tnt"
    printf "\n;%s\nwarn-;\nsil=all;\nmacro=;\nreport-; \ncls;\ntable/7;\nclb;\ntplot];\n", tree > "chg_2tnt.tmp"
    printf "var: node_fl node_tn ;\nlog trans.tmp ;\n" > "chg_2tnt.tmp"
    printf "loop (ntax + 1) nnodes [0]\n set node_fl $$ttag #1 ; set node_tn #1 ; sil-all; if (\047node_tn\047!=root) quote $node_fl \047node_tn\047 ; else quote \047node_tn\047 \047node_tn\047 ; end;  sil=all;stop ; " > "chg_2tnt.tmp"
    printf "\nlog chg_2melko.tmp ;\nwarn-;\nlm show;\nsil-all;\n lm ;\n sil=;log/;\n quit ; " > "chg_2tnt.tmp"
}'

best=""
for ((i = 1; i <= REPEATS; i++)); do
    start=$(date +%s.%N)
    "$TNT" bench_aln.tnt chg_2tnt.tmp
    end=$(date +%s.%N)
    seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
    echo "run $i: ${seconds} s"
    if [[ -z "$best" ]] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$seconds; fi
done
lines=$(wc -l < chg_2melko.tmp)
echo "landmark run, 250 species x 30 characters x 50 landmarks: best ${best} s (target: under 2 s); report ${lines} lines"
