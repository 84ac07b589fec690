"""Typed use of the module, checked by `mypy --strict` and by pyright (strict) in the test command against the
installed type stub.

Each assert_type fails the check when the stub gives another type, and each call the stub must refuse carries
a `type: ignore` that the checkers report as unused when the stub accepts the call; the file also runs as a
plain script, where those calls are refused as well.
"""
# pyright: strict, reportUnnecessaryTypeIgnoreComment=true
from collections.abc import Callable
from typing import TYPE_CHECKING, assert_type

import numpy as np

import vornalith_fast as vf
from vornalith_fast import Cell, CellComplex, Cluster, Dictionary, Edge, Face, Graph, Mesh, Topology, Vertex, Wire

if TYPE_CHECKING:
    from plotly.graph_objects import Figure  # type: ignore[import-untyped]

vf.clear_store()
assert_type(vf.store_stats(), tuple[int, int, int, int, int, int, int, int])
assert_type(vf.__version__, str)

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
assert_type(Topology.UUID(room), int)

# NumPy's numbers and arrays go wherever the runtime takes them: scalars for numbers and counts, arrays for lists.
point = Vertex.ByCoordinates(np.float32(1.5), np.int64(2), np.float64(0.25))
assert point.Coordinates() == [1.5, 2.0, 0.25]
assert Face.Circle(radius=np.float32(1.0), sides=np.int64(8)).Area(mantissa=np.int64(3)) > 2.8
edge = Edge.ByCoordinates(0.0, 0.0, 0.0, 4.0, 0.0, 0.0)
assert edge.ClosestPoint(np.array([1.0, 5.0, 0.0])) == (1.0, 0.0, 0.0)
moved_cell = Topology.TransformCell(room, np.eye(4))
assert_type(moved_cell, Cell)
assert Wire.ByVertices(np.array(corners, dtype=object)).IsClosed()


# A copy is typed as the kind it copies, also for a union of kinds.
def raised(cell: Cell) -> Cell:
    return Topology.Translate(cell, 0.0, 0.0, np.float32(1.0))


def turned(part: Face | Cell) -> Face | Cell:
    return Topology.Rotate(part, angle=90.0)


assert_type(raised(room), Cell)
assert_type(turned(floor), Face | Cell)
assert_type(Topology.Scale(outline, x=2.0), Wire)
assert_type(Topology.SetDictionary(room, Dictionary()), Cell)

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


def drawn(part: Face | Cell) -> "Figure":
    # Not run here (it would open a browser): Show gives plotly's Figure.
    return Topology.Show(part, renderer="browser")


# What the runtime refuses, the stub refuses: a cluster is not copied, a complex or a cluster not drawn, and a
# str is no list of numbers nor a float a count.
refusals: list[Callable[[], object]] = [
    lambda: Topology.Translate(Cluster.ByVertices(corners), 1.0),  # type: ignore[type-var]
    lambda: Topology.Show(CellComplex.ByCells([room])),  # type: ignore[arg-type]
    lambda: Topology.Show(Cluster.ByVertices(corners)),  # type: ignore[arg-type]
    lambda: edge.ClosestPoint("1, 5, 0"),  # type: ignore[arg-type]
    lambda: Face.Circle(sides=8.0),  # type: ignore[arg-type]
]
for refused in refusals:
    try:
        refused()
    except (TypeError, ValueError):
        continue
    raise AssertionError("a call the stub refuses ran")
print("typed use ran:", len(labels), "labels")
