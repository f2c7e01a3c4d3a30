#!/usr/bin/python3
"""The machine's dgemm rate under numpy + OpenBLAS: the best of several products of an N x D
matrix by a D x K one (by default the benchmark's 8000 x 200 by 200 x 1600, the cross term of
the distances in the dgemm form), as GFLOP/s = 2NKD / seconds.

    env $(bash levels.sh avx2) OPENBLAS_NUM_THREADS=1 python3 dgemm_rate.py [N D K]
"""
import sys
import time

import numpy as np

n, d, k = (int(a) for a in sys.argv[1:4]) if len(sys.argv) >= 4 else (8000, 200, 1600)
rng = np.random.default_rng(1)
a, b = rng.random((n, d)), rng.random((d, k))
best = float("inf")
for _ in range(7):
    t0 = time.perf_counter()
    a @ b
    best = min(best, time.perf_counter() - t0)
print(f"dgemm_gflops={2.0 * n * k * d / best * 1e-9:.2f}")
