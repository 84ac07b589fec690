"""Dual graphs, graph algebra and layouts, with networkx measured in the same run:

- Graph.ByTopology of cell complexes of unit boxes, 10x10x10 and 20x20x20
  cells: the cost per cell at both sizes (target: the larger at most 1.25x
  the smaller per cell, since the coincident-face search hashes face boxes).
- Graph.Union of two 10^4-vertex grid graphs overlapping by half against
  networkx's compose of the same graphs keyed by rounded positions (target:
  at least 20x faster).
- Graph.Reshape("spring 2d") of a 1,000-vertex graph against networkx's
  spring_layout with the same 50 iterations (time only; the positions differ
  by design) (target: at most 1x networkx's time).

Our times include reading the graphs out of the store and writing the result
clusters. Run with the built module on the path and the packages of
bench/requirements.txt:
    PYTHONPATH=build/<dir>/python python bench/graph_topology_bench.py
"""
import os
import timeit

import networkx as nx

import vornalith_fast as vf
from vornalith_fast import Cell, CellComplex, Edge, Graph, Vertex


def fastest(run, repeats):
    """The best of `repeats` single runs, in seconds."""
    return min(timeit.repeat(run, number=1, repeat=repeats))


def dual_graph_per_cell(side):
    cells = [Cell.Box(x, y, z, 1, 1, 1) for z in range(side) for y in range(side) for x in range(side)]
    complex_ = CellComplex.ByCells(cells)
    graph = Graph.ByTopology(complex_)
    assert (graph.Order(), graph.Size()) == (side ** 3, 3 * side * side * (side - 1)), graph
    return fastest(lambda: Graph.ByTopology(complex_), 3) / side ** 3


def grid_graphs(columns, rows, x0):
    """A grid as a Graph over new vertices and edges, and as a networkx graph
    whose nodes are the same positions rounded to the tolerance."""
    points = [(x0 + i, float(j), 0.0) for i in range(columns) for j in range(rows)]
    pairs = [(i * rows + j, (i + 1) * rows + j) for i in range(columns - 1) for j in range(rows)]
    pairs += [(i * rows + j, i * rows + j + 1) for i in range(columns) for j in range(rows - 1)]
    vertices = [Vertex.ByCoordinates(*p) for p in points]
    graph = Graph.ByVerticesEdges(vertices, [Edge.ByStartVertexEndVertex(vertices[a], vertices[b]) for a, b in pairs])
    keys = [tuple(round(c, 3) for c in p) for p in points]
    reference = nx.Graph()
    reference.add_nodes_from(keys)
    reference.add_edges_from((keys[a], keys[b]) for a, b in pairs)
    return graph, reference


def main():
    print(f"load average {os.getloadavg()[0]:.2f} on {os.cpu_count()} cores")

    small, large = dual_graph_per_cell(10), dual_graph_per_cell(20)
    print(f"{'ByTopology, 10^3 cells':<34} {small * 1e6:9.2f} us/cell")
    print(f"{'ByTopology, 8x10^3 cells':<34} {large * 1e6:9.2f} us/cell   growth {large / small:5.2f}x "
          f"(target <= 1.25x)")
    vf.clear_store()

    (g1, n1), (g2, n2) = grid_graphs(100, 100, 0.0), grid_graphs(100, 100, 50.0)
    union, composed = Graph.Union(g1, g2), nx.compose(n1, n2)
    assert (union.Order(), union.Size()) == (composed.number_of_nodes(), composed.number_of_edges())
    ours, theirs = fastest(lambda: Graph.Union(g1, g2), 5), fastest(lambda: nx.compose(n1, n2), 5)
    print(f"{'Union, 2 x 10^4 vertices':<34} {ours * 1e3:9.2f} ms   networkx compose {theirs * 1e3:9.2f} ms   "
          f"speed-up {theirs / ours:6.1f}x (target >= 20x)")
    vf.clear_store()

    layout_graph, nx_graph = grid_graphs(40, 25, 0.0)
    ours = fastest(lambda: layout_graph.Reshape("spring 2d", iterations=50), 3)
    theirs = fastest(lambda: nx.spring_layout(nx_graph, iterations=50, seed=1), 3)
    print(f"{'Spring layout 2D, 1,000 vertices':<34} {ours * 1e3:9.2f} ms   networkx {theirs * 1e3:9.2f} ms   "
          f"time ratio {ours / theirs:5.2f} (target <= 1x)")


if __name__ == "__main__":
    main()
