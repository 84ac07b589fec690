"""The README's Python snippets, run in turn: each in a fresh namespace over an
empty store, in an empty working folder that it must leave empty (a snippet
writes files only into a temporary folder of its own)."""
import pathlib
import re

import pytest

import vornalith_fast as vf

README = pathlib.Path(__file__).resolve().parents[2] / "README.md"


def python_blocks(text):
    """(line of the first code line, code) of each ```python block, in order."""
    blocks = []
    for fence in re.finditer(r"^```python\n(.*?)^```$", text, re.S | re.M):
        blocks.append((text.count("\n", 0, fence.start(1)) + 1, fence.group(1)))
    return blocks


TEXT = README.read_text(encoding="utf-8")
LINES = TEXT.splitlines()
BLOCKS = python_blocks(TEXT)


def test_every_python_fence_is_found():
    # A fence the pattern missed (unclosed, or indented) would go untested.
    assert len(BLOCKS) == TEXT.count("```python")
    assert len(BLOCKS) >= 10


def failing_line(error):
    """The README line where `error` was raised, from its innermost frame in the README."""
    line, tb = None, error.__traceback__
    while tb is not None:
        if tb.tb_frame.f_code.co_filename == str(README):
            line = tb.tb_lineno
        tb = tb.tb_next
    return line


@pytest.mark.parametrize("start, code", BLOCKS, ids=[f"line{start}" for start, _ in BLOCKS])
def test_snippet_runs(start, code, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    vf.clear_store()
    # Padded with blank lines so that tracebacks give the README's own line numbers.
    program = compile("\n" * (start - 1) + code, str(README), "exec")
    try:
        exec(program, {"__name__": "readme_snippet"})
    except Exception as error:  # noqa: BLE001 - any failure of a snippet is reported alike
        first, line = code.splitlines()[0], failing_line(error)
        where = f"line {line} ({LINES[line - 1].strip()!r})" if line else "an unknown line"
        pytest.fail(f"README snippet at line {start} ({first!r}) raised at {where}: {type(error).__name__}: {error}")
    finally:
        vf.clear_store()
    assert list(tmp_path.iterdir()) == [], "the snippet wrote files outside a temporary folder of its own"
