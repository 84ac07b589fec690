"""The long run of the Boolean reuse checks: the eight reuse patterns over
random pairs of every solid kind at each offset, and chains of 60 steps, each
result held against manifold3d on the same triangles. Prints a table of
outcomes per pattern and offset, and the failures with their seeds.

    python scripts/boolean_reuse_sweep.py [--cases N] [--chains N] [--offsets 0,1e4,1e7,1e9]
        [--patterns "(A+B)-B,..."] [--workers N] [--list]

The chains run twice: over solids of every kind ("chains"), and over grid
boxes, some hollow, that meet along edges, at corners and on faces
("touching").

Outcomes: ok; open (a shell not closed); wrong (closed, its volume off
manifold3d's or its own mesh's); leaky (right, its mesh welded by position
not watertight); remade (a face of an operand walked by the result corner for
corner in a new record); refused; error;
unlike-fresh (right by manifold3d, unlike the fresh pair); first-* (the first
operation of the pattern failed); skip.
"""
import argparse
import os
import sys
from collections import Counter, defaultdict
from concurrent.futures import ProcessPoolExecutor

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "python", "tests"))

import reuse_cases as rc  # noqa: E402

BAD = ("open", "wrong", "leaky", "remade", "error", "unlike-fresh", "first-open", "first-wrong", "first-error")


def pair_work(job):
    import manifold3d

    import vornalith_fast as vf
    pattern, offset, seeds = job
    out = []
    for seed in seeds:
        vf.clear_store()
        kinds = rc.kinds_of(seed)
        kind, detail = rc.reuse_case(manifold3d, pattern, kinds, seed, offset)
        out.append((pattern, offset, seed, kinds, kind, detail))
    return out


def chain_work(job):
    import manifold3d

    import vornalith_fast as vf
    name, offset, seed, steps = job
    vf.clear_store()
    new_solid = rc.touching_solids(seed) if name == "touching" else None
    return [(name, offset, seed, step, text, kind, detail)
            for step, text, kind, detail in rc.chain_steps(manifold3d, seed, offset, steps, new_solid=new_solid)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cases", type=int, default=1000)
    parser.add_argument("--chains", type=int, default=30)
    parser.add_argument("--steps", type=int, default=60)
    parser.add_argument("--offsets", default="0,1e4,1e7,1e9")
    parser.add_argument("--patterns", default=",".join(rc.PATTERNS))
    parser.add_argument("--workers", type=int, default=3)
    parser.add_argument("--seed", type=int, default=0)
    parser.add_argument("--list", action="store_true", help="print every failure")
    args = parser.parse_args()
    offsets = [float(x) for x in args.offsets.split(",")]
    patterns = [p for p in args.patterns.split(",") if p]
    jobs = []
    chunk = 50
    for pattern in patterns:
        for offset in offsets:
            seeds = list(range(args.seed, args.seed + args.cases))
            jobs += [(pattern, offset, seeds[i:i + chunk]) for i in range(0, len(seeds), chunk)]
    table = defaultdict(Counter)
    failures = []
    with ProcessPoolExecutor(args.workers) as pool:
        for rows in pool.map(pair_work, jobs):
            for pattern, offset, seed, kinds, kind, detail in rows:
                table[(pattern, offset)][kind] += 1
                if kind in BAD or (kind == "refused" and offset < 1e5):
                    failures.append(f"{pattern} offset {offset:g} seed {seed} {kinds[0]}/{kinds[1]}: {kind} {detail}")
        chain_jobs = [(name, offset, args.seed + s, args.steps)
                      for name in ("chains", "touching") for offset in offsets for s in range(args.chains)]
        chains = defaultdict(Counter)
        first_bad = []
        for rows in pool.map(chain_work, chain_jobs):
            bad_at = None
            for name, offset, seed, step, text, kind, detail in rows:
                chains[(name, offset)][kind] += 1
                if kind in BAD or (kind == "refused" and offset < 1e5):
                    failures.append(f"{name} offset {offset:g} seed {seed} step {step} {text}: {kind} {detail}")
                    bad_at = step if bad_at is None else bad_at
            if rows and rows[0][0] == "chains":
                first_bad.append((rows[0][1], rows[0][2], bad_at))
    kinds = ["ok", "open", "wrong", "leaky", "remade", "refused", "error", "unlike-fresh",
             "first-open", "first-wrong", "first-refused", "first-error", "skip"]
    print(f"{'pattern':10} {'offset':>7} " + " ".join(f"{k:>13}" for k in kinds))
    for (pattern, offset), counts in table.items():
        print(f"{pattern:10} {offset:7g} " + " ".join(f"{counts.get(k, 0):13d}" for k in kinds))
    for (name, offset), counts in chains.items():
        print(f"{name:10} {offset:7g} " + " ".join(f"{counts.get(k, 0):13d}" for k in kinds))
    for offset in offsets:
        bad = [s for o, _, s in first_bad if o == offset and s is not None]
        print(f"chains at {offset:g}: {sum(1 for o, _, _ in first_bad if o == offset) - len(bad)} clean, "
              f"first failures at steps {sorted(bad)}")
    if args.list:
        print("\n".join(failures))
    else:
        print("\n".join(failures[:60]))


if __name__ == "__main__":
    main()
