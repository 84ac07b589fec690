import math

import pytest

import vornalith_fast as vf
from vornalith_fast import Face, Shell, Topology, Wire

from conftest import box_faces, check_method_table, points, stale, uuids

pytestmark = pytest.mark.usefixtures("fresh")


class TestByFaces:
    def test_empty_shell(self):
        s = Shell.ByFaces([])
        assert s.IsClosed() is True
        assert s.Faces() == []
        assert s.Area() == 0.0 and math.copysign(1.0, s.Area()) == -1.0
        assert s.Volume() == 0.0
        assert repr(s) == "Shell(closed=true, area=-0.0000)"

    @pytest.mark.parametrize("count, closed", [(6, True), (5, False), (1, False)])
    def test_closed_when_every_edge_is_used_twice(self, count, closed):
        s = Shell.ByFaces(box_faces()[:count])
        assert s.IsClosed() is closed

    def test_faces_keep_order_and_repeats(self):
        faces = box_faces()
        order = [faces[3], faces[0], faces[3]]
        s = Shell.ByFaces(tuple(order))
        assert uuids(s.Faces()) == uuids(order)
        first, second = s.Faces(), s.Faces()
        assert all(a is not b for a, b in zip(first, second))
        # Linked into each face once per use, without copying the faces.
        assert uuids(faces[3].Shells()) == [Topology.UUID(s)] * 2
        assert vf.store_stats()[3] == 6

    def test_a_face_given_twice_breaks_closure(self):
        faces = box_faces()
        assert Shell.ByFaces(faces + [faces[0]]).IsClosed() is False

    @pytest.mark.parametrize(
        "arg",
        [
            "abc",
            3,
            lambda faces: faces + [Wire.ByVertices(points([(0, 0), (1, 0)]))],
            lambda faces: [None],
        ],
    )
    def test_wrong_types_name_faces_and_create_nothing(self, arg):
        faces = box_faces()
        value = arg(faces) if callable(arg) else arg
        before = vf.store_stats()
        with pytest.raises(TypeError, match="argument 'faces'"):
            Shell.ByFaces(value)
        assert vf.store_stats() == before

    def test_stale_face_late_in_the_list_leaves_no_shell(self):
        old = stale(lambda: Face.ByVertices(points([(0, 0), (1, 0), (1, 1)])))
        faces = box_faces()
        before = vf.store_stats()
        with pytest.raises(ValueError, match="Face handle is stale"):
            Shell.ByFaces(faces + [old])
        assert vf.store_stats() == before
        assert all(f.Shells() == [] for f in faces)


class TestMeasures:
    @pytest.mark.parametrize("size", [1.0, 2.0, 1 / 3])
    def test_closed_box(self, size):
        s = Shell.ByFaces(box_faces(size))
        assert s.Area() == pytest.approx(6 * size * size, rel=1e-15)
        assert s.Volume() == pytest.approx(size**3, rel=1e-14)
        assert repr(s) == f"Shell(closed=true, area={6 * size * size:.4f})"

    def test_unrounded(self):
        s = Shell.ByFaces(box_faces(1 / 3))
        assert s.Area() != round(s.Area(), 6)

    def test_open_box_has_no_volume(self):
        s = Shell.ByFaces(box_faces()[:5])
        assert s.Volume() == 0.0
        assert s.Area() == 5.0
        assert repr(s) == "Shell(closed=false, area=5.0000)"

    def test_inward_faces_still_give_the_volume(self):
        faces = box_faces(2.0)
        inward = Shell.ByFaces([f.Invert() for f in faces])
        mixed = Shell.ByFaces([f.Invert() if i % 2 else f for i, f in enumerate(box_faces(2.0))])
        assert inward.Volume() == pytest.approx(8.0) and mixed.Volume() == pytest.approx(8.0)

    def test_a_face_listed_twice_counts_twice_in_the_area(self, square):
        f = Face.ByVertices(square)
        s = Shell.ByFaces([f, f])
        assert s.Area() == 2.0
        assert repr(s) == "Shell(closed=true, area=2.0000)"  # every edge used twice
        assert s.Volume() == pytest.approx(0.0)


class TestStale:
    @pytest.mark.parametrize("method", ["IsClosed", "Area", "Volume", "Faces", "__repr__"])
    def test_stale_shell_is_refused(self, method):
        s = stale(lambda: Shell.ByFaces([]))
        with pytest.raises(ValueError, match="Shell handle is stale"):
            getattr(s, method)()


SHELL_METHODS = [
    ("ByFaces", "ByFaces(faces)", "Create a shell from faces"),
    ("IsClosed", "IsClosed($self)", "Check if closed"),
    ("Area", "Area($self)", "Get the area"),
    ("Volume", "Volume($self)", "Get the volume (if closed)"),
    ("Faces", "Faces($self)", "Get faces"),
]


def test_published_method_table():
    check_method_table(Shell, SHELL_METHODS)
    with pytest.raises(TypeError, match="No constructor defined for Shell"):
        Shell()
