"""A short tour of vornalith_fast: vertices, a wire, the store's counts, a house of a box and a gable roof,
the house written as OBJ text, and a floor outline with rounded corners."""
import vornalith_fast as vf
from vornalith_fast import Cell, Edge, Face, Mesh, Shell, Topology, Vertex, Wire

vf.clear_store()

corners = [Vertex.ByCoordinates(x, y, 0.0) for x, y in [(0, 0), (4, 0), (4, 3), (0, 3)]]
print("corners:", corners)
print("distance corner 0 -> corner 2:", corners[0].Distance(corners[2]))

outline = Wire.ByVertices(corners)  # closed by default: four edges
print("outline uuid:", Topology.UUID(outline))
print("neighbours of corner 0:", corners[0].AdjacentVertices())
print("store_stats (vertices, edges, wires, faces, shells, cells, complexes, clusters):", vf.store_stats())

# Faces share their edges: two quads over a common side are neighbours.
a, b, c, d, e, f = (Vertex.ByCoordinates(x, y, 0.0) for x, y in [(0, 0), (2, 0), (2, 2), (0, 2), (4, 0), (4, 2)])
left = Face.ByVertices([a, b, c, d])
right = Face.ByVertices([b, e, f, c])
print("left face edges:", len(left.Edges()), "neighbours:", len(left.AdjacentFaces()))
print("shared side:", Face.SharedEdges(left, right))
rim = right.ExternalBoundary()
print("right outline:", rim, "area:", rim.Area(), "normal:", rim.Normal(), "corners:", rim.InteriorAngles())
print("normal edge of the left face:", Edge.ByFaceNormal(left, 1.0))

# A unit cube from six quads over eight shared corners makes a closed shell.
corner = [Vertex.ByCoordinates(i & 1, (i >> 1) & 1, (i >> 2) & 1) for i in range(8)]
quads = [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)]
cube = Shell.ByFaces([Face.ByVertices([corner[i] for i in q]) for q in quads])
print(cube, "volume:", cube.Volume(), "faces:", len(cube.Faces()))
print("store_stats:", vf.store_stats())

# A house: a 6 x 4 x 3 box with a gable roof 2 high on its top.
body = Cell.Box(0.0, 0.0, 0.0, 6.0, 4.0, 3.0)
eaves = Face.Rectangle(0.0, 0.0, 3.0, 6.0, 4.0, placement="lowerleft")
roof = Cell.Roof(eaves, height=2.0)  # gable by default: ridge along the longer side
print("house body:", body)
print("house roof:", roof)
print("house volume:", body.Volume() + roof.Volume())

# A window cut out of the house's front wall with Topology.Difference: a
# 1.2 x 1 x 1 box reaching half a unit into the wall.
window = Cell.Box(2.4, -0.5, 1.0, 1.2, 1.0, 1.0)
with_window = Topology.Difference(body, window)
print("house body with a window cut out:", with_window.Volume(), "(before:", body.Volume(), ")")
print("house volume with the window:", with_window.Volume() + roof.Volume())

# The house as triangle meshes, written as OBJ text (the module writes no
# files: saving the text is up to the caller). Each face keeps its own corners,
# wound outward, with per-corner normals.
house = [Mesh.ByCell(with_window), Mesh.ByCell(roof)]
print("house meshes:", house, "area:", sum(m.Area() for m in house))
obj = house[0].ToOBJ()
print("first lines of the house body's OBJ text:")
print("\n".join(obj.splitlines()[:6]))
print("...", obj.count("\nf "), "triangles; STL text of the roof begins:", house[1].ToSTL().splitlines()[:2])

# The floor outline of an L-shaped room with its corners rounded by arcs of
# 0.5 (eight segments each); the straight sides get shorter, the corners longer.
floor = Wire.LShape(width=6.0, length=4.0, a=2.0, b=1.5, placement="lowerleft")
rounded = floor.Fillet(0.5)
print("floor outline:", floor, "rounded:", rounded, "vertices:", len(rounded.Vertices()))
print("rounded floor outline length:", rounded.Length())
