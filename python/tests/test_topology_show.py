"""Topology.Show: what passes to plotly, in which order, and the refusals that
come before plotly is imported. A stand-in plotly module records the calls;
the real plotly (when installed) builds the figure, and headless Chromium
renders the demo's HTML page."""
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import types
import zlib

import pytest

import vornalith_fast as vf
from vornalith_fast import Cell, CellComplex, Edge, Face, Grid, Topology, Vertex, Wire

from conftest import stale

ROOT = pathlib.Path(__file__).resolve().parents[2]


@pytest.fixture
def plotly_calls(monkeypatch):
    """A stand-in for plotly.graph_objects; returns the list of calls made on it."""
    calls = []
    module = types.ModuleType("plotly.graph_objects")

    class Figure:
        def __init__(self, *args, **kwargs):
            calls.append(("Figure", args, list(kwargs.items())))

        def add_trace(self, trace):
            calls.append(("add_trace", trace))

        def update_layout(self, **kwargs):
            calls.append(("update_layout", list(kwargs.items())))

        def show(self, **kwargs):
            calls.append(("show", list(kwargs.items())))

    def trace(name):
        def make(*args, **kwargs):
            assert not args
            calls.append((name, list(kwargs.items())))
            return (name, len(calls) - 1)
        return make

    module.Figure, module.Mesh3d, module.Scatter3d = Figure, trace("Mesh3d"), trace("Scatter3d")
    monkeypatch.setitem(sys.modules, "plotly.graph_objects", module)
    return calls


@pytest.fixture
def no_plotly(monkeypatch):
    """Importing plotly.graph_objects fails."""
    monkeypatch.setitem(sys.modules, "plotly.graph_objects", None)


def names(calls):
    return [c[0] for c in calls]


def square():
    return [Vertex.ByCoordinates(x, y, 0) for x, y in [(0, 0), (1, 0), (1, 1), (0, 1)]]


def kwargs_of(call):
    return dict(call[1])


def test_vertex_protocol(fresh, plotly_calls):
    figure = Topology.Show(Vertex.ByCoordinates(1, 2, 3), "my-renderer", width=640, height=480)
    assert names(plotly_calls) == ["Figure", "Scatter3d", "add_trace", "update_layout", "show"]
    assert plotly_calls[0][1:] == ((), [])
    assert plotly_calls[1][1] == [("x", [1.0]), ("y", [2.0]), ("z", [3.0]), ("mode", "markers"),
                                  ("showlegend", False), ("marker", {"color": "red", "size": 4})]
    assert list(plotly_calls[1][1][-1][1]) == ["color", "size"]
    assert plotly_calls[2][1] == ("Scatter3d", 1)
    assert plotly_calls[3][1] == [("width", 640), ("height", 480), ("scene", {"aspectmode": "data"})]
    assert plotly_calls[4][1] == [("renderer", "my-renderer")]
    assert type(figure).__name__ == "Figure"


def test_edge_and_wire(fresh, plotly_calls):
    Topology.Show(Edge.ByCoordinates(0, 0, 0, 1, 2, 3), edge_color="blue")
    assert names(plotly_calls) == ["Figure", "Scatter3d", "add_trace", "Scatter3d", "add_trace", "update_layout",
                                   "show"]
    assert plotly_calls[1][1] == [("x", [0.0, 1.0]), ("y", [0.0, 2.0]), ("z", [0.0, 3.0]), ("mode", "lines"),
                                  ("showlegend", False), ("line", {"color": "blue", "width": 2})]
    assert kwargs_of(plotly_calls[3])["x"] == [0.0, 1.0]
    plotly_calls.clear()
    # A closed square: four line traces, each corner gathered twice and drawn once.
    Topology.Show(Wire.ByVertices(square()))
    assert names(plotly_calls).count("Scatter3d") == 5
    markers = kwargs_of(plotly_calls[-4])
    assert markers["mode"] == "markers" and list(zip(markers["x"], markers["y"])) == [(0, 0), (1, 0), (1, 1), (0, 1)]


def test_face_mesh_arrays(fresh, plotly_calls):
    Topology.Show(Face.ByVertices(square()), face_color="tan", face_opacity=1)
    assert names(plotly_calls)[:3] == ["Figure", "Mesh3d", "add_trace"]
    mesh = plotly_calls[1][1]
    assert [k for k, _ in mesh] == ["x", "y", "z", "i", "j", "k", "color", "opacity", "flatshading"]
    mesh = dict(mesh)
    assert len(mesh["x"]) == 6 and mesh["i"] == [0, 3] and mesh["j"] == [1, 4] and mesh["k"] == [2, 5]
    assert mesh["color"] == "tan" and mesh["opacity"] == 1.0 and type(mesh["opacity"]) is float
    assert mesh["flatshading"] is True
    # Each triangle lies in the square and the two cover it.
    tris = [list(zip(mesh["x"][3 * t:3 * t + 3], mesh["y"][3 * t:3 * t + 3])) for t in range(2)]
    area = sum(abs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) / 2 for a, b, c in tris)
    assert area == 1.0
    assert names(plotly_calls).count("Scatter3d") == 5


def test_box_cell(fresh, plotly_calls):
    Topology.Show(Cell.Box(0, 0, 0, 1, 2, 3))
    corners = {(x, y, z) for x in (0, 1) for y in (0, 2) for z in (0, 3)}
    mesh = kwargs_of(plotly_calls[1])
    points = list(zip(mesh["x"], mesh["y"], mesh["z"]))
    assert len(points) == 36 and set(points) == corners
    # Two triangles on each side of the box, each in the plane of one side.
    sides = [next((k, t[0][k]) for k in range(3) if t[0][k] == t[1][k] == t[2][k])
             for t in (points[i:i + 3] for i in range(0, 36, 3))]
    assert sorted(sides) == sorted([(k, v) for k, top in enumerate((1, 2, 3)) for v in (0, top)] * 2)
    # ... and the two cover it: the triangles' areas add up to the box's.
    def area(a, b, c):
        u, v = [q - p for p, q in zip(a, b)], [q - p for p, q in zip(a, c)]
        cross = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
        return sum(x * x for x in cross) ** 0.5 / 2
    assert sum(area(*points[i:i + 3]) for i in range(0, 36, 3)) == 2 * (1 * 2 + 1 * 3 + 2 * 3)
    lines = [kwargs_of(c) for c in plotly_calls if c[0] == "Scatter3d" and kwargs_of(c)["mode"] == "lines"]
    # Each of the 12 edges once for each of its two faces: two corners one axis apart.
    ends = [frozenset(zip(line["x"], line["y"], line["z"])) for line in lines]
    assert len(ends) == 24 and all(len(e) == 2 and e <= corners for e in ends)
    assert all(sum(a != b for a, b in zip(*e)) == 1 for e in ends)
    assert len(set(ends)) == 12 and all(ends.count(e) == 2 for e in ends)
    markers = [kwargs_of(c) for c in plotly_calls if c[0] == "Scatter3d" and kwargs_of(c)["mode"] == "markers"]
    assert len(markers) == 1 and sorted(zip(markers[0]["x"], markers[0]["y"], markers[0]["z"])) == sorted(corners)


@pytest.mark.parametrize("make, remaining", [
    (Vertex.Origin, []),
    (lambda: Edge.ByCoordinates(0, 0, 0, 1, 0, 0), []),
    (lambda: Wire.ByVertices(square()), []),
    (lambda: Face.ByVertices(square()), ["Mesh3d", "add_trace"]),
    (lambda: Topology.Shells(Cell.Box())[0], ["Mesh3d", "add_trace"]),
    (Cell.Box, ["Mesh3d", "add_trace"]),
])
def test_without_edges_and_vertices(fresh, plotly_calls, make, remaining):
    Topology.Show(make(), show_edges=False, show_vertices=False)
    assert names(plotly_calls) == ["Figure"] + remaining + ["update_layout", "show"]


@pytest.mark.parametrize("gap, markers", [(1e-9, 2), (0.999e-9, 1), (-1e-9, 2)])
def test_markers_closer_than_a_nanometre_merge(fresh, plotly_calls, gap, markers):
    Topology.Show(Edge.ByCoordinates(0, 0, 0, gap, 0, 0))
    assert len(kwargs_of(plotly_calls[3])["x"]) == markers


@pytest.mark.parametrize("make", [
    pytest.param(lambda: 5, id="int"),
    pytest.param(lambda: Grid.VerticesByDistances(Face.ByVertices(square()), u_range=[0.0], v_range=[0.0]),
                 id="cluster"),
    pytest.param(lambda: CellComplex.ByCells([Cell.Box()]), id="cellcomplex"),
])
def test_unsupported_kinds_are_refused_before_plotly_is_imported(fresh, no_plotly, make):
    with pytest.raises(ValueError, match="^Unsupported topology type for Show$"):
        Topology.Show(make())


def test_refusals_come_before_the_import(fresh, no_plotly):
    v = Vertex.Origin()
    for kwargs, error, text in [
        (dict(renderer=5), TypeError, "'renderer'"), (dict(face_color=None), TypeError, "'face_color'"),
        (dict(edge_color=b"x"), TypeError, "'edge_color'"), (dict(vertex_color=1), TypeError, "'vertex_color'"),
        (dict(face_opacity="a"), TypeError, "'face_opacity'"), (dict(show_edges=1), TypeError, "'show_edges'"),
        (dict(show_vertices=None), TypeError, "'show_vertices'"), (dict(width=1.5), TypeError, "'width'"),
        (dict(height=2 ** 31), OverflowError, "out of range integral type conversion attempted"),
    ]:
        with pytest.raises(error, match=text):
            Topology.Show(v, **kwargs)
    with pytest.raises(ValueError, match="stale"):
        Topology.Show(stale(Cell.Box))
    # An accepted entity reaches the import, whose error passes unchanged.
    cell = Cell.Box()
    before = vf.store_stats()
    with pytest.raises(ImportError):
        Topology.Show(cell)
    assert vf.store_stats() == before


def test_plotly_errors_propagate_and_the_store_is_untouched(fresh, plotly_calls):
    cell = Cell.Box()
    module = sys.modules["plotly.graph_objects"]

    def refuse(**kwargs):
        raise RuntimeError("no mesh today")

    module.Mesh3d = refuse
    before = vf.store_stats()
    with pytest.raises(RuntimeError, match="no mesh today"):
        Topology.Show(cell)
    assert names(plotly_calls) == ["Figure"]
    assert vf.store_stats() == before


def test_real_plotly_figure(fresh, monkeypatch):
    go = pytest.importorskip("plotly.graph_objects")
    shown = []
    monkeypatch.setattr(go.Figure, "show", lambda self, **kwargs: shown.append(kwargs))
    figure = Topology.Show(Cell.Box(0, 0, 0, 6, 4, 3), face_color="tan", width=700, height=500)
    assert isinstance(figure, go.Figure) and shown == [{"renderer": "browser"}]
    assert [t.type for t in figure.data] == ["mesh3d"] + ["scatter3d"] * 25
    assert len(figure.data[0].x) == 36 and figure.data[0].color == "tan"
    assert figure.data[-1].mode == "markers" and len(figure.data[-1].x) == 8
    assert figure.layout.width == 700 and figure.layout.scene.aspectmode == "data"


def png_pixels(data):
    """The RGB(A) rows of an 8-bit, non-interlaced PNG, decoded with zlib alone."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = 3 if colour == 2 else 4
    raw, stride = zlib.decompress(idat), width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up, corner = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, channels)])
        previous = line
    return rows


def test_demo_page_renders_in_headless_chromium(tmp_path):
    pytest.importorskip("plotly")
    chromium = shutil.which("chromium")
    if chromium is None:
        if os.environ.get("CI"):
            pytest.fail("chromium is missing: scripts/common.sh installs it")
        pytest.skip("chromium is not installed")
    page, shot = tmp_path / "house.html", tmp_path / "house.png"
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    subprocess.run([sys.executable, str(ROOT / "examples" / "demo.py"), str(page)], check=True, env=env,
                   stdout=subprocess.DEVNULL, timeout=300)
    assert page.stat().st_size > 0
    # No network: every host name fails to resolve and every proxy use goes nowhere.
    # The browser is no code of ours: the sanitizer runtime the checked test run
    # preloads into Python stays out of it.
    browser_env = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "ASAN_OPTIONS", "PYTHONMALLOC")}
    subprocess.run([chromium, "--headless", "--no-sandbox", "--disable-gpu", "--enable-unsafe-swiftshader",
                    "--host-resolver-rules=MAP * ~NOTFOUND", "--proxy-server=http://127.0.0.1:9",
                    "--hide-scrollbars", "--window-size=900,700", "--virtual-time-budget=10000",
                    f"--user-data-dir={tmp_path / 'profile'}", f"--screenshot={shot}", page.as_uri()],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=240, cwd=tmp_path,
                   env=browser_env)
    pixels = [p for row in png_pixels(shot.read_bytes()) for p in row]
    # The faces and markers are drawn in colour: a blank page, or plotly's text
    # that WebGL is missing, has no coloured pixels.
    coloured = sum(1 for p in pixels if max(p) - min(p) > 20)
    assert coloured > 0.02 * len(pixels)
    assert len(set(pixels)) > 50
