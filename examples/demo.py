"""A short tour of vornalith_fast: the library's main job end to end, from vertices and wires to a house of
cells, its measures, Booleans and meshes, and the tools built on them. Each block prints what it made."""
import vornalith_fast as vf
from vornalith_fast import Cell, Cluster, Edge, Face, Graph, Grid, Mesh, Shell, Topology, Vector, Vertex, Wire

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

# Drawing-board work on a plan: a wall's centre line, its two faces offset to
# either side, the wall cut where a cross wall meets it, and a door along it.
wall = Edge.ByCoordinates(0.0, 0.0, 0.0, 6.0, 0.0, 0.0)
cross = Edge.ByCoordinates(4.0, -1.0, 0.0, 4.0, 3.0, 0.0)
print("wall:", wall, "direction:", wall.Direction(), "left normal:", wall.Normal(), "line:", wall.Equation2D())
inner, outer = wall.ByOffset2D(0.1), wall.ByOffset2D(-0.1)
print("wall faces:", inner, outer,
      "parallel:", Edge.IsParallel(inner, outer), "collinear:", Edge.IsCollinear(inner, outer))
print("meets the cross wall at", Edge.Intersect2D(wall, cross), "; wall up to it:", wall.TrimByEdge(cross))
door = wall.VertexByDistance(1.5)
print("door at", door, "parameter", wall.ParameterAtVertex(door),
      "; (3, 2) lies", wall.DistanceToPoint([3, 2]), "off the wall")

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

# A grid on the house's front wall: the wall of the body whose outward normal
# points South, with points 1.5 apart along it at heights 1 and 2.
def outward_normal(face):
    p = [v.Coordinates() for v in face.Vertices()]
    return Vector.Cross(Vector.Subtract(p[1], p[0]), Vector.Subtract(p[2], p[0]))


front = next(f for f in body.Faces() if Vector.CompassDirection(outward_normal(f)) == "South")
print("front wall faces", Vector.CompassDirection(outward_normal(front)), "at compass angle",
      Vector.CompassAngle(outward_normal(front)), "corners:", [v.Coordinates() for v in front.Vertices()])
spots = Topology.SubTopologies(Grid.VerticesByDistances(front, u_range=[1.5, 3.0, 4.5], v_range=[1.0, 2.0]), "vertex")
print("grid points on the front wall:", [v.Coordinates() for v in spots[:4]], "...", len(spots), "in all")
lines = Topology.SubTopologies(Grid.EdgesByParameters(front, u_range=[0.25, 0.5, 0.75], v_range=[0.5]), "edge")
print("grid lines across the wall:", [(e.StartVertex().Coordinates(), e.EndVertex().Coordinates()) for e in lines])
# The house's cells gathered in a cluster, and its vertices grouped by k-means
# (seeds: the first vertex, then each time the vertex farthest from the seeds).
house_cluster = Cluster.ByCells([with_window, roof])
house_vertices = house_cluster.Vertices()
print(house_cluster, "holds", len(house_vertices), "vertices; bounding box:", house_cluster.BoundingBox())
print("k-means labels of the house's vertices (k=3):", Cluster.KMeans(house_vertices, 3))
# The floor outline of an L-shaped room with its corners rounded by arcs of
# 0.5 (eight segments each); the straight sides get shorter, the corners longer.
floor = Wire.LShape(width=6.0, length=4.0, a=2.0, b=1.5, placement="lowerleft")
rounded = floor.Fillet(0.5)
print("floor outline:", floor, "rounded:", rounded, "vertices:", len(rounded.Vertices()))
print("rounded floor outline length:", rounded.Length())

# The house drawn through plotly (an optional dependency: `pip install .[plot]`)
# and, when a path is given on the command line, written there as an HTML page
# with the figure's write_html; without one nothing is written. Show hands the
# figure to a plotly renderer; one that draws nothing keeps the demo from
# opening a browser.
import sys

try:
    import plotly.io as pio
    from plotly.io.base_renderers import ExternalRenderer
except ImportError:
    print("plotly is not installed (pip install .[plot]): the house is not drawn")
else:
    class NoWindow(ExternalRenderer):
        def render(self, fig_dict):
            pass

    pio.renderers["no_window"] = NoWindow()
    figure = Topology.Show(with_window, renderer="no_window", face_color="tan")
    figure.add_traces(Topology.Show(roof, renderer="no_window", face_color="firebrick").data)
    if len(sys.argv) > 1:
        figure.write_html(sys.argv[1])
        print("the house in", len(figure.data), "plotly traces, written to", sys.argv[1])
    else:
        print("the house in", len(figure.data), "plotly traces (give a file name to write it as an HTML page)")
# Two rooms side by side as one cell complex: the wall between them becomes a
# single face that both rooms share, so it counts once in the faces and not at
# all in the outer area. A floor face of the first room is measured, shrunk
# inwards to a carpet of 8 square units, and projected up onto the ceiling.
kitchen = Cell.Box(0.0, 0.0, 0.0, 4.0, 3.0, 2.5)
dining = Cell.Box(4.0, 0.0, 0.0, 3.0, 3.0, 2.5)
rooms = vf.CellComplex.ByCells([kitchen, dining])
print(rooms, "cells:", rooms.Cells())
print("faces:", len(rooms.Faces()), "volume:", rooms.Volume(), "outer area:", rooms.Area())
shared = [f for f in rooms.Faces() if len(f.Cells()) == 2]
print("shared wall:", shared, "normal:", shared[0].Normal())
floor = min(kitchen.Faces(), key=lambda f: f.CenterOfMass()[2])
print("kitchen floor:", floor, "perimeter:", floor.Perimeter(), "corners:", floor.InteriorAngles(),
      "holds (1, 1, 0):", floor.ContainsPoint(1.0, 1.0, 0.0))
carpet = Face.ByOffsetArea(floor, 8.0)
print("carpet:", carpet, "inside", carpet.BoundingBox())
ceiling = max(kitchen.Faces(), key=lambda f: f.CenterOfMass()[2])
print("carpet projected onto the ceiling:", carpet.Project(ceiling).BoundingBox())

# A plan of five rooms as a graph: a vertex at each room's centre, an edge for
# each door. The way from the hall to the study, which doors cannot be closed
# without cutting a room off, and how far the rooms are apart.
centres = {name: Vertex.ByCoordinates(x, y, 0.0) for name, (x, y) in
           {"hall": (0, 0), "kitchen": (4, 0), "living": (0, 4), "dining": (4, 4), "study": (8, 4)}.items()}
doors = [("hall", "kitchen"), ("hall", "living"), ("kitchen", "dining"), ("living", "dining"), ("dining", "study")]
plan = Graph.ByVerticesEdges(list(centres.values()),
                             [Edge.ByStartVertexEndVertex(centres[a], centres[b]) for a, b in doors])
room_at = {tuple(v.Coordinates()): name for name, v in centres.items()}


def names(vertices):
    return [room_at[tuple(v.Coordinates())] for v in vertices]


route = plan.Path(centres["hall"], centres["study"])
print(plan, "hall -> study:", names(route.Vertices()), len(route.Edges()), "doors,", route.Length(), "long")
print("doors that must stay open:", [names([e.StartVertex(), e.EndVertex()]) for e in plan.Bridges()],
      "; rooms that join the plan:", names(plan.CutVertices()))
print("doors to pass from the hall:", dict(zip(centres, plan.DepthMap(centres["hall"]))),
      "; centre of the plan:", names(plan.Center()))

# The dual graph of a small building: one vertex per room, an edge wherever two
# rooms share a wall or a floor. Two storeys of four 4 x 3 rooms each, and a
# loft over half of the upper storey.
storeys = [Cell.Box(x, y, z, 4.0, 3.0, 3.0) for z in (0.0, 3.0) for y in (0.0, 3.0) for x in (0.0, 4.0)]
building = vf.CellComplex.ByCells(storeys + [Cell.Box(0.0, 0.0, 6.0, 8.0, 3.0, 2.0)])
rooms_graph = Graph.ByTopology(building)
room_centres = rooms_graph.Vertices()
print("building graph:", rooms_graph, "degrees:", [rooms_graph.VertexDegree(v) for v in room_centres])
print("centralities:", [round(c, 3) for c in rooms_graph.BetweennessCentrality()],
      [round(c, 3) for c in rooms_graph.ClosenessCentrality()], [round(c, 3) for c in rooms_graph.PageRank()])
stairs = rooms_graph.Path(room_centres[0], room_centres[-1])
print("from the first ground-floor room to the loft:", [v.Coordinates() for v in stairs.Vertices()],
      "(", rooms_graph.Distance(room_centres[0], room_centres[-1]), "steps )")
tree = rooms_graph.Reshape("tree", root_vertex=room_centres[0])
print("rooms drawn as a tree from the first room:", [v.Coordinates(mantissa=2) for v in tree.Vertices()])

# A building placed in survey coordinates (some 400 km east and 5,600 km north
# of the grid's origin) and shaped by a chain of Booleans: two wings joined, a
# round stair tower added, a courtyard and three windows cut out. Every step
# stays a closed solid whose volume keeps its digits so far from the origin,
# and its mesh is a closed surface: each edge of the triangles is used twice.
east, north = 412_345.678, 5_612_345.678
def placed(cell):
    return Topology.Translate(cell, east, north, 0.0)


site = placed(Cell.Box(0.0, 0.0, 0.0, 20.0, 8.0, 6.0))
steps = [("join the east wing", Topology.Union, placed(Cell.Box(12.0, 0.0, 0.0, 8.0, 18.0, 6.0))),
         ("add the stair tower", Topology.Union, placed(Cell.Cylinder(4.0, 8.0, 0.0, 2.5, 9.0, 24))),
         ("cut the courtyard", Topology.Difference, placed(Cell.Box(14.0, 10.0, -1.0, 4.0, 6.0, 8.0)))]
steps += [(f"cut window {i + 1}", Topology.Difference, placed(Cell.Box(x, -0.5, 2.0, 1.5, 1.0, 1.5)))
          for i, x in enumerate((2.0, 7.0, 15.0))]
for what, operation, tool in steps:
    site = operation(site, tool)
    print(f"{what}: volume {site.Volume()}, faces {len(site.Faces())}, closed {Topology.Shells(site)[0].IsClosed()}")
mesh = Mesh.ByCell(site)
obj = mesh.ToOBJ().splitlines()
points = [line[2:] for line in obj if line.startswith("v ")]  # each face has its own corners: weld by position
uses = {}
for line in obj:
    if line.startswith("f "):
        ring = [points[int(k.split("//")[0]) - 1] for k in line.split()[1:]]
        for a, b in zip(ring, ring[1:] + ring[:1]):
            uses[frozenset((a, b))] = uses.get(frozenset((a, b)), 0) + 1
print("the building's mesh:", mesh, "every edge used by two triangles:", set(uses.values()) == {2})

# A wall with two window openings as one face with holes: it meshes into the
# wall's own area, one triangle for each corner plus two for each hole, less two.
wall_outline = Wire.Rectangle(Vertex.ByCoordinates(5.0, 1.5, 0.0), 10.0, 3.0)
openings = [Wire.Rectangle(Vertex.ByCoordinates(x, 1.6, 0.0), 1.5, 1.2) for x in (2.5, 7.5)]
wall = Face.ByExternalInternalBoundaries(wall_outline, openings)
print("wall with openings:", wall, "mesh:", Mesh.ByFace(wall), "mesh area:", Mesh.ByFace(wall).Area())
# Long calls (a Boolean of large solids, centralities of large graphs,
# clustering many points) stop at Ctrl-C with KeyboardInterrupt and leave the
# store as it was.
