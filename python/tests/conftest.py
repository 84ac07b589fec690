import struct

import pytest
from hypothesis import settings

import vornalith_fast as vf
from vornalith_fast import Face, Topology, Vertex

# Property tests draw the same examples in every run, so that a failure is one
# the next run shows again; scripts/explore.sh draws new ones
# (--hypothesis-profile=explore).
settings.register_profile("repeatable", derandomize=True, database=None)
settings.register_profile("explore", derandomize=False, database=None, print_blob=True)
settings.load_profile("repeatable")


# Tests that take seconds each, the heaviest first. The test command hands the
# tests to pytest-xdist's workers in even runs of consecutive tests (--dist
# worksteal), idle workers taking the unstarted end of a busy one's run: each
# run begins with its share of these, so that none of them starts late and
# runs alone while the other workers wait. Without workers the order stays.
HEAVY_TESTS = (
    "test_demo_page_renders_in_headless_chromium",
    "test_any_method_with_arbitrary_arguments_raises_only_the_promised_errors",
    "test_random_values_survive_every_road",
    "test_ctrl_c_stops_a_long_call",
    "test_json_documents_read_as_the_json_module_reads_them",
    "test_ctrl_c_during_assembly_leaves_the_cells_as_they_were",
    "test_the_first_boolean_under_a_memory_cap_raises_or_answers",
    "test_every_memory_error_names_the_call_and_what_it_made",
    "test_chains_reusing_results_as_either_operand",
    "test_values_set_on_an_entity_survive_its_dictionary_and_json",
    "test_huge_adjacency_matrix_is_refused_in_a_child",
    "test_demo_builds_the_house_and_leaves_nothing_behind",
    "test_result_faces_are_sound",
    "test_odd_arguments_never_crash_the_interpreter",
    "test_assembly_that_runs_out_of_memory_leaves_the_cells_as_they_were",
    "test_reuse_patterns_over_random_pairs",
    "test_exported_meshes_are_watertight",
    "test_random_successive_assemblies",
    "test_constructors_too_large_for_memory_leave_nothing_behind",
)


def pytest_collection_modifyitems(config, items):
    workers = getattr(config, "workerinput", {}).get("workercount", 1)
    if workers < 2:
        return
    rank = {name: i for i, name in enumerate(HEAVY_TESTS)}

    def name(item):
        return getattr(item, "originalname", item.name)

    heavy = sorted((item for item in items if name(item) in rank), key=lambda item: rank[name(item)])
    light = iter([item for item in items if name(item) not in rank])
    ordered, left = [], len(items)
    for k in range(workers):
        size = left // (workers - k)
        left -= size
        share = heavy[k::workers]
        ordered += share + [next(light) for _ in range(size - len(share))]
    ordered += light
    assert len(ordered) == len(items)
    items[:] = ordered


@pytest.fixture
def fresh():
    """An empty store for the test (identifiers keep growing across tests)."""
    vf.clear_store()
    yield vf
    vf.clear_store()


def uuids(objects):
    return [Topology.UUID(o) for o in objects]


def points(xy, z=0.0):
    return [Vertex.ByCoordinates(x, y, z) for x, y in xy]


@pytest.fixture
def square():
    """Four fresh vertices of the unit square, counter-clockwise from the origin."""
    return points([(0, 0), (1, 0), (1, 1), (0, 1)])


def box_faces(size=1.0):
    """The six quads of an axis-aligned box over eight shared vertices, wound outward."""
    p = [Vertex.ByCoordinates(size * (i & 1), size * ((i >> 1) & 1), size * ((i >> 2) & 1)) for i in range(8)]
    quads = [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)]
    return [Face.ByVertices([p[i] for i in q]) for q in quads]


def stale(make):
    """An object made by `make` and left behind by clear_store, its slot taken again."""
    obj = make()
    vf.clear_store()
    make()
    return obj


def check_method_table(cls, table):
    """Each (name, signature line, summary) is published as the method's text
    signature and docstring, and the methods appear in the table's order."""
    for name, line, summary in table:
        method = getattr(cls, name)
        assert method.__text_signature__ == line[line.index("("):], name
        assert method.__doc__ == summary, name
    order = [k for k in vars(cls) if k in {name for name, _, _ in table}]
    assert order == [name for name, _, _ in table]


def refused(call, error, match=None):
    """call() raises `error` (its text matching `match`) and leaves every record count as it was."""
    before = vf.store_stats()
    with pytest.raises(error, match=match) as caught:
        call()
    assert vf.store_stats() == before
    return caught


def same(a, b):
    """Equal with the same types all the way down; floats compared bit for bit."""
    if type(a) is not type(b):
        return False
    if isinstance(a, float):
        return struct.pack("<d", a) == struct.pack("<d", b)
    if isinstance(a, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, dict):
        return a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    return a == b
