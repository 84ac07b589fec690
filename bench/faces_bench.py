"""Faces on a shared-edge grid, and the cost of sharing an edge.

1. A closed 100x100 grid of quads (a torus: every edge is shared by two faces,
   10,000 faces over 20,000 edges) built through Face.ByVertices, then
   Face.AdjacentFaces of every face; compared with building the same quads'
   adjacency in networkx from the same index lists.
2. The per-call cost of Edge.ByStartVertexEndVertex (a new edge, and a hit on an
   existing one) relative to Vertex.ByCoordinates.

Prints the figures and the ratios; best of several repeats (clear_store keeps
the tables' room, so the first run is printed too), nothing asserted.
"""
import math
import time

import networkx as nx

import vornalith_fast as vf
from vornalith_fast import Edge, Face, Vertex

N = 100  # grid side
REPEATS = 5


def torus_point(i, j, major=3.0, minor=1.0):
    u = 2.0 * math.pi * i / N
    v = 2.0 * math.pi * j / N
    r = major + minor * math.cos(v)
    return r * math.cos(u), r * math.sin(u), minor * math.sin(v)


POINTS = [torus_point(i, j) for i in range(N) for j in range(N)]
QUADS = [
    (i * N + j, ((i + 1) % N) * N + j, ((i + 1) % N) * N + (j + 1) % N, i * N + (j + 1) % N)
    for i in range(N)
    for j in range(N)
]


def best(fn, repeats=REPEATS):
    times = []
    result = None
    for _ in range(repeats):
        vf.clear_store()
        start = time.perf_counter()
        result = fn()
        times.append(time.perf_counter() - start)
    return min(times), times[0], result


def ours():
    vertices = [Vertex.ByCoordinates(x, y, z) for x, y, z in POINTS]
    faces = [Face.ByVertices([vertices[a], vertices[b], vertices[c], vertices[d]]) for a, b, c, d in QUADS]
    return [f.AdjacentFaces() for f in faces]


def reference():
    # The same work in networkx: a vertex graph whose edges remember the quads
    # that use them, then each quad's neighbours over its four sides, once each.
    g = nx.Graph()
    for f, quad in enumerate(QUADS):
        for k in range(4):
            a, b = quad[k], quad[(k + 1) % 4]
            if g.has_edge(a, b):
                g[a][b]["faces"].append(f)
            else:
                g.add_edge(a, b, faces=[f])
    adjacency = []
    for f, quad in enumerate(QUADS):
        seen = {f}
        out = []
        for k in range(4):
            for other in g[quad[k]][quad[(k + 1) % 4]]["faces"]:
                if other not in seen:
                    seen.add(other)
                    out.append(other)
        adjacency.append(out)
    return adjacency


def per_call(make):
    count = 100_000
    vf.clear_store()
    args = make(count)
    start = time.perf_counter()
    for a in args:
        a()
    return (time.perf_counter() - start) / count


def main():
    t_ours, t_first, adj = best(ours)
    stats = vf.store_stats()
    t_ref, _, ref_adj = best(reference)
    assert stats[:4] == (N * N, 2 * N * N, N * N, N * N), stats
    assert all(len(a) == 4 for a in adj) and [len(a) for a in ref_adj] == [len(a) for a in adj]
    print(f"grid {N}x{N} closed: {stats[3]} faces, {stats[1]} edges")
    print(f"  vornalith_fast build + AdjacentFaces: {t_ours * 1e3:8.1f} ms (first run, tables growing: {t_first * 1e3:.1f} ms)")
    print(f"  networkx same adjacency:             {t_ref * 1e3:8.1f} ms")
    print(f"  ratio networkx / ours:               {t_ref / t_ours:8.1f}x (target >= 5x)")

    def vertices(count):
        return [lambda: Vertex.ByCoordinates(1.0, 2.0, 3.0)] * count

    def new_edges(count):
        vs = [Vertex.ByCoordinates(float(i), 0.0, 0.0) for i in range(count + 1)]
        return [lambda a=vs[i], b=vs[i + 1]: Edge.ByStartVertexEndVertex(a, b) for i in range(count)]

    def shared_edges(count):
        a, b = Vertex.ByCoordinates(0, 0, 0), Vertex.ByCoordinates(1, 0, 0)
        Edge.ByStartVertexEndVertex(a, b)
        return [lambda: Edge.ByStartVertexEndVertex(b, a)] * count

    t_vertex = min(per_call(vertices) for _ in range(3))
    t_new = min(per_call(new_edges) for _ in range(3))
    t_hit = min(per_call(shared_edges) for _ in range(3))
    print("per call:")
    print(f"  Vertex.ByCoordinates:                   {t_vertex * 1e9:7.0f} ns")
    print(f"  Edge.ByStartVertexEndVertex (new edge): {t_new * 1e9:7.0f} ns  ({t_new / t_vertex:.2f}x a vertex)")
    print(f"  Edge.ByStartVertexEndVertex (shared):   {t_hit * 1e9:7.0f} ns  ({t_hit / t_vertex:.2f}x a vertex)")
    vf.clear_store()


if __name__ == "__main__":
    main()
