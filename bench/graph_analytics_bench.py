"""Graph analytics speed against networkx and python-igraph, measured in the
same run, on one random geometric graph: 10,000 points in the unit square
(igraph's GRG, fixed seed), joined within radius 0.018 (mean degree about 10).
Our graph is built from the same points (scaled by 1000, so that no two
points fall within the default tolerance) and the same edges.

- Graph.BetweennessCentrality (Brandes) against networkx's
  betweenness_centrality and igraph's betweenness;
- Graph.ClosenessCentrality against networkx's closeness_centrality and
  igraph's closeness;
- Graph.PageRank against networkx's pagerank and igraph's pagerank;
- Graph.Louvain against networkx's louvain_communities and igraph's
  community_multilevel, each with the modularity of its labels;
- Graph.Partition (label propagation) against networkx's
  label_propagation_communities and igraph's community_label_propagation;
- Graph.LineGraph against networkx's line_graph and igraph's linegraph.

Targets: at least 20x faster than networkx (ratio <= 0.05) and at most 1.5x
igraph's time, per algorithm. networkx's betweenness and closeness take
minutes on this graph, so their time is that of a sample of sources, scaled
to all of them (marked "est."). Our best time is that of a call after the
first, which takes the graph read out of the store by an earlier call; the
line graph's includes making its records.

Run with the built module on the path and the packages of bench/requirements.txt:
    PYTHONPATH=build/<dir>/python python bench/graph_analytics_bench.py
"""
import os
import random

import igraph
import networkx as nx

import vornalith_fast as vf
from vornalith_fast import Edge, Graph, Vertex
from timing import best_time

N = 10_000
RADIUS = 0.018
SAMPLE = 200


def load():
    return open("/proc/loadavg").read().split()[:3]


def labels_of(communities, n):
    out = [0] * n
    for c, members in enumerate(communities):
        for v in members:
            out[v] = c
    return out


def report(label, ours, nx_time, ig_time, extra="", estimated=False):
    est = " est." if estimated else "     "
    print(f"{label:<22} ours {ours * 1e3:9.1f} ms   networkx {nx_time * 1e3:10.1f} ms{est}  "
          f"igraph {ig_time * 1e3:8.1f} ms   vs nx {ours / nx_time:6.3f} (<= 0.05)   "
          f"vs igraph {ours / ig_time:5.2f} (<= 1.5)  {extra}")


def sampled(run_one, nodes, repeats=1):
    """Time of run_one over a sample of nodes, scaled to all of them."""
    random.seed(1)
    sample = random.sample(nodes, SAMPLE)
    t, _ = best_time(lambda: [run_one(u) for u in sample], repeats)
    return t * len(nodes) / SAMPLE


def main():
    print(f"load average: {load()}, cpus: {os.cpu_count()}")
    vf.clear_store()
    random.seed(0)
    ig = igraph.Graph.GRG(N, RADIUS)
    xs, ys = ig.vs["x"], ig.vs["y"]
    pairs = ig.get_edgelist()
    G = nx.Graph()
    G.add_nodes_from(range(N))
    G.add_edges_from(pairs)
    vs = [Vertex.ByCoordinates(1000 * x, 1000 * y, 0.0) for x, y in zip(xs, ys)]
    ours = Graph.ByVerticesEdges(vs, [Edge.ByStartVertexEndVertex(vs[a], vs[b]) for a, b in pairs])
    print(f"random geometric graph: {N} vertices, {len(pairs)} edges")
    nodes = list(range(N))

    t, _ = best_time(ours.BetweennessCentrality, 3)
    ti, _ = best_time(lambda: ig.betweenness(directed=False), 3)
    tn = sampled(lambda u: nx.betweenness_centrality_subset(G, [u], nodes), nodes)
    report("betweenness", t, tn, ti, estimated=True)

    t, _ = best_time(ours.ClosenessCentrality, 3)
    ti, _ = best_time(ig.closeness, 3)
    tn = sampled(lambda u: nx.closeness_centrality(G, u=u), nodes)
    report("closeness", t, tn, ti, estimated=True)

    t, _ = best_time(ours.PageRank, 5)
    ti, _ = best_time(lambda: ig.pagerank(directed=False), 5)
    tn, _ = best_time(lambda: nx.pagerank(G), 3)
    report("pagerank", t, tn, ti)

    t, mine = best_time(ours.Louvain, 5)
    ti, ig_parts = best_time(ig.community_multilevel, 5)
    tn, nx_parts = best_time(lambda: nx.community.louvain_communities(G, seed=0), 1)
    q = f"modularity ours {ours.Modularity(mine):.4f}, nx {ours.Modularity(labels_of(nx_parts, N)):.4f}, " \
        f"igraph {ours.Modularity(ig_parts.membership):.4f}"
    report("louvain", t, tn, ti, q)

    t, mine = best_time(lambda: ours.Partition("label"), 5)
    ti, ig_parts = best_time(ig.community_label_propagation, 5)
    tn, nx_parts = best_time(lambda: list(nx.community.label_propagation_communities(G)), 1)
    q = f"parts ours {max(mine) + 1}, nx {len(nx_parts)}, igraph {len(ig_parts)}"
    report("label propagation", t, tn, ti, q)

    t, line = best_time(ours.LineGraph, 3)
    ti, ig_line = best_time(ig.linegraph, 3)
    tn, nx_line = best_time(lambda: nx.line_graph(G), 1)
    q = f"edges ours {line.Size()}, nx {nx_line.number_of_edges()}, igraph {ig_line.ecount()}"
    report("line graph", t, tn, ti, q)
    print(f"load average: {load()}")


if __name__ == "__main__":
    main()
