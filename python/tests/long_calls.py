"""The long calls of the module, one per family of kernel work: what each
builds first and the call itself, at two sizes. `bench/interrupt_latency.py`
stops them with SIGINT at random moments and measures how long the stop
takes (the "bench" size runs for a second or more); `test_interrupt.py`
repeats each (at the smaller "test" size) until a signal stops it, and checks
that the store is as it was."""

GRID = """
n = {n}
vs = [Vertex.ByCoordinates(i % n, i // n, 0) for i in range(n * n)]
es = [Edge.ByStartVertexEndVertex(vs[i], vs[i + 1]) for i in range(n * n) if i % n != n - 1]
es += [Edge.ByStartVertexEndVertex(vs[i], vs[i + n]) for i in range(n * n - n)]
g = Graph.ByVerticesEdges(vs, es)
"""
POINTS = """
rng = random.Random(5)
vs = [Vertex.ByCoordinates(rng.random(), rng.random(), rng.random()) for _ in range({n})]
"""
SPHERE = "s = Cell.Sphere(u_segments={n}, v_segments={n} // 2)\n"
SPHERES = SPHERE + "b = Cell.Sphere(center_x=0.5, u_segments={n}, v_segments={n} // 2)\n"
MESH = SPHERE + "m = Mesh.ByCell(s)\n"
KEYS = "d = Dictionary.ByPythonDictionary({{f'key{{i}}': [i, i / 7, 'text'] for i in range({n})}})\n"
LINE = "vs = [Vertex.ByCoordinates(i, (i * 7919) % 1000, 0) for i in range({n})]\n"

# name: (setup, call, test size, bench size); {n} in both takes the size.
# The test size keeps each call short (tenths of a second): the test repeats it.
FAMILIES = {
    "betweenness": (GRID, "g.BetweennessCentrality()", 40, 100),
    "closeness": (GRID, "g.ClosenessCentrality()", 50, 150),
    "eccentricity": (GRID, "g.Eccentricity()", 50, 130),
    "pagerank": (GRID.format(n=100), "g.PageRank(max_iterations={n}, convergence=0.0)", 50, 2000),
    "louvain": (GRID, "g.Louvain()", 150, 800),
    "partition": (GRID, "g.Partition('betweenness', 40)", 15, 35),
    "spring layout": (GRID.format(n=40), "g.Reshape('spring 2d', iterations={n})", 10, 300),
    "line graph": (GRID, "g.LineGraph()", 150, 700),
    "graph by vertices and edges": (GRID.replace("g = Graph", "g0 = Graph"), "Graph.ByVerticesEdges(vs, es)",
                                    400, 1000),
    "graph by topology": (SPHERE + "sh = Topology.Shells(s)[0]\n",
                          "Graph.ByTopology(sh, via_shared_topologies=True)", 200, 800),
    "k-means": (POINTS, "Cluster.KMeans(vs, 64, max_iterations=100000, tolerance=0.0)", 5000, 100000),
    "dbscan": (POINTS, "Cluster.DBSCAN(vs, 0.05, 5)", 20000, 200000),
    "dbscan coincident": ("vs = [Vertex.Origin()] * {n}\n", "Cluster.DBSCAN(vs, 0.5, 5)", 3000, 25000),
    "hdbscan": (POINTS, "Cluster.HDBSCAN(vs)", 3000, 40000),
    "union": (SPHERES, "Topology.Union(s, b)", 150, 1000),
    "difference": (SPHERES, "Topology.Difference(s, b)", 150, 1000),
    "sphere": ("", "Cell.Sphere(u_segments={n}, v_segments={n})", 200, 1000),
    "prism": ("f = Face.Circle(sides={n})\n", "Cell.Prism(f, 1)", 20000, 500000),
    "spiral": ("", "Wire.Spiral(turns={n}, sides=1000)", 100, 6000),
    "circle": ("", "Wire.Circle(sides={n})", 100000, 5000000),
    "wire by vertices": (LINE, "Wire.ByVertices(vs)", 200000, 3000000),
    "translate": (SPHERE, "Topology.Translate(s, 1, 2, 3)", 200, 1400),
    "rotate": (SPHERE, "Topology.Rotate(s, None, [0, 0, 1], 30)", 200, 1400),
    "mesh of a cell": (SPHERE, "Mesh.ByCell(s)", 200, 1500),
    "mesh of a star": ("f = Face.ByWire(Wire.Star(rays={n}))\n", "Mesh.ByFace(f)", 20000, 300000),
    "triangulate": ("f = Face.ByWire(Wire.Star(rays={n}))\n", "f.Triangulate()", 20000, 300000),
    "OBJ text": (MESH, "m.ToOBJ()", 300, 1500),
    "STL text": (MESH, "m.ToSTL()", 200, 1000),
    "JSON text": (KEYS, "d.ToJSON()", 50000, 1500000),
    "JSON reading": (KEYS + "text = d.ToJSON()\n", "Dictionary.FromJSON(text)", 50000, 1500000),
    "python dictionary": (KEYS, "d.PythonDictionary()", 50000, 1500000),
    "vertices of a cell": (SPHERE, "Topology.Vertices(s)", 300, 1500),
    "grid": ("f = Face.Rectangle(width=1000, length=1000)\nr = [i * 0.5 for i in range({n})]\n",
             "Grid.VerticesByDistances(f, u_range=r, v_range=r)", 200, 1500),
    "offset area": ("f = Face.Circle(sides={n})\n", "Face.ByOffsetArea(f, 0.5)", 20000, 1000000),
}

# What every child imports.
IMPORTS = ("import json, random, signal, sys, time\n"
           "import vornalith_fast as vf\n"
           "from vornalith_fast import (Cell, Cluster, Dictionary, Edge, Face, Graph, Grid, Mesh, Topology,\n"
           "                            Vertex, Wire)\n")


def setup_code(name, size):
    setup, _, test, bench = FAMILIES[name]
    return setup.format(n={"test": test, "bench": bench}.get(size, size))


def call_code(name, size):
    _, call, test, bench = FAMILIES[name]
    return call.format(n={"test": test, "bench": bench}.get(size, size))
