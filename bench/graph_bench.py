"""Graph speed against networkx and igraph (python-igraph), measured in the
same run, on a 100x100 grid graph and a random geometric graph of 10,000
vertices (unit square scaled by 100, radius for a mean degree of about 10),
both built through Graph.ByVerticesEdges from vertices and edges made first:

- construction (Graph.ByVerticesEdges; nx.Graph from the edge list;
  igraph.Graph(n, edges)),
- AdjacencyList, ConnectedComponents, Diameter (networkx: its bounding
  diameter per component; igraph: diameter(unconn=True), a search from every
  vertex), CutVertices and Bridges together, and the shortest Path between two
  far vertices of the largest component.

A peer that takes more than a few seconds is timed once (networkx's
diameter of the random geometric graph takes minutes).

Each of our calls reads the graph's two clusters out of the store and locates
its vertices again (the graph is a value in the store, not a cached
structure); the peers work on their own graph objects. Our results are
checked against networkx's. Targets: at least 20x faster than networkx
(ratio <= 0.05) and at most 1.5x igraph, per line.

Run with the built module on the path and the packages of bench/requirements.txt:
    PYTHONPATH=build/<dir>/python python bench/graph_bench.py
"""
import math
import os
import random
import time

import igraph
import networkx as nx

import vornalith_fast as vf
from vornalith_fast import Edge, Graph, Topology, Vertex


def best_time(run, repeats, budget=3.0):
    """Best of `repeats` runs, fewer once `budget` seconds are spent."""
    best, result, spent = float("inf"), None, 0.0
    for _ in range(repeats):
        start = time.perf_counter()
        result = run()
        took = time.perf_counter() - start
        best, spent = min(best, took), spent + took
        if spent > budget:
            break
    return best, result


def grid(side):
    coords = [(float(x), float(y)) for y in range(side) for x in range(side)]
    pairs = [(y * side + x, y * side + x + 1) for y in range(side) for x in range(side - 1)]
    pairs += [(y * side + x, (y + 1) * side + x) for y in range(side - 1) for x in range(side)]
    return coords, pairs


def geometric(n, mean_degree, seed):
    rng = random.Random(seed)
    radius = math.sqrt(mean_degree / (math.pi * n))
    points = [(rng.random(), rng.random()) for _ in range(n)]
    # Pairs within the radius through a bucket grid, in index order.
    cells = {}
    for i, (x, y) in enumerate(points):
        cells.setdefault((int(x / radius), int(y / radius)), []).append(i)
    pairs = []
    for i, (x, y) in enumerate(points):
        cx, cy = int(x / radius), int(y / radius)
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                for j in cells.get((cx + dx, cy + dy), ()):
                    if j > i and (points[j][0] - x) ** 2 + (points[j][1] - y) ** 2 < radius * radius:
                        pairs.append((i, j))
    pairs.sort()
    return [(100.0 * x, 100.0 * y) for x, y in points], pairs


def report(label, ours, nx_time, ig_time):
    print(f"  {label:<22} ours {ours * 1e3:9.2f} ms   networkx {nx_time * 1e3:10.2f} ms   "
          f"igraph {ig_time * 1e3:8.2f} ms   vs networkx {ours / nx_time:6.3f} (<= 0.05)   "
          f"vs igraph {ours / ig_time:6.2f} (<= 1.5)")


def far_pair(coords, members):
    """The vertices of `members` with the smallest and the largest x + y."""
    key = lambda i: coords[i][0] + coords[i][1]  # noqa: E731
    return min(members, key=key), max(members, key=key)


def run_case(name, coords, pairs, repeats):
    vf.clear_store()
    n = len(coords)
    vs = [Vertex.ByCoordinates(x, y, 0.0) for x, y in coords]
    es = [Edge.ByStartVertexEndVertex(vs[a], vs[b]) for a, b in pairs]
    print(f"{name}: {n} vertices, {len(pairs)} edges")

    t_ours, g = best_time(lambda: Graph.ByVerticesEdges(vs, es), repeats)
    t_nx, peer = best_time(lambda: _nx_graph(n, pairs), repeats)
    t_ig, ig = best_time(lambda: igraph.Graph(n=n, edges=pairs), repeats)
    report("construction", t_ours, t_nx, t_ig)

    uuid = {Topology.UUID(v): i for i, v in enumerate(vs)}
    index = lambda vertices: [uuid[Topology.UUID(v)] for v in vertices]  # noqa: E731
    components = sorted(sorted(c) for c in nx.connected_components(peer))
    a, b = far_pair(coords, max(components, key=len))

    def nx_diameter():
        return max(nx.diameter(peer.subgraph(c), usebounds=True) for c in nx.connected_components(peer))

    # (label, ours, networkx, igraph, check(ours' result, networkx's result))
    cases = [
        ("AdjacencyList", g.AdjacencyList, lambda: [list(peer.adj[i]) for i in range(n)], ig.get_adjlist,
         lambda r, p: [sorted(x) for x in r] == [sorted(x) for x in p]),
        ("ConnectedComponents", g.ConnectedComponents, lambda: list(nx.connected_components(peer)),
         lambda: list(ig.connected_components()),
         lambda r, p: sorted(sorted(index(c)) for c in r) == sorted(sorted(c) for c in p)),
        ("Diameter", g.Diameter, nx_diameter, lambda: ig.diameter(directed=False, unconn=True),
         lambda r, p: r == p),
        ("CutVertices+Bridges", lambda: (g.CutVertices(), g.Bridges()),
         lambda: (list(nx.articulation_points(peer)), list(nx.bridges(peer))),
         lambda: (ig.articulation_points(), ig.bridges()),
         lambda r, p: set(index(r[0])) == set(p[0]) and len(r[1]) == len(p[1])),
        ("Path", lambda: g.Path(vs[a], vs[b]), lambda: nx.shortest_path(peer, a, b),
         lambda: ig.get_shortest_path(a, b), lambda r, p: len(r.Vertices()) == len(p)),
    ]
    for label, ours, theirs, igraph_run, check in cases:
        t_ours, mine = best_time(ours, repeats)
        t_nx, peer_result = best_time(theirs, repeats)
        t_ig, _ = best_time(igraph_run, repeats)
        assert check(mine, peer_result), label
        report(label, t_ours, t_nx, t_ig)


def _nx_graph(n, pairs):
    peer = nx.Graph()
    peer.add_nodes_from(range(n))
    peer.add_edges_from(pairs)
    return peer


def main():
    print(f"load average: {open('/proc/loadavg').read().split()[:3]}, cpus: {os.cpu_count()}")
    run_case("grid 100x100", *grid(100), repeats=7)
    run_case("random geometric 10^4", *geometric(10_000, 10.0, seed=1), repeats=7)
    print(f"load average: {open('/proc/loadavg').read().split()[:3]}")


if __name__ == "__main__":
    main()
