"""Dictionary speed against plain Python, all measured in one run.

- ToJSON / FromJSON of a 10,000-key dictionary of mixed values (ints, floats,
  strings, nested lists) against json.dumps / json.loads of the same dict;
- SetDictionaryValue / GetDictionaryValue on a vertex against storing into and
  reading from a Python dict;
- PythonDictionary of the same dict, and of 300,000 keys each holding
  [i, i / 7, 'text'], against pickle.loads making the same objects.

Prints each timing (best of several repeats) and the ratio reference / ours:
above 1 means this module is faster.

    PYTHONPATH=build/<name>/python python bench/dictionary_bench.py
"""

import json
import pickle
import random
import timeit

import vornalith_fast as vf

KEYS = 10_000
REPEAT = 7


def mixed_values(n, seed=1):
    rng = random.Random(seed)
    out = {}
    for i in range(n):
        kind = i % 4
        if kind == 0:
            value = rng.randrange(-(10**12), 10**12)
        elif kind == 1:
            value = rng.uniform(-1e6, 1e6)
        elif kind == 2:
            value = "text %d %s" % (i, "x" * rng.randrange(0, 24))
        else:
            value = [rng.randrange(1000), rng.random(), ["nested", i, [rng.random(), None, True]]]
        out["key_%05d" % i] = value
    return out


def best(stmt, number):
    return min(timeit.repeat(stmt, number=number, repeat=REPEAT)) / number


def row(name, ours, reference, unit="ms"):
    scale = {"ms": 1e3, "us": 1e6}[unit]
    print(f"{name:<44} ours {ours * scale:9.3f} {unit}   python {reference * scale:9.3f} {unit}"
          f"   ratio {reference / ours:6.2f}")


def main():
    py = mixed_values(KEYS)
    d = vf.Dictionary.ByPythonDictionary(py)
    ours_text = d.ToJSON()
    py_text = json.dumps(py, separators=(",", ":"))
    assert json.loads(ours_text) == py, "ToJSON must carry the same content as json.dumps"

    print(f"{KEYS} keys, mixed values; best of {REPEAT}")
    row("ToJSON vs json.dumps", best(d.ToJSON, 20), best(lambda: json.dumps(py, separators=(",", ":")), 20))
    row("FromJSON vs json.loads", best(lambda: vf.Dictionary.FromJSON(ours_text), 20),
        best(lambda: json.loads(py_text), 20))

    v = vf.Vertex.ByCoordinates(0.0, 0.0, 0.0)
    keys = ["key_%05d" % i for i in range(1000)]
    values = [py[k] for k in keys]
    store = {}

    def ours_set():
        for k, x in zip(keys, values):
            v.SetDictionaryValue(k, x)

    def ours_get():
        for k in keys:
            v.GetDictionaryValue(k)

    def py_set():
        for k, x in zip(keys, values):
            store[k] = x

    def py_get():
        for k in keys:
            store.get(k)

    n = len(keys)
    row("SetDictionaryValue vs dict store (per call)", best(ours_set, 20) / n, best(py_set, 20) / n, "us")
    row("GetDictionaryValue vs dict lookup (per call)", best(ours_get, 20) / n, best(py_get, 20) / n, "us")

    assert d.PythonDictionary() == py
    pickled = pickle.dumps(py)
    row("PythonDictionary vs pickle.loads", best(d.PythonDictionary, 20), best(lambda: pickle.loads(pickled), 20))
    rows = {f"key{i}": [i, i / 7, "text"] for i in range(300_000)}
    big = vf.Dictionary.ByPythonDictionary(rows)
    pickled = pickle.dumps(rows)
    del rows
    # Each result is dropped inside the timing: freeing it is part of the cost.
    row("PythonDictionary of 300,000 lists vs pickle.loads", best(big.PythonDictionary, 2),
        best(lambda: pickle.loads(pickled), 2))


if __name__ == "__main__":
    main()
