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
