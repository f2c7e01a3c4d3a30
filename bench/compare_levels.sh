#!/usr/bin/env bash
# Runs gtm_bench and the numpy speed anchor (em_numpy.py) side by side at every instruction-set
# level the machine has, on one core and on all cores, and prints the ratio table (medians of
# the seconds per iteration), the machine's dgemm rate per level and whether every run of
# gtm_bench gave the same log-likelihood lines. numpy + OpenBLAS are held to each level as
# levels.sh says.
#   bash bench/compare_levels.sh [BUILD_DIR] [SVM_FILE]
# The two take turns ROUNDS times (default 3) so that a change of machine load reaches both.
# Environment: ITERATIONS (default 5), ROUNDS, SHARED_BENCH (the folder of em_numpy.py and levels.sh,
# default ../shared/bench beside the repository), K, M (1600, 100), PYTHON (/usr/bin/python3).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
file=${2:-$root/../bench-data/synth_N8000_D200.svm}
shared=${SHARED_BENCH:-$root/../shared/bench}
iterations=${ITERATIONS:-5} rounds=${ROUNDS:-3} k=${K:-1600} m=${M:-100} python=${PYTHON:-/usr/bin/python3}
all=$(nproc)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

median() { # the median of the seconds= fields of the iteration lines of a file
  grep -o 'seconds=[0-9.]*' "$1" | cut -d= -f2 | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'
}

# numpy at a level: the machine's own OpenBLAS settings give way to the level's.
numpy_env() { # level threads
  local threads=()
  [ "$2" = 1 ] && threads=(OPENBLAS_NUM_THREADS=1)
  echo "-u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE $(bash "$shared/levels.sh" "$1") ${threads[*]}"
}

mapfile -t levels < <("$build/tests/support/isa_levels")
echo "levels this machine runs: ${levels[*]}"

printf '%-7s %-8s %12s %12s %7s %14s\n' isa threads project_s numpy_s ratio dgemm_GFLOP/s
for level in "${levels[@]}"; do
  for threads in 1 "$all"; do
    tag=$level-$threads
    for _ in $(seq "$rounds"); do
      PARDEL_ISA=$level "$build/bench/gtm_bench" --file "$file" --k "$k" --m "$m" --preprocess 1 \
        --iterations "$iterations" --threads "$threads" >>"$out/p-$tag" 2>/dev/null
      # shellcheck disable=SC2046
      env $(numpy_env "$level" "$threads") "$python" "$shared/em_numpy.py" "$file" "$k" "$m" \
        "$iterations" >>"$out/n-$tag" 2>/dev/null
    done
    # shellcheck disable=SC2046
    rate=$(env $(numpy_env "$level" "$threads") "$python" "$root/bench/dgemm_rate.py" | cut -d= -f2)
    p=$(median "$out/p-$tag") n=$(median "$out/n-$tag")
    printf '%-7s %-8s %12s %12s %7s %14s\n' "$level" "$threads" "$p" "$n" \
      "$(awk -v p="$p" -v n="$n" 'BEGIN {printf "%.2f", p / n}')" "$rate"
    grep -o 'LL=.*' "$out/p-$tag" >"$out/ll-$tag"
  done
done
same=yes
for f in "$out"/ll-*; do cmp -s "$f" "$(ls "$out"/ll-* | head -1)" || same=no; done
echo "same log-likelihood lines at every level and thread count: $same"
