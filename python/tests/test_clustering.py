"""Cluster.KMeans, Cluster.DBSCAN and Cluster.HDBSCAN: the published examples,
argument handling, and labels compared with scikit-learn's on random data."""
import subprocess
import sys
import textwrap

import numpy as np
import pytest

import vornalith_fast as vf
from vornalith_fast import Cluster, Edge, Vertex

from conftest import check_method_table, stale

pytestmark = pytest.mark.usefixtures("fresh")

NAN = float("nan")


def on_x(*xs):
    return [Vertex.ByCoordinates(x, 0, 0) for x in xs]


def vertices(array):
    return [Vertex.ByCoordinates(*map(float, row)) for row in array]


def test_method_table():
    check_method_table(Cluster, [
        ("KMeans", "KMeans(vertices, k, max_iterations=100, tolerance=0.0001)",
         "K-Means clustering on vertex positions\nReturns cluster labels for each vertex (0 to k-1)"),
        ("DBSCAN", "DBSCAN(vertices, eps, min_samples=5)",
         "DBSCAN clustering on vertex positions\nReturns cluster labels for each vertex (-1 for noise, 0+ for clusters)"),
        ("HDBSCAN", "HDBSCAN(vertices, min_cluster_size=5, min_samples=5)",
         "HDBSCAN clustering on vertex positions\nReturns cluster labels for each vertex (-1 for noise, 0+ for clusters)"),
    ])


@pytest.mark.parametrize(
    "call, expected",
    [
        (lambda: Cluster.KMeans([], 3), []),
        (lambda: Cluster.KMeans(on_x(0, 1), 0), []),
        (lambda: Cluster.KMeans(on_x(0, 1, 10, 11), 2), [0, 0, 1, 1]),
        (lambda: Cluster.KMeans(on_x(0, 1, 10), 5), [0, 2, 1]),
        (lambda: Cluster.KMeans(on_x(3, 3, 3, 3), k=3), [0, 0, 0, 0]),
        (lambda: Cluster.KMeans(on_x(0, 1, 10, 11), 3, max_iterations=0), [0, 0, 0, 0]),
        (lambda: Cluster.KMeans(on_x(0, 1, 10, 11), np.int64(2), 2**64 - 1, tolerance=np.float32(0)), [0, 0, 1, 1]),
        (lambda: Cluster.DBSCAN([], 1.0), []),
        (lambda: Cluster.DBSCAN(on_x(0, 0, 0, 0, 0), 1.0), [-1] * 5),
        (lambda: Cluster.DBSCAN(on_x(0, 0.5, 1, 10), 0.6, 1), [0, 0, 0, -1]),
        (lambda: Cluster.DBSCAN(on_x(0, 0.5, 1, 10), eps=0.6, min_samples=0), [0, 0, 0, 1]),
        (lambda: Cluster.DBSCAN(on_x(0, 1, 2), 1, 2), [0, 0, 0]),
        (lambda: Cluster.DBSCAN(on_x(0, 0.5, 1, 10), -0.6, 1), [0, 0, 0, -1]),
        (lambda: Cluster.DBSCAN(on_x(0, 0, 5), NAN, 0), [0, 1, 2]),
        (lambda: Cluster.HDBSCAN([]), []),
        (lambda: Cluster.HDBSCAN(on_x(0, 0.1, 0.2, 0.3)), [-1] * 4),
        (lambda: Cluster.HDBSCAN(on_x(0, 0.1, 5, 5.1, 20), 1, 1), [0, 0, 1, 1, 2]),
        (lambda: Cluster.HDBSCAN(on_x(0, 0.1, 5, 5.1, 20), min_cluster_size=0, min_samples=0), [0, 0, 1, 1, 2]),
        (lambda: Cluster.HDBSCAN(on_x(7), 1), [0]),
        (lambda: Cluster.HDBSCAN(on_x(7), 2), [-1]),
        (lambda: Cluster.HDBSCAN(on_x(10, 10.1, 0, 0.1, 10.2, 0.2, 30), 3, 1), [0, 0, 1, 1, 0, 1, -1]),
    ],
)
def test_examples(call, expected):
    assert call() == expected


def test_a_vertex_listed_twice_is_two_points_with_one_label():
    a, b, c = on_x(0, 10, 11)
    for labels in (Cluster.KMeans([a, b, a, c], 2), Cluster.DBSCAN([a, a, b, c], 2.0, 1),
                   Cluster.HDBSCAN([a, a, b, c], 2, 1)):
        assert len(labels) == 4 and labels.count(labels[0]) >= 2


def test_nan_and_repeats_do_not_fail():
    vs = on_x(0, 0, 0, 1, 1) + [Vertex.ByCoordinates(NAN, 0, 0), Vertex.ByCoordinates(float("inf"), 0, 0)]
    assert len(Cluster.KMeans(vs, 3)) == 7
    assert Cluster.DBSCAN(vs, 0.5, 1)[5:] == [-1, -1]
    assert Cluster.HDBSCAN(vs, 2, 1)[5:] == [-1, -1]


def test_nothing_is_added_to_the_store():
    vs = on_x(0, 1, 10, 11)
    before = vf.store_stats()
    Cluster.KMeans(vs, 2), Cluster.DBSCAN(vs, 1.5), Cluster.HDBSCAN(vs)
    assert vf.store_stats() == before


@pytest.mark.parametrize(
    "call, error, text",
    [
        (lambda vs: Cluster.KMeans(vs, -1), OverflowError, None),
        (lambda vs: Cluster.KMeans(vs, 2**64), OverflowError, None),
        (lambda vs: Cluster.KMeans(vs, 1.5), TypeError, "argument 'k'"),
        (lambda vs: Cluster.KMeans(vs, 2, max_iterations=-3), OverflowError, None),
        (lambda vs: Cluster.KMeans(vs, 2, tolerance="a"), TypeError, "argument 'tolerance'"),
        (lambda vs: Cluster.KMeans("abc", 2), TypeError, "argument 'vertices'"),
        (lambda vs: Cluster.KMeans(vs + [Edge.ByStartVertexEndVertex(*vs[:2])], 2), TypeError, "argument 'vertices'"),
        (lambda vs: Cluster.KMeans(vs), TypeError, "k"),
        (lambda vs: Cluster.DBSCAN(vs), TypeError, "eps"),
        (lambda vs: Cluster.DBSCAN(vs, None), TypeError, "argument 'eps'"),
        (lambda vs: Cluster.DBSCAN(vs, 1.0, min_samples=-1), OverflowError, None),
        (lambda vs: Cluster.DBSCAN(3, 1.0), TypeError, "argument 'vertices'"),
        (lambda vs: Cluster.HDBSCAN(vs, min_cluster_size=2.0), TypeError, "argument 'min_cluster_size'"),
        (lambda vs: Cluster.HDBSCAN(vs, min_samples="5"), TypeError, "argument 'min_samples'"),
        (lambda vs: Cluster.HDBSCAN(vs, 5, 5, 5), TypeError, "HDBSCAN"),
    ],
)
def test_argument_errors(call, error, text):
    with pytest.raises(error, match=text):
        call(on_x(0, 1))


@pytest.mark.parametrize("call", [lambda vs: Cluster.KMeans(vs, 2), lambda vs: Cluster.DBSCAN(vs, 1.0),
                                  lambda vs: Cluster.HDBSCAN(vs)])
def test_stale_vertex_is_refused(call):
    old = stale(lambda: Vertex.ByCoordinates(5, 5, 5))
    with pytest.raises(ValueError, match="Vertex handle is stale"):
        call(on_x(0, 1) + [old])


def test_kmeans_with_k_zero_reads_no_vertex():
    old = stale(lambda: Vertex.ByCoordinates(5, 5, 5))
    assert Cluster.KMeans([old], 0) == []


HUGE_COUNTS = textwrap.dedent(r"""
    import math, random
    import vornalith_fast as vf
    from vornalith_fast import Cluster, Vertex
    rng = random.Random(1)
    vs = [Vertex.ByCoordinates(rng.random(), rng.random(), rng.random()) for _ in range(3000)]
    top = 2 ** 64 - 1
    assert sorted(set(Cluster.KMeans(vs, top, top, math.nan))) == list(range(3000))
    assert Cluster.DBSCAN(vs, 1e300, top) == [-1] * 3000
    assert Cluster.DBSCAN(vs, math.inf, 0) == [0] * 3000
    assert Cluster.DBSCAN(vs, -math.inf, 2999) == [0] * 3000
    assert Cluster.HDBSCAN(vs, top, top) == [-1] * 3000
    assert Cluster.HDBSCAN(vs, 3000, top) == [0] * 3000
    print("ok")
""")


def test_huge_counts_and_radii_finish():
    """Counts at the top of their range and infinite radii: every point its
    own seed, every point a neighbour of every other, core distances over all
    points; answered in a child process within a time limit."""
    done = subprocess.run([sys.executable, "-c", HUGE_COUNTS], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == "ok"


# ---- against scikit-learn ---------------------------------------------------

sklearn_cluster = pytest.importorskip("sklearn.cluster")
sklearn_datasets = pytest.importorskip("sklearn.datasets")
threadpoolctl = pytest.importorskip("threadpoolctl")


@pytest.fixture(autouse=True)
def one_thread_for_the_peer():
    """scikit-learn's worker threads wait busily; on a shared machine one
    thread finishes sooner."""
    with threadpoolctl.threadpool_limits(limits=1):
        yield


def canonical(labels):
    """Clusters renumbered in the order of their first point; noise stays -1."""
    names = {}
    return [-1 if v < 0 else names.setdefault(v, len(names)) for v in np.asarray(labels).tolist()]


def blobs(n, seed, centers=5, std=1.0, noise=0):
    x, _ = sklearn_datasets.make_blobs(n_samples=n, centers=centers, n_features=3, cluster_std=std,
                                       center_box=(-20, 20), random_state=seed)
    if noise:
        rng = np.random.default_rng(seed)
        x = np.vstack([x, rng.uniform(-25, 25, size=(noise, 3))])
        x = x[rng.permutation(len(x))]
    return x


def farthest_point_seeds(x, k):
    chosen, nearest = [0], np.full(len(x), np.finfo(float).max)
    while len(chosen) < min(k, len(x)):
        d = ((x - x[chosen[-1]]) ** 2).sum(axis=1)
        nearest = np.minimum(nearest, d)
        nearest[chosen] = 0.0
        chosen.append(int(np.argmax(nearest)))
    return chosen


@pytest.mark.parametrize("seed, k", [(0, 3), (1, 5), (2, 8)])
def test_kmeans_matches_scikit_learn_from_the_same_seeds(seed, k):
    x = blobs(1500, seed)
    seeds = farthest_point_seeds(x, k)
    peer = sklearn_cluster.KMeans(n_clusters=k, init=x[seeds], n_init=1, max_iter=300, tol=0.0,
                                  algorithm="lloyd").fit(x)
    assert Cluster.KMeans(vertices(x), k, max_iterations=300, tolerance=0.0) == peer.labels_.tolist()


@pytest.mark.parametrize("seed, eps, min_samples", [(0, 0.5, 4), (1, 0.8, 5), (2, 1.5, 10), (3, 0.3, 0), (4, 2.5, 30)])
def test_dbscan_matches_scikit_learn(seed, eps, min_samples):
    x = blobs(1200, seed, noise=200)
    peer = sklearn_cluster.DBSCAN(eps=eps, min_samples=min_samples + 1).fit(x).labels_
    ours = Cluster.DBSCAN(vertices(x), eps, min_samples)
    assert canonical(ours) == canonical(peer)


def separated_blobs(seed):
    """Four blobs of different spreads and a few outliers far from all of them.
    (Uniform noise between the blobs would make points that reach two clusters
    at the same distance; which one such a point joins is a tie that no rule
    of the method fixes.)"""
    x, _ = sklearn_datasets.make_blobs(n_samples=800, centers=4, n_features=3, cluster_std=[0.5, 0.8, 1.0, 0.6],
                                       center_box=(-20, 20), random_state=seed)
    rng = np.random.default_rng(seed)
    far = rng.normal(size=(30, 3))
    far *= rng.uniform(40, 60, size=(30, 1)) / np.linalg.norm(far, axis=1)[:, None]
    return np.vstack([x, far])[rng.permutation(830)]


@pytest.mark.parametrize("seed, min_cluster_size, min_samples", [(0, 5, 5), (1, 15, 3), (2, 25, 10), (3, 8, 1),
                                                                  (4, 40, 20)])
def test_hdbscan_matches_scikit_learn_on_separated_blobs(seed, min_cluster_size, min_samples):
    x = separated_blobs(seed)
    peer = sklearn_cluster.HDBSCAN(min_cluster_size=min_cluster_size, min_samples=min_samples + 1,
                                   cluster_selection_method="eom", copy=True).fit(x).labels_
    ours = Cluster.HDBSCAN(vertices(x), min_cluster_size, min_samples)
    assert canonical(ours) == canonical(peer)
    assert ours == canonical(ours)  # clusters come numbered by their lowest point
    assert -1 in ours
