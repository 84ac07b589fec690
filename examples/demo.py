"""A short tour of vornalith_fast: vertices, a wire, and the store's counts."""
import vornalith_fast as vf
from vornalith_fast import Topology, Vertex, Wire

vf.clear_store()

corners = [Vertex.ByCoordinates(x, y, 0.0) for x, y in [(0, 0), (4, 0), (4, 3), (0, 3)]]
print("corners:", corners)
print("distance corner 0 -> corner 2:", corners[0].Distance(corners[2]))

outline = Wire.ByVertices(corners)  # closed by default: four edges
print("outline uuid:", Topology.UUID(outline))
print("neighbours of corner 0:", corners[0].AdjacentVertices())
print("store_stats (vertices, edges, wires, faces, shells, cells, complexes, clusters):", vf.store_stats())

# A window cut out of a house wall with Topology.Difference: the wall is a
# 6 x 0.3 x 3 slab, the window a 1.2 x 1 x 1 box passing through it.
if hasattr(vf.Cell, "Box"):
    wall = vf.Cell.Box(0.0, 0.0, 0.0, 6.0, 0.3, 3.0)
    window = vf.Cell.Box(2.4, -0.5, 1.0, 1.2, 1.3, 1.0)
    with_window = Topology.Difference(wall, window)
    print("wall volume:", wall.Volume(), "window box volume:", window.Volume())
    print("wall with the window cut out:", with_window.Volume(), "faces:", len(Topology.Faces(with_window)))
else:
    print("(the window cut needs Cell.Box, which this build does not have yet)")
