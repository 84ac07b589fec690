"""Typed use of the module, checked by `mypy --strict` in the test command against the installed type stub.

Each assert_type fails the check when the stub gives another type; the file also runs as a plain script.
"""
from typing import assert_type

import vornalith_fast as vf
from vornalith_fast import Cell, Cluster, Dictionary, Edge, Face, Graph, Mesh, Topology, Vertex, Wire

vf.clear_store()
assert_type(vf.store_stats(), tuple[int, int, int, int, int, int, int, int])

corners = [Vertex.ByCoordinates(x, y, 0.0) for x, y in [(0, 0), (4, 0), (4, 3), (0, 3)]]
assert_type(corners[0].X(), float)
assert_type(corners[0].Coordinates(mantissa=None), list[float])
outline = Wire.ByVertices(corners)
floor = Face.ByWire(outline)
assert_type(floor, Face)
assert_type(floor.Area(), float)
assert_type(floor.Edges(), list[Edge])

room = Cell.Prism(floor, 2.5)
box = Cell.Box(1.0, 1.0, 0.0, width=2.0)
union = Topology.Union(room, box)
assert_type(union.Volume(), float)
assert_type(Topology.Translate(room, 1.0), vf.Vertex | Edge | Wire | Face | vf.Shell | Cell | vf.CellComplex | Cluster)
assert_type(Topology.UUID(room), int)

tags = Dictionary.ByPythonDictionary({"name": "room", "height": 2.5})
room.SetDictionary(tags)
value = room.GetDictionaryValue("height")
if isinstance(value, float):
    print("height", value + 0.5)
assert_type(Topology.Dictionary(room).Keys(), list[str])
assert_type(Dictionary.FromJSON(tags.ToJSON()), Dictionary)

mesh = Mesh.ByCell(room)
assert_type(mesh.ToOBJ(), str)

graph = Graph.ByTopology(union)
assert_type(graph, Graph)
assert_type(graph.BetweennessCentrality(), list[float])
path = graph.Path(graph.Vertices()[0], graph.Vertices()[-1])
if path is not None:
    assert_type(path.Edges(), list[Edge])

labels = Cluster.KMeans(corners, 2)
assert_type(labels, list[int])
print("typed use ran:", len(labels), "labels")
