"""A short tour of vornalith_fast: vertices, a wire, the store's counts, and a house of a box and a gable roof."""
import vornalith_fast as vf
from vornalith_fast import Cell, Face, Topology, Vertex, Wire

vf.clear_store()

corners = [Vertex.ByCoordinates(x, y, 0.0) for x, y in [(0, 0), (4, 0), (4, 3), (0, 3)]]
print("corners:", corners)
print("distance corner 0 -> corner 2:", corners[0].Distance(corners[2]))

outline = Wire.ByVertices(corners)  # closed by default: four edges
print("outline uuid:", Topology.UUID(outline))
print("neighbours of corner 0:", corners[0].AdjacentVertices())
print("store_stats (vertices, edges, wires, faces, shells, cells, complexes, clusters):", vf.store_stats())

# A house: a 6 x 4 x 3 box with a gable roof 2 high on its top.
body = Cell.Box(0.0, 0.0, 0.0, 6.0, 4.0, 3.0)
eaves = Face.Rectangle(0.0, 0.0, 3.0, 6.0, 4.0, placement="lowerleft")
roof = Cell.Roof(eaves, height=2.0)  # gable by default: ridge along the longer side
print("house body:", body)
print("house roof:", roof)
print("house volume:", body.Volume() + roof.Volume())
