"""Clustering speed against scikit-learn, measured in the same run, on 3-D
blobs (make_blobs, 8 centres):

- Cluster.KMeans at 100,000 points, k = 8, against sklearn's KMeans started
  from the same farthest-point seeds (n_init=1) (target: at most 1.5x
  scikit-learn's time).
- Cluster.DBSCAN at 100,000 points against sklearn's DBSCAN with its default
  algorithm, min_samples one higher (sklearn counts the point itself)
  (target: at most 1x).
- Cluster.HDBSCAN at 20,000 points against sklearn's HDBSCAN (eom selection,
  min_samples one higher) (target: at most 2x).

Our times include copying the positions out of the store. Each line also gives
the adjusted Rand index of our labels against the peer's.

Run with the built module on the path and the packages of bench/requirements.txt:
    PYTHONPATH=build/<dir>/python python bench/cluster_bench.py
"""
import os

import numpy as np
from sklearn.cluster import DBSCAN, HDBSCAN, KMeans
from sklearn.datasets import make_blobs
from sklearn.metrics import adjusted_rand_score

import vornalith_fast as vf
from vornalith_fast import Cluster, Vertex
from timing import best_time


def farthest_point_seeds(x, k):
    chosen, nearest = [0], np.full(len(x), np.finfo(float).max)
    while len(chosen) < min(k, len(x)):
        nearest = np.minimum(nearest, ((x - x[chosen[-1]]) ** 2).sum(axis=1))
        nearest[chosen] = 0.0
        chosen.append(int(np.argmax(nearest)))
    return chosen


def report(label, ours, theirs, peer_label, target, ours_labels, peer_labels):
    ari = adjusted_rand_score(peer_labels, ours_labels)
    print(f"{label:<30} {ours * 1e3:9.1f} ms   {peer_label:<26} {theirs * 1e3:9.1f} ms   "
          f"time ratio {ours / theirs:5.2f} ({target})   ARI {ari:.4f}")


def blobs(n):
    x, _ = make_blobs(n_samples=n, centers=8, n_features=3, cluster_std=1.0, random_state=0)
    return x, [Vertex.ByCoordinates(*map(float, row)) for row in x]


def main():
    print(f"load average: {open('/proc/loadavg').read().split()[:3]}, cpus: {os.cpu_count()}")
    vf.clear_store()

    x, vs = blobs(100_000)
    seeds = x[farthest_point_seeds(x, 8)]
    ours_t, ours = best_time(lambda: Cluster.KMeans(vs, 8), 5)
    theirs_t, peer = best_time(lambda: KMeans(n_clusters=8, init=seeds, n_init=1).fit(x).labels_, 5)
    report("KMeans 100k, k=8", ours_t, theirs_t, "sklearn KMeans", "target <= 1.5", ours, peer)

    for eps, min_samples in [(0.3, 9), (0.5, 4)]:
        ours_t, ours = best_time(lambda: Cluster.DBSCAN(vs, eps, min_samples), 3)
        theirs_t, peer = best_time(lambda: DBSCAN(eps=eps, min_samples=min_samples + 1).fit(x).labels_, 3)
        report(f"DBSCAN 100k, eps={eps}", ours_t, theirs_t, "sklearn DBSCAN", "target <= 1", ours, peer)

    vf.clear_store()
    x, vs = blobs(20_000)
    ours_t, ours = best_time(lambda: Cluster.HDBSCAN(vs, 5, 5), 3)
    theirs_t, peer = best_time(lambda: HDBSCAN(min_cluster_size=5, min_samples=6, copy=True).fit(x).labels_, 3)
    report("HDBSCAN 20k", ours_t, theirs_t, "sklearn HDBSCAN", "target <= 2", ours, peer)
    print(f"load average: {open('/proc/loadavg').read().split()[:3]}")


if __name__ == "__main__":
    main()
