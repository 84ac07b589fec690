# The type stub of the vornalith_fast extension module, written by scripts/make_stub.py from the
# module's method registry: do not edit it by hand; rebuild the module and run the script.
"""Python module"""

from typing import TYPE_CHECKING, Any, Protocol, SupportsFloat, SupportsIndex, TypeAlias, TypeVar, final

__all__ = [
    "Vertex", "Edge", "Wire", "Face", "Shell", "Cell", "CellComplex", "Cluster", "Topology", "Dictionary", "Vector",
    "Matrix", "Grid", "Graph", "Mesh", "clear_store", "store_stats",
]
__version__: str

if TYPE_CHECKING:
    from plotly.graph_objects import Figure  # type: ignore[import-untyped, import-not-found, unused-ignore]

_Float: TypeAlias = SupportsFloat | SupportsIndex

_T_co = TypeVar("_T_co", covariant=True)

class _Sequence(Protocol[_T_co]):
    """A list, tuple, range, NumPy array or any other sequence but a str."""
    def __len__(self) -> int: ...
    def __getitem__(self, index: int, /) -> _T_co: ...

_AnyTopology: TypeAlias = Vertex | Edge | Wire | Face | Shell | Cell | CellComplex | Cluster
_DictValue: TypeAlias = int | float | str | bool | list[_DictValue] | dict[str, _DictValue] | None
_AnyTopologyT = TypeVar("_AnyTopologyT", bound=_AnyTopology)

_AnyTopologyButClusterT = TypeVar(
    "_AnyTopologyButClusterT", bound=Vertex | Edge | Wire | Face | Shell | Cell | CellComplex
)

_Dictionary: TypeAlias = Dictionary  # Dictionary is also a method name


@final
class Vertex:
    """Python wrapper for Vertex"""
    @staticmethod
    def Origin() -> Vertex:
        """Create a vertex at the origin"""
    @staticmethod
    def ByCoordinates(x: _Float = 0.0, y: _Float = 0.0, z: _Float = 0.0) -> Vertex:
        """Create a vertex from coordinates"""
    def X(self, mantissa: SupportsIndex | None = None, silent: bool = False) -> float:
        """Get the X coordinate (vornalithpy-compatible: optional mantissa rounding)."""
    def Y(self, mantissa: SupportsIndex | None = None, silent: bool = False) -> float:
        """Get the Y coordinate."""
    def Z(self, mantissa: SupportsIndex | None = None, silent: bool = False) -> float:
        """Get the Z coordinate."""
    def Coordinates(self, output_type: str = 'xyz', mantissa: SupportsIndex | None = None) -> list[float]:
        """Get the coordinates as a list, ordered/subset by `output_type`
        (a permutation/subset of "xyz"), optionally rounded to `mantissa`.
        """
    def AdjacentVertices(self) -> list[Vertex]:
        """Get adjacent vertices"""
    def Distance(self, other: Vertex, mantissa: SupportsIndex | None = None) -> float:
        """Calculate distance to another vertex (optional mantissa rounding)."""
    def GetDictionary(self) -> Dictionary:
        """Get the dictionary attached to this vertex"""
    def SetDictionary(self, dictionary: Dictionary) -> None:
        """Set the dictionary for this vertex"""
    def SetDictionaryValue(self, key: str, value: object) -> None:
        """Set a single key-value pair in the vertex's dictionary"""
    def GetDictionaryValue(self, key: str) -> _DictValue | None:
        """Get a value from the vertex's dictionary"""

@final
class Edge:
    """Python wrapper for Edge"""
    @staticmethod
    def ByStartVertexEndVertex(start: Vertex, end: Vertex, tolerance: _Float = 0.0001, silent: bool = False) -> Edge:
        """Create an edge from start and end vertices"""
    @staticmethod
    def ByCoordinates(x1: _Float, y1: _Float, z1: _Float, x2: _Float, y2: _Float, z2: _Float) -> Edge:
        """Create an edge from coordinates"""
    @staticmethod
    def ByOriginDirectionLength(origin: Vertex, direction: _Sequence[_Float], length: _Float) -> Edge:
        """Create an edge by origin, direction, and length"""
    @staticmethod
    def ByFaceNormal(face: Face, length: _Float) -> Edge | None:
        """Create an edge along the normal of a face"""
    def StartVertex(self) -> Vertex:
        """Get the start vertex"""
    def EndVertex(self) -> Vertex:
        """Get the end vertex"""
    def Vertices(self) -> tuple[Vertex, Vertex]:
        """Get both vertices"""
    def Wires(self) -> list[Wire]:
        """Get all wires containing this edge"""
    def Faces(self) -> list[Face]:
        """Get all faces containing this edge"""
    def AdjacentEdges(self) -> list[Edge]:
        """Get adjacent edges (sharing a vertex)"""
    @staticmethod
    def SharedVertices(edge1: Edge, edge2: Edge) -> list[Vertex]:
        """Get shared vertices between two edges"""
    def IsManifold(self) -> bool:
        """Check if the edge is manifold"""
    def Length(self, mantissa: SupportsIndex | None = 6) -> float:
        """Get the length"""
    def Quadrance(self) -> float:
        """Get the quadrance (squared length) of the edge"""
    def Direction(self) -> tuple[float, float, float]:
        """Get the direction (normalized)"""
    def Normal(self) -> tuple[float, float, float]:
        """Get the normal to the edge (perpendicular in XY plane)"""
    def Midpoint(self) -> tuple[float, float, float]:
        """Get the midpoint"""
    def CenterOfMass(self) -> tuple[float, float, float]:
        """Get the center of mass"""
    def Evaluate(self, t: _Float) -> tuple[float, float, float]:
        """Evaluate a point along the edge at parameter t ∈ [0, 1]"""
    def ClosestParameter(self, point: _Sequence[_Float]) -> float:
        """Get the parameter of the closest point on the edge to a given point"""
    def ClosestPoint(self, point: _Sequence[_Float]) -> tuple[float, float, float]:
        """Get the closest point on the edge to a given point"""
    def DistanceToPoint(self, point: _Sequence[_Float]) -> float:
        """Get the distance from a point to the edge"""
    def ParameterAtVertex(self, vertex: Vertex) -> float:
        """Get parameter value at a vertex on the edge"""
    @staticmethod
    def Angle(edge1: Edge, edge2: Edge) -> float:
        """Get the angle between two edges in degrees"""
    @staticmethod
    def Spread(edge1: Edge, edge2: Edge) -> float:
        """Get the spread (squared sine of angle) between two edges"""
    @staticmethod
    def IsParallel(edge1: Edge, edge2: Edge, tolerance: _Float = 0.0001) -> bool:
        """Check if two edges are parallel"""
    @staticmethod
    def IsCollinear(edge1: Edge, edge2: Edge, tolerance: _Float = 0.0001) -> bool:
        """Check if two edges are collinear"""
    @staticmethod
    def IsCoplanar(edge1: Edge, edge2: Edge, tolerance: _Float = 0.0001) -> bool:
        """Check if two edges are coplanar"""
    def Reverse(self) -> Edge:
        """Reverse the edge direction"""
    def SplitAt(self, t: _Float) -> tuple[Edge, Edge]:
        """Split the edge at parameter t"""
    def Bisect(self, t: _Float) -> Vertex:
        """Bisect the edge at a given parameter"""
    def VertexByParameter(self, t: _Float) -> Vertex:
        """Get vertex by parameter t in [0, 1]"""
    def VertexByDistance(self, distance: _Float) -> Vertex:
        """Get vertex by distance along the edge"""
    def Trim(self, t1: _Float, t2: _Float) -> Edge:
        """Trim the edge to a new parameter range"""
    def Extend(self, distance: _Float, both_sides: bool = False) -> Edge:
        """Extend the edge by a distance"""
    def SetLength(self, new_length: _Float) -> Edge:
        """Set the length of the edge"""
    def Normalize(self) -> Edge:
        """Normalize the edge to unit length"""
    def ByOffset2D(self, offset: _Float) -> Edge:
        """Create an offset edge in 2D (XY plane)"""
    @staticmethod
    def Intersect2D(edge1: Edge, edge2: Edge, tolerance: _Float = 0.0001) -> tuple[float, float, float] | None:
        """Find intersection point of two edges in 2D"""
    def Equation2D(self) -> tuple[float, float, float]:
        """Get the 2D line equation coefficients (ax + by + c = 0)"""
    def ExtendToEdge(self, other: Edge, tolerance: _Float = 0.0001) -> Edge | None:
        """Extend edge to intersect another edge"""
    def TrimByEdge(self, cutter: Edge, tolerance: _Float = 0.0001) -> Edge | None:
        """Trim edge by another edge (at intersection point)"""
    def Align2D(self) -> Edge:
        """Align the edge to 2D (project to XY plane)"""
    def GetDictionary(self) -> Dictionary:
        """Get the dictionary attached to this edge"""
    def SetDictionary(self, dictionary: Dictionary) -> None:
        """Set the dictionary for this edge"""
    def SetDictionaryValue(self, key: str, value: object) -> None:
        """Set a single key-value pair in the edge's dictionary"""
    def GetDictionaryValue(self, key: str) -> _DictValue | None:
        """Get a value from the edge's dictionary"""

@final
class Wire:
    """Python wrapper for Wire"""
    @staticmethod
    def ByVertices(vertices: _Sequence[Vertex], close: bool = True) -> Wire:
        """Create a wire from vertices"""
    @staticmethod
    def ByEdges(edges: _Sequence[Edge]) -> Wire:
        """Create a wire from edges"""
    def IsClosed(self) -> bool:
        """Check if the wire is closed"""
    def IsManifold(self) -> bool:
        """Check if the wire is manifold"""
    def IsPlanar(self) -> bool:
        """Check if the wire is planar"""
    def Length(self, mantissa: SupportsIndex | None = 6) -> float:
        """Get the length"""
    def Area(self) -> float:
        """Get the area (if closed)"""
    def CenterOfMass(self) -> tuple[float, float, float]:
        """Get the center of mass"""
    def Normal(self) -> tuple[float, float, float] | None:
        """Get the normal (if planar)"""
    def BoundingBox(self) -> tuple[tuple[float, float, float], tuple[float, float, float]]:
        """Get the bounding box"""
    def Edges(self) -> list[Edge]:
        """Get all edges"""
    def Vertices(self) -> list[Vertex]:
        """Get all vertices"""
    def Faces(self) -> list[Face]:
        """Get faces using this wire"""
    def StartVertex(self) -> Vertex | None:
        """Get the start vertex"""
    def EndVertex(self) -> Vertex | None:
        """Get the end vertex"""
    def DebugOrientations(self) -> list[bool]:
        """Debug: get edge orientations"""
    def InteriorAngles(self, tolerance: _Float = 0.0001, mantissa: SupportsIndex = 6) -> list[float]:
        """Get interior angles at each vertex"""
    def ExteriorAngles(self, tolerance: _Float = 0.0001, mantissa: SupportsIndex = 6) -> list[float]:
        """Get exterior angles at each vertex"""
    def GetDictionary(self) -> Dictionary:
        """Get the dictionary attached to this wire"""
    def SetDictionary(self, dictionary: Dictionary) -> None:
        """Set the dictionary for this wire"""
    def SetDictionaryValue(self, key: str, value: object) -> None:
        """Set a single key-value pair in the wire's dictionary"""
    def GetDictionaryValue(self, key: str) -> _DictValue | None:
        """Get a value from the wire's dictionary"""
    @staticmethod
    def Rectangle(
        origin: Vertex | None = None,
        width: _Float = 1.0,
        length: _Float = 1.0,
        direction: _Sequence[_Float] | None = None,
        placement: str = 'center',
        tolerance: _Float = 0.0001,
    ) -> Wire:
        """Create a rectangular wire"""
    @staticmethod
    def Square(
        origin: Vertex | None = None,
        size: _Float = 1.0,
        direction: _Sequence[_Float] | None = None,
        placement: str = 'center',
        tolerance: _Float = 0.0001,
    ) -> Wire:
        """Create a square wire"""
    @staticmethod
    def Circle(
        origin: Vertex | None = None,
        radius: _Float = 0.5,
        sides: SupportsIndex = 16,
        from_angle: _Float = 0.0,
        to_angle: _Float = 360.0,
        close: bool = True,
        direction: _Sequence[_Float] | None = None,
        placement: str = 'center',
        tolerance: _Float = 0.0001,
    ) -> Wire:
        """Create a circular wire"""
    @staticmethod
    def Ellipse(
        origin: Vertex | None = None,
        width: _Float = 2.0,
        length: _Float = 1.0,
        sides: SupportsIndex = 32,
        from_angle: _Float = 0.0,
        to_angle: _Float = 360.0,
        close: bool = True,
        direction: _Sequence[_Float] | None = None,
        placement: str = 'center',
        tolerance: _Float = 0.0001,
    ) -> Wire:
        """Create an ellipse wire"""
    @staticmethod
    def Star(
        origin: Vertex | None = None,
        radius_a: _Float = 0.5,
        radius_b: _Float = 0.2,
        rays: SupportsIndex = 8,
        direction: _Sequence[_Float] | None = None,
        placement: str = 'center',
        tolerance: _Float = 0.0001,
    ) -> Wire:
        """Create a star wire"""
    @staticmethod
    def Squircle(
        origin: Vertex | None = None,
        radius: _Float = 0.5,
        sides: SupportsIndex = 121,
        a: _Float = 2.0,
        b: _Float = 2.0,
        direction: _Sequence[_Float] | None = None,
        placement: str = 'center',
        tolerance: _Float = 0.0001,
    ) -> Wire:
        """Create a squircle (super-ellipse) wire"""
    @staticmethod
    def Trapezoid(
        origin: Vertex | None = None,
        width_a: _Float = 1.0,
        width_b: _Float = 0.75,
        offset_a: _Float = 0.0,
        offset_b: _Float = 0.0,
        length: _Float = 1.0,
        direction: _Sequence[_Float] | None = None,
        placement: str = 'center',
        tolerance: _Float = 0.0001,
    ) -> Wire:
        """Create a trapezoid wire"""
    @staticmethod
    def LShape(
        origin: Vertex | None = None,
        width: _Float = 1.0,
        length: _Float = 1.0,
        a: _Float = 0.25,
        b: _Float = 0.25,
        flip_horizontal: bool = False,
        flip_vertical: bool = False,
        direction: _Sequence[_Float] | None = None,
        placement: str = 'center',
        tolerance: _Float = 0.0001,
    ) -> Wire:
        """Create an L-shaped wire"""
    @staticmethod
    def TShape(
        origin: Vertex | None = None,
        width: _Float = 1.0,
        length: _Float = 1.0,
        a: _Float = 0.25,
        b: _Float = 0.25,
        flip_horizontal: bool = False,
        flip_vertical: bool = False,
        direction: _Sequence[_Float] | None = None,
        placement: str = 'center',
        tolerance: _Float = 0.0001,
    ) -> Wire:
        """Create a T-shaped wire"""
    @staticmethod
    def CShape(
        origin: Vertex | None = None,
        width: _Float = 1.0,
        length: _Float = 1.0,
        a: _Float = 0.25,
        b: _Float = 0.25,
        c: _Float = 0.25,
        flip_horizontal: bool = False,
        flip_vertical: bool = False,
        direction: _Sequence[_Float] | None = None,
        placement: str = 'center',
        tolerance: _Float = 0.0001,
    ) -> Wire:
        """Create a C-shaped wire"""
    @staticmethod
    def IShape(
        origin: Vertex | None = None,
        width: _Float = 1.0,
        length: _Float = 1.0,
        a: _Float = 0.25,
        b: _Float = 0.25,
        c: _Float = 0.25,
        flip_horizontal: bool = False,
        flip_vertical: bool = False,
        direction: _Sequence[_Float] | None = None,
        placement: str = 'center',
        tolerance: _Float = 0.0001,
    ) -> Wire:
        """Create an I-shaped wire"""
    @staticmethod
    def CrossShape(
        origin: Vertex | None = None,
        width: _Float = 1.0,
        length: _Float = 1.0,
        a: _Float = 0.25,
        b: _Float = 0.25,
        flip_horizontal: bool = False,
        flip_vertical: bool = False,
        direction: _Sequence[_Float] | None = None,
        placement: str = 'center',
        tolerance: _Float = 0.0001,
    ) -> Wire:
        """Create a cross-shaped wire"""
    @staticmethod
    def Line(
        origin: Vertex | None = None,
        length: _Float = 1.0,
        direction: _Sequence[_Float] | None = None,
        sides: SupportsIndex = 2,
        placement: str = 'center',
        tolerance: _Float = 0.0001,
    ) -> Wire:
        """Create a line wire"""
    @staticmethod
    def Spiral(
        origin: Vertex | None = None,
        radius_a: _Float = 0.05,
        radius_b: _Float = 0.5,
        height: _Float = 1.0,
        turns: SupportsIndex = 10,
        sides: SupportsIndex = 36,
        clockwise: bool = False,
        direction: _Sequence[_Float] | None = None,
        placement: str = 'center',
        tolerance: _Float = 0.0001,
    ) -> Wire:
        """Create a spiral wire"""
    def VertexByParameter(self, u: _Float) -> Vertex:
        """Get vertex by parameter t in [0, 1]"""
    def VertexByDistance(
        self,
        distance: _Float = 0.0,
        origin: Vertex | None = None,
        tolerance: _Float = 0.0001,
    ) -> Vertex:
        """Get vertex by distance along the wire"""
    def ParameterAtVertex(self, vertex: Vertex, tolerance: _Float = 0.0001) -> float:
        """Get parameter at a vertex"""
    @staticmethod
    def IsSimilar(wire_a: Wire, wire_b: Wire, ang_tolerance: _Float = 0.1, tolerance: _Float = 0.0001) -> bool:
        """Check if two wires are similar"""
    def Reverse(self) -> Wire:
        """Reverse the wire direction"""
    def Invert(self) -> Wire:
        """Invert the wire (same as reverse)"""
    def Close(self) -> Wire:
        """Close the wire if not already closed"""
    def Split(self) -> list[Wire]:
        """Split wire into individual edges"""
    def Project(self, face: Face, direction: _Sequence[_Float] | None = None, tolerance: _Float = 0.0001) -> Wire:
        """Project wire onto a face"""
    @staticmethod
    def ByOffset(wire: Wire, offset: _Float, miter_threshold: _Float = 2.0) -> Wire:
        """Create an offset wire (2D offset)"""
    def Offset(self, offset: _Float, miter_threshold: _Float = 2.0) -> Wire:
        """Offset this wire (instance method)"""
    def Fillet(self, radius: _Float, segments: SupportsIndex = 8) -> Wire:
        """Create a fillet (rounded corners) on the wire"""

@final
class Face:
    """Python wrapper for Face"""
    @staticmethod
    def ByVertices(vertices: _Sequence[Vertex]) -> Face:
        """Create a face from vertices"""
    @staticmethod
    def ByWires(wires: _Sequence[Wire]) -> Face:
        """Create a face from multiple wires"""
    @staticmethod
    def ByWire(wire: Wire) -> Face:
        """Create a face from a wire (alias)"""
    @staticmethod
    def ByExternalBoundary(wire: Wire) -> Face:
        """Create a face from a wire"""
    @staticmethod
    def ByExternalInternalBoundaries(outer: Wire, inner: _Sequence[Wire]) -> Face:
        """Create a face with holes"""
    def AddInternalBoundaries(self, internal: _Sequence[Wire]) -> Face:
        """Add internal boundaries (holes)"""
    def Invert(self) -> Face:
        """Flip/Invert the face normal"""
    def Vertices(self) -> list[Vertex]:
        """Get vertices"""
    def Edges(self) -> list[Edge]:
        """Get edges"""
    def Wires(self) -> list[Wire]:
        """Get all wires"""
    def ExternalBoundary(self) -> Wire:
        """Get the external boundary wire"""
    def InternalBoundaries(self) -> list[Wire]:
        """Get internal boundary wires (holes)"""
    def AdjacentFaces(self) -> list[Face]:
        """Get adjacent faces"""
    @staticmethod
    def SharedEdges(face1: Face, face2: Face) -> list[Edge]:
        """Get shared edges with another face"""
    def Shells(self) -> list[Shell]:
        """Get shells containing this face"""
    def Cells(self) -> list[Cell]:
        """Get cells containing this face"""
    def Area(self, mantissa: SupportsIndex | None = 6) -> float:
        """Get the area"""
    def Perimeter(self) -> float:
        """Get the perimeter"""
    def Compactness(self) -> float:
        """Get the compactness"""
    def Normal(self) -> tuple[float, float, float] | None:
        """Get the normal"""
    def CenterOfMass(self) -> tuple[float, float, float]:
        """Get the center of mass"""
    def BoundingBox(self) -> tuple[tuple[float, float, float], tuple[float, float, float]]:
        """Get the bounding box"""
    @staticmethod
    def Angle(face1: Face, face2: Face) -> float | None:
        """Get the angle between two faces"""
    def CompassAngle(self) -> float | None:
        """Get the compass angle of the face normal"""
    def PlaneEquation(self) -> tuple[float, float, float, float] | None:
        """Get the plane equation coefficients"""
    def IsPlanar(self) -> bool:
        """Check if the face is planar"""
    def IsConvex(self) -> bool:
        """Check if the face is convex"""
    def IsManifold(self) -> bool:
        """Check if the face is manifold"""
    @staticmethod
    def IsCoplanar(face1: Face, face2: Face, tolerance: _Float = 0.0001) -> bool:
        """Check if two faces are coplanar"""
    def ContainsPoint(self, x: _Float, y: _Float, z: _Float) -> bool:
        """Check if a point is contained in the face"""
    def FacingToward(self, x: _Float, y: _Float, z: _Float) -> bool:
        """Check if the face is facing toward a point"""
    def InteriorAngles(self, tolerance: _Float = 0.0001, mantissa: SupportsIndex = 6) -> list[float]:
        """Get interior angles"""
    def ExteriorAngles(self, tolerance: _Float = 0.0001, mantissa: SupportsIndex = 6) -> list[float]:
        """Get exterior angles"""
    def InternalVertex(self) -> Vertex:
        """Get an internal vertex (center)"""
    def VertexByParameters(self, u: _Float, v: _Float) -> Vertex:
        """Get vertex by UV parameters"""
    def NormalEdge(self, length: _Float) -> Edge | None:
        """Create an edge along the face normal"""
    def Triangulate(self) -> list[tuple[Vertex, Vertex, Vertex]]:
        """Triangulate the face"""
    def ScaleToArea(self, target_area: _Float) -> Face:
        """Scale face to achieve target area"""
    @staticmethod
    def ByOffsetArea(face: Face, target_area: _Float, tolerance: _Float = 0.01) -> Face | None:
        """Create a face with target area by offsetting"""
    def Project(self, target: Face, direction: _Sequence[_Float] | None = None, tolerance: _Float = 0.0001) -> Face:
        """Project face onto another face"""
    def GetDictionary(self) -> Dictionary:
        """Get the dictionary attached to this face"""
    def SetDictionary(self, dictionary: Dictionary) -> None:
        """Set the dictionary for this face"""
    def SetDictionaryValue(self, key: str, value: object) -> None:
        """Set a single key-value pair in the face's dictionary"""
    def GetDictionaryValue(self, key: str) -> _DictValue | None:
        """Get a value from the face's dictionary"""
    @staticmethod
    def Circle(
        origin: Vertex | None = None,
        radius: _Float = 0.5,
        sides: SupportsIndex = 16,
        direction: _Sequence[_Float] | None = None,
        placement: str = 'center',
        tolerance: _Float = 0.0001,
    ) -> Face:
        """Create a circular face"""
    @staticmethod
    def Ring(
        origin: Vertex | None = None,
        inner_radius: _Float = 0.25,
        outer_radius: _Float = 0.5,
        sides: SupportsIndex = 32,
        direction: _Sequence[_Float] | None = None,
        placement: str = 'center',
        tolerance: _Float = 0.0001,
    ) -> Face:
        """Create a ring face (circle with a hole)"""
    @staticmethod
    def Ellipse(
        origin: Vertex | None = None,
        width: _Float = 2.0,
        length: _Float = 1.0,
        sides: SupportsIndex = 32,
        direction: _Sequence[_Float] | None = None,
        placement: str = 'center',
        tolerance: _Float = 0.0001,
    ) -> Face:
        """Create an ellipse face"""
    @staticmethod
    def Star(
        origin: Vertex | None = None,
        radius_a: _Float = 0.5,
        radius_b: _Float = 0.2,
        rays: SupportsIndex = 8,
        direction: _Sequence[_Float] | None = None,
        placement: str = 'center',
        tolerance: _Float = 0.0001,
    ) -> Face:
        """Create a star face"""
    @staticmethod
    def Squircle(
        origin: Vertex | None = None,
        radius: _Float = 0.5,
        sides: SupportsIndex = 121,
        a: _Float = 2.0,
        b: _Float = 2.0,
        direction: _Sequence[_Float] | None = None,
        placement: str = 'center',
        tolerance: _Float = 0.0001,
    ) -> Face:
        """Create a squircle face"""
    @staticmethod
    def Rectangle(
        x: _Float = 0.0,
        y: _Float = 0.0,
        z: _Float = 0.0,
        width: _Float = 1.0,
        length: _Float = 1.0,
        origin: Vertex | None = None,
        direction: _Sequence[_Float] | None = None,
        placement: str = 'center',
        tolerance: _Float = 0.0001,
    ) -> Face:
        """Create a rectangular face
        Can be called as Face.Rectangle(x, y, z, width, length) or Face.Rectangle(origin=vertex, width=w, length=l)
        """
    @staticmethod
    def Square(
        origin: Vertex | None = None,
        size: _Float = 1.0,
        direction: _Sequence[_Float] | None = None,
        placement: str = 'center',
        tolerance: _Float = 0.0001,
    ) -> Face:
        """Create a square face"""
    @staticmethod
    def Trapezoid(
        origin: Vertex | None = None,
        width_a: _Float = 1.0,
        width_b: _Float = 0.75,
        offset_a: _Float = 0.0,
        offset_b: _Float = 0.0,
        length: _Float = 1.0,
        direction: _Sequence[_Float] | None = None,
        placement: str = 'center',
        tolerance: _Float = 0.0001,
    ) -> Face:
        """Create a trapezoid face"""
    @staticmethod
    def LShape(
        origin: Vertex | None = None,
        width: _Float = 1.0,
        length: _Float = 1.0,
        a: _Float = 0.25,
        b: _Float = 0.25,
        direction: _Sequence[_Float] | None = None,
        placement: str = 'center',
        tolerance: _Float = 0.0001,
    ) -> Face:
        """Create an L-shaped face"""
    @staticmethod
    def TShape(
        origin: Vertex | None = None,
        width: _Float = 1.0,
        length: _Float = 1.0,
        a: _Float = 0.25,
        b: _Float = 0.25,
        direction: _Sequence[_Float] | None = None,
        placement: str = 'center',
        tolerance: _Float = 0.0001,
    ) -> Face:
        """Create a T-shaped face"""
    @staticmethod
    def CShape(
        origin: Vertex | None = None,
        width: _Float = 1.0,
        length: _Float = 1.0,
        a: _Float = 0.25,
        b: _Float = 0.25,
        c: _Float = 0.25,
        direction: _Sequence[_Float] | None = None,
        placement: str = 'center',
        tolerance: _Float = 0.0001,
    ) -> Face:
        """Create a C-shaped face"""
    @staticmethod
    def IShape(
        origin: Vertex | None = None,
        width: _Float = 1.0,
        length: _Float = 1.0,
        a: _Float = 0.25,
        b: _Float = 0.25,
        c: _Float = 0.25,
        direction: _Sequence[_Float] | None = None,
        placement: str = 'center',
        tolerance: _Float = 0.0001,
    ) -> Face:
        """Create an I-shaped face"""
    @staticmethod
    def CrossShape(
        origin: Vertex | None = None,
        width: _Float = 1.0,
        length: _Float = 1.0,
        a: _Float = 0.25,
        b: _Float = 0.25,
        direction: _Sequence[_Float] | None = None,
        placement: str = 'center',
        tolerance: _Float = 0.0001,
    ) -> Face:
        """Create a cross-shaped face"""

@final
class Shell:
    """Python wrapper for Shell"""
    @staticmethod
    def ByFaces(faces: _Sequence[Face]) -> Shell:
        """Create a shell from faces"""
    def IsClosed(self) -> bool:
        """Check if closed"""
    def Area(self) -> float:
        """Get the area"""
    def Volume(self) -> float:
        """Get the volume (if closed)"""
    def Faces(self) -> list[Face]:
        """Get faces"""
    def GetDictionary(self) -> Dictionary:
        """Get the dictionary attached to this shell"""
    def SetDictionary(self, dictionary: Dictionary) -> None:
        """Set the dictionary for this shell"""
    def SetDictionaryValue(self, key: str, value: object) -> None:
        """Set a single key-value pair in the shell's dictionary"""
    def GetDictionaryValue(self, key: str) -> _DictValue | None:
        """Get a value from the shell's dictionary"""

@final
class Cell:
    """Python wrapper for Cell"""
    @staticmethod
    def ByShell(shell: Shell) -> Cell:
        """Create a cell from a shell"""
    @staticmethod
    def ByFaces(faces: _Sequence[Face]) -> Cell:
        """Create a cell from faces"""
    @staticmethod
    def Box(
        origin_x: _Float = 0.0,
        origin_y: _Float = 0.0,
        origin_z: _Float = 0.0,
        width: _Float = 1.0,
        length: _Float = 1.0,
        height: _Float = 1.0,
    ) -> Cell:
        """Create a box cell"""
    @staticmethod
    def Prism(face: Face, height: _Float) -> Cell:
        """Create a prism cell"""
    @staticmethod
    def Cylinder(
        center_x: _Float = 0.0,
        center_y: _Float = 0.0,
        center_z: _Float = 0.0,
        radius: _Float = 1.0,
        height: _Float = 1.0,
        segments: SupportsIndex = 32,
    ) -> Cell:
        """Create a cylinder cell"""
    @staticmethod
    def Sphere(
        center_x: _Float = 0.0,
        center_y: _Float = 0.0,
        center_z: _Float = 0.0,
        radius: _Float = 1.0,
        u_segments: SupportsIndex = 16,
        v_segments: SupportsIndex = 8,
    ) -> Cell:
        """Create a sphere cell"""
    def Volume(self, mantissa: SupportsIndex | None = 6) -> float:
        """Get the volume"""
    def Area(self, mantissa: SupportsIndex | None = 6) -> float:
        """Get the surface area"""
    def CenterOfMass(self) -> tuple[float, float, float]:
        """Get the center of mass"""
    def Compactness(self) -> float:
        """Get the compactness"""
    def Faces(self) -> list[Face]:
        """Get faces"""
    def Edges(self) -> list[Edge]:
        """Get edges"""
    def Vertices(self) -> list[Vertex]:
        """Get vertices"""
    def ContainsPoint(self, x: _Float, y: _Float, z: _Float) -> bool:
        """Check if a point is inside"""
    @staticmethod
    def Torus(
        center_x: _Float = 0.0,
        center_y: _Float = 0.0,
        center_z: _Float = 0.0,
        major_radius: _Float = 1.0,
        minor_radius: _Float = 0.25,
        u_segments: SupportsIndex = 24,
        v_segments: SupportsIndex = 12,
        direction: _Sequence[_Float] | None = None,
    ) -> Cell:
        """Create a torus cell"""
    @staticmethod
    def Roof(base_face: Face, height: _Float = 3.0, roof_type: str = 'gable') -> Cell:
        """Create a roof cell from a base face"""
    @staticmethod
    def Cone(
        center_x: _Float = 0.0,
        center_y: _Float = 0.0,
        center_z: _Float = 0.0,
        radius: _Float = 1.0,
        height: _Float = 2.0,
        segments: SupportsIndex = 16,
    ) -> Cell:
        """Create a cone cell"""
    def GetDictionary(self) -> Dictionary:
        """Get the dictionary attached to this cell"""
    def SetDictionary(self, dictionary: Dictionary) -> None:
        """Set the dictionary for this cell"""
    def SetDictionaryValue(self, key: str, value: object) -> None:
        """Set a single key-value pair in the cell's dictionary"""
    def GetDictionaryValue(self, key: str) -> _DictValue | None:
        """Get a value from the cell's dictionary"""

@final
class CellComplex:
    """Python wrapper for CellComplex"""
    @staticmethod
    def ByCells(cells: _Sequence[Cell]) -> CellComplex:
        """Create a cell complex from cells"""
    @staticmethod
    def Box(
        origin_x: _Float = 0.0,
        origin_y: _Float = 0.0,
        origin_z: _Float = 0.0,
        width: _Float = 1.0,
        length: _Float = 1.0,
        height: _Float = 1.0,
    ) -> CellComplex:
        """Create a box cell complex"""
    def NumCells(self) -> int:
        """Get the number of cells"""
    def Volume(self, mantissa: SupportsIndex | None = 6) -> float:
        """Get the volume"""
    def Area(self, mantissa: SupportsIndex | None = 6) -> float:
        """Get the area"""
    def Cells(self) -> list[Cell]:
        """Get cells"""
    def Faces(self) -> list[Face]:
        """Get faces"""
    def GetDictionary(self) -> Dictionary:
        """Get the dictionary attached to this cell complex"""
    def SetDictionary(self, dictionary: Dictionary) -> None:
        """Set the dictionary for this cell complex"""
    def SetDictionaryValue(self, key: str, value: object) -> None:
        """Set a single key-value pair in the cell complex's dictionary"""
    def GetDictionaryValue(self, key: str) -> _DictValue | None:
        """Get a value from the cell complex's dictionary"""

@final
class Cluster:
    """Python wrapper for Cluster"""
    @staticmethod
    def ByVertices(vertices: _Sequence[Vertex]) -> Cluster:
        """Create a cluster from vertices"""
    @staticmethod
    def ByEdges(edges: _Sequence[Edge]) -> Cluster:
        """Create a cluster from edges"""
    @staticmethod
    def ByFaces(faces: _Sequence[Face]) -> Cluster:
        """Create a cluster from faces"""
    @staticmethod
    def ByCells(cells: _Sequence[Cell]) -> Cluster:
        """Create a cluster from cells"""
    def Vertices(self) -> list[Vertex]:
        """Get all vertices in the cluster"""
    def Edges(self) -> list[Edge]:
        """Get all edges in the cluster"""
    def Faces(self) -> list[Face]:
        """Get all faces in the cluster"""
    def Cells(self) -> list[Cell]:
        """Get all cells in the cluster"""
    def Size(self) -> int:
        """Get the number of members"""
    def IsEmpty(self) -> bool:
        """Check if empty"""
    def CenterOfMass(self) -> tuple[float, float, float]:
        """Get the center of mass"""
    def BoundingBox(self) -> tuple[tuple[float, float, float], tuple[float, float, float]]:
        """Get the bounding box"""
    def HighestDimension(self) -> int | None:
        """Get the highest dimension"""
    def GetDictionary(self) -> Dictionary:
        """Get the dictionary attached to this cluster"""
    def SetDictionary(self, dictionary: Dictionary) -> None:
        """Set the dictionary for this cluster"""
    def SetDictionaryValue(self, key: str, value: object) -> None:
        """Set a single key-value pair in the cluster's dictionary"""
    def GetDictionaryValue(self, key: str) -> _DictValue | None:
        """Get a value from the cluster's dictionary"""
    @staticmethod
    def KMeans(
        vertices: _Sequence[Vertex],
        k: SupportsIndex,
        max_iterations: SupportsIndex = 100,
        tolerance: _Float = 0.0001,
    ) -> list[int]:
        """K-Means clustering on vertex positions
        Returns cluster labels for each vertex (0 to k-1)
        """
    @staticmethod
    def DBSCAN(vertices: _Sequence[Vertex], eps: _Float, min_samples: SupportsIndex = 5) -> list[int]:
        """DBSCAN clustering on vertex positions
        Returns cluster labels for each vertex (-1 for noise, 0+ for clusters)
        """
    @staticmethod
    def HDBSCAN(
        vertices: _Sequence[Vertex],
        min_cluster_size: SupportsIndex = 5,
        min_samples: SupportsIndex = 5,
    ) -> list[int]:
        """HDBSCAN clustering on vertex positions
        Returns cluster labels for each vertex (-1 for noise, 0+ for clusters)
        """

@final
class Topology:
    @staticmethod
    def Type(topology: _AnyTopology) -> int:
        """The vornalithpy integer type code (Vertex=1, Edge=2, Wire=4, Face=8,
        Shell=16, Cell=32, CellComplex=64, Cluster=128).
        """
    @staticmethod
    def TypeAsString(topology: _AnyTopology) -> str:
        """The vornalithpy type name of any topology ("Vertex", "Edge", ...)."""
    @staticmethod
    def IsInstance(topology: _AnyTopology, type_name: str) -> bool:
        """True if the topology is of the given type name (case-insensitive);
        "Topology" always matches.
        """
    @staticmethod
    def UUID(topology: _AnyTopology) -> int:
        """A stable per-entity id (the kernel TopologyId) for any topology. Two
        references to the same kernel entity share the same UUID.
        """
    @staticmethod
    def SubTopologies(topology: _AnyTopology, subTopologyType: str = 'vertex') -> list[_AnyTopology]:
        """Get the sub-topologies of the given type ("vertex", "edge", "wire",
        "face", "shell", "cell", "cellcomplex"; singular or plural).
        """
    @staticmethod
    def Vertices(topology: _AnyTopology) -> list[Vertex]:
        """Get the vertices of any topology."""
    @staticmethod
    def Edges(topology: _AnyTopology) -> list[Edge]:
        """Get the edges of any topology."""
    @staticmethod
    def Wires(topology: _AnyTopology) -> list[Wire]:
        """Get the wires of any topology."""
    @staticmethod
    def Faces(topology: _AnyTopology) -> list[Face]:
        """Get the faces of any topology."""
    @staticmethod
    def Shells(topology: _AnyTopology) -> list[Shell]:
        """Get the shells of any topology."""
    @staticmethod
    def Cells(topology: _AnyTopology) -> list[Cell]:
        """Get the cells of any topology."""
    @staticmethod
    def CellComplexes(topology: _AnyTopology) -> list[CellComplex]:
        """Get the cell complexes of any topology."""
    @staticmethod
    def Dictionary(topology: _AnyTopology) -> _Dictionary:
        """Get the dictionary attached to any topology."""
    @staticmethod
    def SetDictionary(topology: _AnyTopologyT, dictionary: _Dictionary) -> _AnyTopologyT:
        """Attach a dictionary to any topology and return the topology."""
    @staticmethod
    def CenterOfMass(topology: _AnyTopology) -> Vertex:
        """The center of mass of any topology, as a Vertex."""
    @staticmethod
    def Centroid(topology: _AnyTopology) -> Vertex:
        """The centroid (average of vertices) of any topology, as a Vertex."""
    @staticmethod
    def Union(cell1: Cell, cell2: Cell) -> Cell:
        """Union of two cells"""
    @staticmethod
    def Intersection(cell1: Cell, cell2: Cell) -> Cell:
        """Intersection of two cells"""
    @staticmethod
    def Difference(cell1: Cell, cell2: Cell) -> Cell:
        """Difference of two cells"""
    @staticmethod
    def ExplodeCellToVertices(cell: Cell) -> list[Vertex]:
        """Explode a cell into its constituent vertices"""
    @staticmethod
    def ExplodeCellToEdges(cell: Cell) -> list[Edge]:
        """Explode a cell into its constituent edges"""
    @staticmethod
    def ExplodeCellToFaces(cell: Cell) -> list[Face]:
        """Explode a cell into its constituent faces"""
    @staticmethod
    def ExplodeFaceToEdges(face: Face) -> list[Edge]:
        """Explode a face into its constituent edges"""
    @staticmethod
    def ExplodeFaceToVertices(face: Face) -> list[Vertex]:
        """Explode a face into its constituent vertices"""
    @staticmethod
    def ExplodeWireToEdges(wire: Wire) -> list[Edge]:
        """Explode a wire into its constituent edges"""
    @staticmethod
    def ExplodeWireToVertices(wire: Wire) -> list[Vertex]:
        """Explode a wire into its constituent vertices"""
    @staticmethod
    def ExplodeCellComplexToCells(cc: CellComplex) -> list[Cell]:
        """Explode a CellComplex into its constituent cells"""
    @staticmethod
    def FacesAdjacentToEdge(edge: Edge) -> list[Face]:
        """Get faces adjacent to an edge (shared by the edge)"""
    @staticmethod
    def WiresContainingEdge(edge: Edge) -> list[Wire]:
        """Get wires containing an edge"""
    @staticmethod
    def AdjacentEdges(edge: Edge) -> list[Edge]:
        """Get adjacent edges of an edge (sharing a vertex)"""
    @staticmethod
    def AdjacentVertices(vertex: Vertex) -> list[Vertex]:
        """Get adjacent vertices of a vertex"""
    @staticmethod
    def Translate(
        topology: _AnyTopologyButClusterT,
        x: _Float = 0.0,
        y: _Float = 0.0,
        z: _Float = 0.0,
    ) -> _AnyTopologyButClusterT:
        """Translate any topology by (x, y, z). Returns the same topology type."""
    @staticmethod
    def Rotate(
        topology: _AnyTopologyButClusterT,
        origin: Vertex | None = None,
        axis: _Sequence[_Float] | None = None,
        angle: _Float = 0.0,
    ) -> _AnyTopologyButClusterT:
        """Rotate any topology around an axis through an origin by an angle (degrees)."""
    @staticmethod
    def Scale(
        topology: _AnyTopologyButClusterT,
        origin: Vertex | None = None,
        x: _Float = 1.0,
        y: _Float = 1.0,
        z: _Float = 1.0,
    ) -> _AnyTopologyButClusterT:
        """Scale any topology about an origin by per-axis factors."""
    @staticmethod
    def TranslateVertex(vertex: Vertex, x: _Float = 0.0, y: _Float = 0.0, z: _Float = 0.0) -> Vertex:
        """Translate a vertex"""
    @staticmethod
    def TranslateEdge(edge: Edge, x: _Float = 0.0, y: _Float = 0.0, z: _Float = 0.0) -> Edge:
        """Translate an edge"""
    @staticmethod
    def TranslateWire(wire: Wire, x: _Float = 0.0, y: _Float = 0.0, z: _Float = 0.0) -> Wire:
        """Translate a wire"""
    @staticmethod
    def TranslateFace(face: Face, x: _Float = 0.0, y: _Float = 0.0, z: _Float = 0.0) -> Face:
        """Translate a face"""
    @staticmethod
    def TranslateShell(shell: Shell, x: _Float = 0.0, y: _Float = 0.0, z: _Float = 0.0) -> Shell:
        """Translate a shell"""
    @staticmethod
    def TranslateCell(cell: Cell, x: _Float = 0.0, y: _Float = 0.0, z: _Float = 0.0) -> Cell:
        """Translate a cell"""
    @staticmethod
    def RotateVertex(
        vertex: Vertex,
        origin: Vertex | None = None,
        axis: _Sequence[_Float] | None = None,
        angle: _Float = 0.0,
    ) -> Vertex:
        """Rotate a vertex around an axis"""
    @staticmethod
    def RotateEdge(
        edge: Edge,
        origin: Vertex | None = None,
        axis: _Sequence[_Float] | None = None,
        angle: _Float = 0.0,
    ) -> Edge:
        """Rotate an edge around an axis"""
    @staticmethod
    def RotateWire(
        wire: Wire,
        origin: Vertex | None = None,
        axis: _Sequence[_Float] | None = None,
        angle: _Float = 0.0,
    ) -> Wire:
        """Rotate a wire around an axis"""
    @staticmethod
    def RotateFace(
        face: Face,
        origin: Vertex | None = None,
        axis: _Sequence[_Float] | None = None,
        angle: _Float = 0.0,
    ) -> Face:
        """Rotate a face around an axis"""
    @staticmethod
    def RotateShell(
        shell: Shell,
        origin: Vertex | None = None,
        axis: _Sequence[_Float] | None = None,
        angle: _Float = 0.0,
    ) -> Shell:
        """Rotate a shell around an axis"""
    @staticmethod
    def RotateCell(
        cell: Cell,
        origin: Vertex | None = None,
        axis: _Sequence[_Float] | None = None,
        angle: _Float = 0.0,
    ) -> Cell:
        """Rotate a cell around an axis"""
    @staticmethod
    def ScaleVertex(
        vertex: Vertex,
        origin: Vertex | None = None,
        x: _Float = 1.0,
        y: _Float = 1.0,
        z: _Float = 1.0,
    ) -> Vertex:
        """Scale a vertex from an origin"""
    @staticmethod
    def ScaleEdge(edge: Edge, origin: Vertex | None = None, x: _Float = 1.0, y: _Float = 1.0, z: _Float = 1.0) -> Edge:
        """Scale an edge from an origin"""
    @staticmethod
    def ScaleWire(wire: Wire, origin: Vertex | None = None, x: _Float = 1.0, y: _Float = 1.0, z: _Float = 1.0) -> Wire:
        """Scale a wire from an origin"""
    @staticmethod
    def ScaleFace(face: Face, origin: Vertex | None = None, x: _Float = 1.0, y: _Float = 1.0, z: _Float = 1.0) -> Face:
        """Scale a face from an origin"""
    @staticmethod
    def ScaleShell(
        shell: Shell,
        origin: Vertex | None = None,
        x: _Float = 1.0,
        y: _Float = 1.0,
        z: _Float = 1.0,
    ) -> Shell:
        """Scale a shell from an origin"""
    @staticmethod
    def ScaleCell(cell: Cell, origin: Vertex | None = None, x: _Float = 1.0, y: _Float = 1.0, z: _Float = 1.0) -> Cell:
        """Scale a cell from an origin"""
    @staticmethod
    def TransformFace(face: Face, matrix: _Sequence[_Sequence[_Float]]) -> Face:
        """Transform a face by a 4x4 matrix"""
    @staticmethod
    def TransformCell(cell: Cell, matrix: _Sequence[_Sequence[_Float]]) -> Cell:
        """Transform a cell by a 4x4 matrix"""
    @staticmethod
    def Show(
        topology: Vertex | Edge | Wire | Face | Shell | Cell,
        renderer: str = 'browser',
        face_color: str = 'lightblue',
        edge_color: str = 'black',
        vertex_color: str = 'red',
        face_opacity: _Float = 0.5,
        show_edges: bool = True,
        show_vertices: bool = True,
        width: SupportsIndex = 800,
        height: SupportsIndex = 600,
    ) -> Figure:
        """Show a topology using Plotly visualization
        Requires plotly to be installed: pip install plotly
        """

@final
class Dictionary:
    """Python wrapper for Dictionary"""
    def __init__(self) -> None: ...
    @staticmethod
    def ByKeyValue(key: str, value: object) -> Dictionary:
        """Create a dictionary from a single key-value pair"""
    @staticmethod
    def ByKeysValues(keys: _Sequence[str], values: _Sequence[object]) -> Dictionary:
        """Create a dictionary from keys and values"""
    @staticmethod
    def ByPythonDictionary(py_dict: dict[str, Any]) -> Dictionary:
        """Create a dictionary from a Python dict"""
    def ValueAtKey(self, key: str) -> _DictValue | None:
        """Get a value by key"""
    def SetValueAtKey(self, key: str, value: object) -> None:
        """Set a value at a key"""
    def Keys(self) -> list[str]:
        """Get all keys"""
    def Values(self) -> list[_DictValue]:
        """Get all values"""
    def Len(self) -> int:
        """Get number of entries"""
    def IsEmpty(self) -> bool:
        """Check if empty"""
    def Contains(self, key: str) -> bool:
        """Check if key exists"""
    def RemoveKey(self, key: str) -> None:
        """Remove a key"""
    def Merge(self, other: Dictionary) -> None:
        """Merge with another dictionary (other values take precedence)"""
    def Copy(self) -> Dictionary:
        """Create a copy of this dictionary"""
    def PythonDictionary(self) -> dict[str, _DictValue]:
        """Convert to Python dict"""
    def ToJSON(self) -> str:
        """Convert to JSON"""
    @staticmethod
    def FromJSON(json: str) -> Dictionary:
        """Create from JSON"""

@final
class Vector:
    @staticmethod
    def Add(vectorA: _Sequence[_Float], vectorB: _Sequence[_Float]) -> list[float]:
        """Component-wise sum of two vectors."""
    @staticmethod
    def Subtract(vectorA: _Sequence[_Float], vectorB: _Sequence[_Float]) -> list[float]:
        """Component-wise difference (vectorA - vectorB)."""
    @staticmethod
    def Multiply(vec: _Sequence[_Float], scalar: _Float) -> list[float]:
        """Multiply a vector by a scalar"""
    @staticmethod
    def Sum(vectors: _Sequence[_Sequence[_Float]]) -> list[float]:
        """Component-wise sum of a list of vectors."""
    @staticmethod
    def Average(vectors: _Sequence[_Sequence[_Float]]) -> list[float]:
        """Component-wise average of a list of vectors."""
    @staticmethod
    def Length(vector: _Sequence[_Float], mantissa: SupportsIndex = 6) -> float:
        """The magnitude (length) of a vector, rounded to `mantissa` decimals."""
    @staticmethod
    def Magnitude(vec: _Sequence[_Float]) -> float:
        """Get the magnitude of a vector"""
    @staticmethod
    def Quadrance(vector: _Sequence[_Float], mantissa: SupportsIndex = 6) -> float:
        """The quadrance (squared length) of a vector, rounded to `mantissa` decimals."""
    @staticmethod
    def Spread(
        vectorA: _Sequence[_Float],
        vectorB: _Sequence[_Float],
        mantissa: SupportsIndex = 6,
        bracket: bool = False,
    ) -> float:
        """The spread (sin^2 of the angle) between two vectors, rounded to `mantissa`."""
    @staticmethod
    def Angle(vec_a: _Sequence[_Float], vec_b: _Sequence[_Float]) -> float:
        """Calculate angle between two vectors in degrees"""
    @staticmethod
    def Cross(vec_a: _Sequence[_Float], vec_b: _Sequence[_Float]) -> list[float]:
        """Cross product of two vectors"""
    @staticmethod
    def Dot(vec_a: _Sequence[_Float], vec_b: _Sequence[_Float]) -> float:
        """Dot product of two vectors"""
    @staticmethod
    def Normalize(vec: _Sequence[_Float]) -> list[float]:
        """Normalize a vector"""
    @staticmethod
    def Reverse(vec: _Sequence[_Float]) -> list[float]:
        """Reverse a vector"""
    @staticmethod
    def SetMagnitude(vec: _Sequence[_Float], magnitude: _Float) -> list[float]:
        """Set the magnitude of a vector"""
    @staticmethod
    def Bisect(vectorA: _Sequence[_Float], vectorB: _Sequence[_Float]) -> list[float]:
        """The normalized bisector of two vectors."""
    @staticmethod
    def IsParallel(vectorA: _Sequence[_Float], vectorB: _Sequence[_Float], tolerance: _Float = 0.0001) -> bool:
        """True if the two vectors point in the same direction (within tolerance)."""
    @staticmethod
    def IsAntiParallel(vectorA: _Sequence[_Float], vectorB: _Sequence[_Float], tolerance: _Float = 0.0001) -> bool:
        """True if the two vectors point in opposite directions (within tolerance)."""
    @staticmethod
    def IsSame(vectorA: _Sequence[_Float], vectorB: _Sequence[_Float], tolerance: _Float = 0.0001) -> bool:
        """True if the two vectors are component-wise equal within tolerance."""
    @staticmethod
    def IsCollinear(vec_a: _Sequence[_Float], vec_b: _Sequence[_Float], tolerance: _Float = 0.0001) -> bool:
        """Check if two vectors are collinear"""
    @staticmethod
    def ByCoordinates(x: _Float = 0.0, y: _Float = 0.0, z: _Float = 0.0) -> list[float]:
        """Create a vector from coordinates"""
    @staticmethod
    def ByVertices(start: Vertex, end: Vertex) -> list[float]:
        """Create a vector from two vertices (end - start)"""
    @staticmethod
    def Coordinates(vec: _Sequence[_Float], output_type: str = 'xyz') -> list[float]:
        """Get coordinates in various formats"""
    @staticmethod
    def XAxis() -> list[float]:
        """The unit X axis [1, 0, 0]."""
    @staticmethod
    def East() -> list[float]:
        """Get the East vector"""
    @staticmethod
    def YAxis() -> list[float]:
        """The unit Y axis [0, 1, 0]."""
    @staticmethod
    def North() -> list[float]:
        """Get the North vector"""
    @staticmethod
    def ZAxis() -> list[float]:
        """The unit Z axis [0, 0, 1]."""
    @staticmethod
    def Up() -> list[float]:
        """Get the Up vector"""
    @staticmethod
    def Down() -> list[float]:
        """Get the Down vector"""
    @staticmethod
    def South() -> list[float]:
        """Get the South vector"""
    @staticmethod
    def West() -> list[float]:
        """Get the West vector"""
    @staticmethod
    def NorthEast() -> list[float]:
        """The northeast direction [1, 1, 0]."""
    @staticmethod
    def NorthWest() -> list[float]:
        """The northwest direction [-1, 1, 0]."""
    @staticmethod
    def SouthEast() -> list[float]:
        """The southeast direction [1, -1, 0]."""
    @staticmethod
    def SouthWest() -> list[float]:
        """The southwest direction [-1, -1, 0]."""
    @staticmethod
    def CompassDirections() -> list[str]:
        """The list of all compass direction names."""
    @staticmethod
    def CompassDirection(vector: _Sequence[_Float], tolerance: _Float = 0.0001) -> str | None:
        """The compass direction name of a vector (e.g. "Northeast", "Up_East")."""
    @staticmethod
    def CompassAngle(vec: _Sequence[_Float], mantissa: SupportsIndex = 6) -> float:
        """Get the compass angle (from North, clockwise)"""
    @staticmethod
    def AzimuthAltitude(vec: _Sequence[_Float], mantissa: SupportsIndex = 6) -> dict[str, float]:
        """Get azimuth and altitude of a vector"""
    @staticmethod
    def ByAzimuthAltitude(azimuth: _Float, altitude: _Float) -> list[float]:
        """Create a vector from azimuth and altitude"""
    @staticmethod
    def TransformationMatrix(vectorA: _Sequence[_Float], vectorB: _Sequence[_Float]) -> list[list[float]]:
        """The 4x4 transformation matrix that aligns vectorA with vectorB
        (Rodrigues' rotation; the convention of the reference package vornalithpy and of 3D modelling applications: row-major, applied to column vectors).
        """

@final
class Matrix:
    """Python wrapper for Matrix utility class"""
    @staticmethod
    def Identity() -> list[list[float]]:
        """Create an identity matrix"""
    @staticmethod
    def ByTranslation(tx: _Float = 0.0, ty: _Float = 0.0, tz: _Float = 0.0) -> list[list[float]]:
        """Create a translation matrix"""
    @staticmethod
    def ByRotation(rx: _Float = 0.0, ry: _Float = 0.0, rz: _Float = 0.0) -> list[list[float]]:
        """Create a rotation matrix from Euler angles (degrees)"""
    @staticmethod
    def ByScaling(sx: _Float = 1.0, sy: _Float = 1.0, sz: _Float = 1.0) -> list[list[float]]:
        """Create a scaling matrix"""
    @staticmethod
    def Add(a: _Sequence[_Sequence[_Float]], b: _Sequence[_Sequence[_Float]]) -> list[list[float]]:
        """Add two matrices"""
    @staticmethod
    def Subtract(a: _Sequence[_Sequence[_Float]], b: _Sequence[_Sequence[_Float]]) -> list[list[float]]:
        """Subtract two matrices"""
    @staticmethod
    def Multiply(a: _Sequence[_Sequence[_Float]], b: _Sequence[_Sequence[_Float]]) -> list[list[float]]:
        """Multiply two matrices"""
    @staticmethod
    def Transpose(m: _Sequence[_Sequence[_Float]]) -> list[list[float]]:
        """Transpose a matrix"""

@final
class Grid:
    """Python wrapper for Grid utility class"""
    @staticmethod
    def EdgesByDistances(
        face: Face | None = None,
        u_origin: Vertex | None = None,
        v_origin: Vertex | None = None,
        u_range: _Sequence[_Float] | None = None,
        v_range: _Sequence[_Float] | None = None,
        clip: bool = True,
        tolerance: _Float = 0.001,
    ) -> Cluster:
        """Generate grid edges by distances"""
    @staticmethod
    def EdgesByParameters(
        face: Face | None = None,
        u_range: _Sequence[_Float] | None = None,
        v_range: _Sequence[_Float] | None = None,
        clip: bool = True,
    ) -> Cluster:
        """Generate grid edges by parameters"""
    @staticmethod
    def VerticesByDistances(
        face: Face | None = None,
        origin: Vertex | None = None,
        u_range: _Sequence[_Float] | None = None,
        v_range: _Sequence[_Float] | None = None,
        clip: bool = True,
        tolerance: _Float = 0.001,
    ) -> Cluster:
        """Generate grid vertices by distances"""

@final
class Graph:
    """Python wrapper for Graph utility class"""
    @staticmethod
    def ByVerticesEdges(vertices: _Sequence[Vertex], edges: _Sequence[Edge]) -> Graph:
        """Create a graph from vertices and edges"""
    @staticmethod
    def ByAdjacencyMatrix(
        matrix: _Sequence[_Sequence[SupportsIndex]],
        vertices: _Sequence[Vertex] | None = None,
    ) -> Graph:
        """Create a graph from an adjacency matrix"""
    def Vertices(self) -> list[Vertex]:
        """Get vertices"""
    def Edges(self) -> list[Edge]:
        """Get edges"""
    def Order(self) -> int:
        """Get order (number of vertices)"""
    def Size(self) -> int:
        """Get size (number of edges)"""
    def Topology(self) -> Cluster:
        """Convert to topology (cluster)"""
    def AddVertex(self, vertex: Vertex) -> Graph:
        """Add a vertex to the graph"""
    def AddEdge(self, edge: Edge) -> Graph:
        """Add an edge to the graph"""
    def RemoveVertex(self, vertex: Vertex, tolerance: _Float = 0.001) -> Graph:
        """Remove a vertex"""
    def RemoveEdge(self, edge: Edge, tolerance: _Float = 0.001) -> Graph:
        """Remove an edge"""
    def ContainsVertex(self, vertex: Vertex, tolerance: _Float = 0.001) -> bool:
        """Check if graph contains a vertex"""
    def ContainsEdge(self, edge: Edge, tolerance: _Float = 0.001) -> bool:
        """Check if graph contains an edge"""
    def NearestVertex(self, target: Vertex) -> Vertex | None:
        """Find nearest vertex"""
    def VertexDegree(self, vertex: Vertex, tolerance: _Float = 0.001) -> int:
        """Get vertex degree"""
    def DegreeSequence(self, tolerance: _Float = 0.001) -> list[int]:
        """Get degree sequence"""
    def MaximumDelta(self, tolerance: _Float = 0.001) -> int:
        """Get maximum degree"""
    def MinimumDelta(self, tolerance: _Float = 0.001) -> int:
        """Get minimum degree"""
    def IsolatedVertices(self, tolerance: _Float = 0.001) -> list[Vertex]:
        """Get isolated vertices"""
    def AdjacentVertices(self, vertex: Vertex, tolerance: _Float = 0.001) -> list[Vertex]:
        """Get adjacent vertices"""
    def AdjacencyList(self, tolerance: _Float = 0.001) -> list[list[int]]:
        """Get adjacency list"""
    def AdjacencyMatrix(self, tolerance: _Float = 0.001) -> list[list[int]]:
        """Get adjacency matrix"""
    def Density(self) -> float:
        """Get graph density"""
    def IsComplete(self) -> bool:
        """Check if complete"""
    def IsBipartite(self, tolerance: _Float = 0.001) -> bool:
        """Check if bipartite"""
    def IsConnected(self, tolerance: _Float = 0.001) -> bool:
        """Check if the graph is connected"""
    def ConnectedComponents(self, tolerance: _Float = 0.001) -> list[list[Vertex]]:
        """Get connected components"""
    def CutVertices(self, tolerance: _Float = 0.001) -> list[Vertex]:
        """Find cut vertices (articulation points)"""
    def Bridges(self, tolerance: _Float = 0.001) -> list[Edge]:
        """Find bridge edges (edges whose removal disconnects the graph)"""
    def DepthMap(self, source: Vertex, tolerance: _Float = 0.001) -> list[int]:
        """Get depth map from source"""
    def Distance(self, v1: Vertex, v2: Vertex, tolerance: _Float = 0.001) -> int | None:
        """Get distance between two vertices"""
    def Diameter(self, tolerance: _Float = 0.001) -> int:
        """Get graph diameter"""
    def Eccentricity(self, tolerance: _Float = 0.001) -> list[int]:
        """Get the eccentricity of each vertex"""
    def Radius(self, tolerance: _Float = 0.001) -> int:
        """Get the radius of the graph"""
    def Center(self, tolerance: _Float = 0.001) -> list[Vertex]:
        """Get the center vertices"""
    def Periphery(self, tolerance: _Float = 0.001) -> list[Vertex]:
        """Get the periphery vertices"""
    def Path(self, start: Vertex, end: Vertex, tolerance: _Float = 0.001) -> Wire | None:
        """Find shortest path as wire"""
    @staticmethod
    def ByTopology(
        topology: _AnyTopology,
        direct: bool = True,
        via_shared_topologies: bool = False,
        to_exterior_topologies: bool = False,
        tolerance: _Float = 0.0001,
    ) -> Graph:
        """Create a graph from a topology (dual graph)
        For CellComplex: Creates a vertex for each Cell, edges between Cells that share a Face
        For Cell: Creates a single vertex at the Cell's centroid
        For Shell: Creates a vertex for each Face, edges between Faces that share an Edge
        For Face: Creates a single vertex at the Face's centroid
        For Wire: Creates a vertex for each Edge, edges between Edges that share a Vertex
        For Edge: Creates a single vertex at the Edge's midpoint
        For Vertex: Uses the vertex directly
        """
    @staticmethod
    def Union(graph1: Graph, graph2: Graph, tolerance: _Float = 0.001) -> Graph:
        """Union of two graphs"""
    @staticmethod
    def Intersect(graph1: Graph, graph2: Graph, tolerance: _Float = 0.001) -> Graph:
        """Intersection of two graphs"""
    @staticmethod
    def Difference(graph1: Graph, graph2: Graph, tolerance: _Float = 0.001) -> Graph:
        """Difference of two graphs (graph1 - graph2)"""
    @staticmethod
    def SymmetricDifference(graph1: Graph, graph2: Graph, tolerance: _Float = 0.001) -> Graph:
        """Symmetric difference of two graphs (XOR)"""
    def Reshape(
        self,
        shape: str = 'spring 2d',
        k: _Float | None = None,
        iterations: SupportsIndex | None = None,
        root_vertex: Vertex | None = None,
        tolerance: _Float = 0.001,
    ) -> Graph:
        """Reshape graph using force-directed or other layout algorithms"""
    def PageRank(
        self,
        tolerance: _Float = 0.001,
        damping: _Float = 0.85,
        max_iterations: SupportsIndex = 100,
        convergence: _Float = 0.0001,
    ) -> list[float]:
        """Calculate PageRank for all vertices"""
    def BetweennessCentrality(self, tolerance: _Float = 0.001, normalized: bool = True) -> list[float]:
        """Calculate betweenness centrality for all vertices"""
    def ClosenessCentrality(self, tolerance: _Float = 0.001) -> list[float]:
        """Get the closeness centrality of all vertices"""
    def DegreeCentrality(self, tolerance: _Float = 0.001) -> list[float]:
        """Get the degree centrality of all vertices"""
    def Louvain(
        self,
        tolerance: _Float = 0.001,
        resolution: _Float = 1.0,
        max_iterations: SupportsIndex = 100,
    ) -> list[int]:
        """Louvain community detection algorithm"""
    def Modularity(self, partition: _Sequence[SupportsIndex], tolerance: _Float = 0.001) -> float:
        """Get modularity score for a partition"""
    def Partition(
        self,
        method: str = 'community',
        num_partitions: SupportsIndex | None = None,
        tolerance: _Float = 0.001,
    ) -> list[int]:
        """Partition the graph into communities"""
    def CommunityPartition(self, method: str | None = None, tolerance: _Float = 0.001) -> list[list[Vertex]]:
        """Partition the graph into communities and return as groups of vertices
        This matches vornalithpy's Graph.CommunityPartition() API
        """
    def Quotient(self, partition: _Sequence[SupportsIndex], tolerance: _Float = 0.001) -> Graph:
        """Create a quotient graph by contracting vertices in the same partition"""
    def LineGraph(self, tolerance: _Float = 0.001) -> Graph:
        """Create a line graph (edge-to-vertex dual)"""

@final
class Mesh:
    """Mesh generation"""
    @staticmethod
    def ByFace(face: Face) -> Mesh:
        """Create mesh from a face"""
    @staticmethod
    def ByCell(cell: Cell) -> Mesh:
        """Create mesh from a cell"""
    def NumVertices(self) -> int:
        """Get the number of vertices"""
    def NumTriangles(self) -> int:
        """Get the number of triangles"""
    def Area(self) -> float:
        """Get the area

        The sum of the triangle areas, added up on the worker pool (the last bits
        may differ between machines). A face whose outline crosses itself
        contributes only the triangles cut before the crossing stopped the
        triangulation, so its area is then less than the face's.
        """
    def ToOBJ(self) -> str:
        """Export to OBJ format"""
    def ToSTL(self) -> str:
        """Export to STL format"""

def clear_store() -> None:
    """Clear all topology data"""

def store_stats() -> tuple[int, int, int, int, int, int, int, int]:
    """Get store statistics"""
