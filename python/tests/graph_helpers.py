"""Small graphs for the Graph tests, built from coordinates and index pairs."""
from vornalith_fast import Edge, Graph, Topology, Vertex


def make_graph(coords, pairs, vertex_order=None):
    """A graph over new vertices at `coords` and new edges between the given
    index pairs (in order); `vertex_order` lists the vertex cluster by index
    (repeats allowed). Returns the graph, its vertices and its edges."""
    vs = [Vertex.ByCoordinates(*map(float, c)) for c in coords]
    es = [Edge.ByStartVertexEndVertex(vs[a], vs[b]) for a, b in pairs]
    order = range(len(vs)) if vertex_order is None else vertex_order
    return Graph.ByVerticesEdges([vs[i] for i in order], es), vs, es


def on_x(n):
    return [(i, 0, 0) for i in range(n)]


def path_graph(n):
    return make_graph(on_x(n), [(i, i + 1) for i in range(n - 1)])


def ids(objects):
    """Identifiers, nested lists kept."""
    return [ids(o) if isinstance(o, list) else Topology.UUID(o) for o in objects]
