"""Writes the type stub of vornalith_fast (python/vornalith_fast.pyi) from the built module's method registry.

Every method and module function comes from the registry (vornalith_fast._stub_data(): names, parameters,
defaults, summaries, Python types read from each body's C++ types, and the declarations those types use); the
classes, their order and their docstrings from the module itself. Nothing here knows a single method.

    python scripts/make_stub.py           # rewrites python/vornalith_fast.pyi
    python scripts/make_stub.py --check   # fails if the committed stub differs from what the module gives

A `mantissa=...` default shows as the value an absent argument means (`= 6`). mypy's stubtest compares defaults
with the runtime signatures, which say `...`: `--runtime-defaults --stub <file>` writes the stub it checks.
"""
import argparse
import ast
import builtins
import difflib
import keyword
import re
import sys
from pathlib import Path

import vornalith_fast

STUB = Path(__file__).resolve().parent.parent / "python" / "vornalith_fast.pyi"
COMMENT = [
    "# The type stub of the vornalith_fast extension module, written by scripts/make_stub.py from the",
    "# module's method registry: do not edit it by hand; rebuild the module and run the script.",
]
# The names the stub may take from these modules, imported when it uses them.
IMPORTABLE = {
    "collections.abc": ["Sequence"],
    "typing": ["TYPE_CHECKING", "Any", "Protocol", "SupportsFloat", "SupportsIndex", "TypeAlias", "TypeVar",
               "final"],
}
NAME = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
LINE_LIMIT = 120
BASETYPE = 1 << 10  # Py_TPFLAGS_BASETYPE: the class may be subclassed


def docstring(text, indent):
    """The docstring lines of `text` at `indent`, or none for an empty text."""
    if not text:
        return []
    text = text.replace("\\", "\\\\").replace('"""', '\\"\\"\\"')
    if text.endswith('"'):
        text = text[:-1] + '\\"'
    lines = text.split("\n")
    if len(lines) == 1:
        return [f'{indent}"""{text}"""']
    body = [f"{indent}{line}" if line else "" for line in lines[1:]]
    return [f'{indent}"""{lines[0]}', *body, f'{indent}"""']


def wrapped(words, indent):
    """`words` joined by spaces into lines of at most LINE_LIMIT characters."""
    lines = [indent]
    for word in words:
        if len(lines[-1]) + 1 + len(word) > LINE_LIMIT and lines[-1].strip():
            lines.append(indent)
        lines[-1] += ("" if not lines[-1].strip() else " ") + word
    return lines


def default_text(value):
    """The default as the literal stubtest compares with the module's ("..." stands for a default of its own)."""
    if value is Ellipsis:
        return "..."
    text = repr(value)
    assert type(ast.literal_eval(text)) is type(value) and ast.literal_eval(text) == value, f"default {text}"
    return text


def qualify(annotation, shadowed, aliases):
    """`annotation` with each name that a member of the class shadows replaced by a module-level alias."""
    def replace(match):
        name = match.group(0)
        if name not in shadowed:
            return name
        if hasattr(builtins, name):
            return f"builtins.{name}"
        aliases[f"_{name}"] = name
        return f"_{name}"
    return NAME.sub(replace, annotation)


def signature(name, params, result, first, shadowed, aliases, indent, runtime_defaults):
    """The def line(s): one line, or one parameter a line when that would be too long."""
    parts = [first] if first else []
    for pname, ptype, has_default, default, shown in params:
        assert pname.isidentifier() and not keyword.iskeyword(pname), f"parameter {pname!r} of {name}"
        part = f"{pname}: {qualify(ptype, shadowed, aliases)}"
        if has_default:
            part += f" = {shown if shown is not None and not runtime_defaults else default_text(default)}"
        parts.append(part)
    returns = qualify(result, shadowed, aliases)
    line = f"{indent}def {name}({', '.join(parts)}) -> {returns}:"
    if len(line) <= LINE_LIMIT:
        return [line]
    return [f"{indent}def {name}(", *(f"{indent}    {p}," for p in parts), f"{indent}) -> {returns}:"]


def function_lines(method, shadowed, aliases, indent, runtime_defaults):
    owner, name, kind, params, result, summary = method
    lines = ["@staticmethod"] if kind == "static" else []
    lines = [f"{indent}{line}" for line in lines]
    first = "self" if kind == "instance" else None
    lines += signature(name, params, result, first, shadowed, aliases, indent, runtime_defaults)
    body = docstring(summary, indent + "    ")
    if body:
        return lines + body
    lines[-1] += " ..."
    return lines


def class_lines(cls, methods, aliases, runtime_defaults):
    """The class's block; a class that may be subclassed is not marked final."""
    shadowed = {m[1] for m in methods}
    lines = [] if cls.__flags__ & BASETYPE else ["@final"]
    lines.append(f"class {cls.__name__}:")
    body = docstring(cls.__doc__, "    ")
    # A class with a constructor of its own shows its signature ("Dictionary()"); no other takes arguments.
    if cls.__text_signature__ is not None:
        assert cls.__text_signature__ == "()", f"{cls.__name__}: a constructor with parameters needs their types"
        body.append("    def __init__(self) -> None: ...")
    for method in methods:
        body += function_lines(method, shadowed, aliases, "    ", runtime_defaults)
    return lines + (body or ["    ..."])


def imports(text):
    """The import lines of the names from IMPORTABLE that `text` uses."""
    lines = []
    for module, names in IMPORTABLE.items():
        used = [n for n in names if re.search(rf"\b{n}\b", text)]
        if used:
            lines.append(f"from {module} import {', '.join(used)}")
    return lines


def make_stub(runtime_defaults=False):
    declarations, methods = vornalith_fast._stub_data()
    by_owner = {}
    for method in methods:
        by_owner.setdefault(method[0], []).append(method)
    public = list(vornalith_fast.__all__)
    classes = [getattr(vornalith_fast, n) for n in public if isinstance(getattr(vornalith_fast, n), type)]
    functions = [n for n in public if not isinstance(getattr(vornalith_fast, n), type)]
    assert {c.__name__ for c in classes} | {""} >= set(by_owner), "registered methods of an unlisted class"
    assert [m[1] for m in by_owner.get("", [])] == functions, "module functions and __all__ differ"

    shadow_aliases = {}
    blocks = []
    for cls in classes:
        blocks.append(class_lines(cls, by_owner.get(cls.__name__, []), shadow_aliases, runtime_defaults))
    for method in by_owner.get("", []):
        blocks.append(function_lines(method, set(), shadow_aliases, "", runtime_defaults))

    # Imported only for type checkers: the stub names them whether or not their package is installed.
    checking = [lines for _, lines, is_import in declarations if is_import]
    definitions = [lines.rstrip("\n") for _, lines, is_import in declarations if not is_import]
    definitions += [f"{alias}: TypeAlias = {name}  # {name} is also a method name"
                    for alias, name in sorted(shadow_aliases.items())]
    # A definition of several lines (a class) stands between blank lines.
    spaced = [line for d in definitions for line in (["", d, ""] if "\n" in d else [d])]
    spaced = [line for i, line in enumerate(spaced) if line or (i and spaced[i - 1])]
    body = [*spaced, "", *(line for block in blocks for line in ["", *block])]
    if checking:
        # The package may be missing, or have no types (then the name is Any), as plotly has none; a checker
        # that reads the stub as a file of its own (not as an installed package) must not call that an error.
        ignore = "  # type: ignore[import-untyped, import-not-found, unused-ignore]"
        body = ["if TYPE_CHECKING:", *(f"    {lines}{ignore}" for lines in checking), "", *body]
    text = "\n".join(body)

    lines = [*COMMENT, *docstring(vornalith_fast.__doc__, ""), ""]
    if "builtins." in text:
        lines.append("import builtins")
    lines += [*imports(text), ""]
    lines += ["__all__ = [", *wrapped([f'"{n}",' for n in public], "    "), "]"]
    if hasattr(vornalith_fast, "__version__"):
        lines.append("__version__: str")
    lines += ["", *body]
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare with the stub instead of writing it")
    parser.add_argument("--stub", type=Path, default=STUB, help=f"the stub file (default {STUB})")
    parser.add_argument("--runtime-defaults", action="store_true",
                        help="write each default as the runtime signature has it (the stub stubtest checks)")
    args = parser.parse_args()
    text = make_stub(args.runtime_defaults)
    if not args.check:
        args.stub.write_text(text)
        return 0
    old = args.stub.read_text() if args.stub.exists() else ""
    if old == text:
        return 0
    sys.stdout.writelines(difflib.unified_diff(old.splitlines(True), text.splitlines(True),
                                               str(args.stub), "from the module"))
    print(f"{args.stub} is out of date: run python scripts/make_stub.py", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
