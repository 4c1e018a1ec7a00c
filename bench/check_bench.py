#!/usr/bin/env python3
"""Times quaderno-check as a teacher uses it, beside the checker before it.

    bench/check_bench.py [--checker PATH] [--runs N] [--students N]

  games  wall time of `quaderno-check hiddenpick PROGRAM` and `guessback
         PROGRAM`, PROGRAM a right student's C program
         (check/tests/fixtures/class/) built once with cc, median of --runs
         (5), for this tree's checker (build/check/quaderno-check, or
         --checker) and for the one at 13fede5, which waited for 200 ms of
         silence before each answer; that tree is exported with git archive
         and built under build-bench/checker-13fede5.
  class  `quaderno-check --classe` on --students (25) students with the
         eleven exercises each, copies of the right C sources, compiling
         included, once (budget: under a minute on a 2-core machine).
  alike  the search for programs too alike alone, on as many students with
         the eleven exercises each, made of the fixture class of
         check/tests/fixtures/copies (budget: under 2 seconds); its program,
         similarity_bench, is built in the checker's build tree.

Everything it builds and writes goes to build-bench/.
"""
import argparse
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
OUT = ROOT / "build-bench"
FIXTURES = ROOT / "check" / "tests" / "fixtures"
BEFORE = "13fede5"
EXERCISES = ["longside", "midspot", "cornercheck", "boxkind", "twinscan", "upcheck", "evenodd", "hiddenpick",
             "guessback", "flatprice", "stockorder"]
BUDGET = 60.0
ALIKE_BUDGET = 2.0


def run(command, **options):
    return subprocess.run(command, check=True, **options)


def checker_before():
    """The checker at BEFORE, exported and built once."""
    source = OUT / f"checker-{BEFORE}"
    build = source / "build"
    checker = build / "check" / "quaderno-check"
    if checker.exists():
        return checker
    source.mkdir(parents=True, exist_ok=True)
    archive = subprocess.run(["git", "-C", str(ROOT), "archive", BEFORE], check=True, capture_output=True).stdout
    run(["tar", "-x", "-C", str(source)], input=archive)
    run(["cmake", "-S", str(source), "-B", str(build), "-G", "Ninja", "-DQUADERNO_EDITIONS=OFF"],
        stdout=subprocess.DEVNULL)
    run(["cmake", "--build", str(build), "--target", "quaderno-check"], stdout=subprocess.DEVNULL)
    return checker


def source_of(exercise):
    """A right solution's whole text: a fixture that includes another is
    given with that one's text in its place, so that a copy stands alone."""
    file = FIXTURES / "class" / f"{exercise}.c"
    return re.sub(r'#include "(\.\./[^"]+)"\n', lambda m: (file.parent / m.group(1)).read_text(), file.read_text())


def seconds(command):
    start = time.perf_counter()
    status = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{' '.join(map(str, command))} ended with {status}")
    return elapsed


def games(checkers, runs, folder):
    """The median time of each game for each checker, interleaved."""
    times = {}
    for game in ("hiddenpick", "guessback"):
        program = folder / game
        (folder / f"{game}.c").write_text(source_of(game))
        run(["cc", "-O2", "-o", str(program), str(folder / f"{game}.c")])
        samples = {name: [] for name in checkers}
        for _ in range(runs):
            for name, checker in checkers.items():
                samples[name].append(seconds([str(checker), game, str(program)]))
        times[game] = {name: statistics.median(s) for name, s in samples.items()}
    return times


def whole_class(checker, students, folder):
    """Wall time of the class at once, and what the checker said last."""
    classe = folder / "classe"
    for i in range(1, students + 1):
        student = classe / f"studente{i:02}"
        student.mkdir(parents=True)
        for exercise in EXERCISES:
            (student / f"{exercise}.c").write_text(source_of(exercise))
    start = time.perf_counter()
    done = subprocess.run([str(checker), "--classe", str(classe)], capture_output=True, text=True)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"the class did not pass ({done.returncode}):\n{done.stdout}{done.stderr}")
    return elapsed, done.stdout.strip().splitlines()[-1]


def alike(checker, students):
    """The search for programs too alike, timed by similarity_bench: its line."""
    build = checker.parent.parent
    run(["cmake", "--build", str(build), "--target", "similarity_bench"], stdout=subprocess.DEVNULL)
    done = run([str(build / "check" / "tests" / "similarity_bench"), str(FIXTURES / "copies" / "stockorder"),
                str(students)], capture_output=True, text=True)
    return done.stdout.strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--checker", type=Path, default=ROOT / "build" / "check" / "quaderno-check")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--students", type=int, default=25)
    options = parser.parse_args()
    if not options.checker.exists():
        sys.exit(f"build the checker first: cmake --build build --target quaderno-check ({options.checker})")
    if shutil.which("cc") is None:
        sys.exit("install a C compiler (cc)")
    OUT.mkdir(exist_ok=True)
    checkers = {BEFORE: checker_before(), "this tree": options.checker}
    with tempfile.TemporaryDirectory(dir=OUT) as scratch:
        folder = Path(scratch)
        times = games(checkers, options.runs, folder)
        elapsed, summary = whole_class(options.checker, options.students, folder)
    compared = alike(options.checker, options.students)

    print(f"{'':34}{BEFORE:>10}{'this tree':>12}")
    for game, by in times.items():
        print(f"{game + f' (median of {options.runs})':34}{by[BEFORE]:>9.2f}s{by['this tree']:>11.2f}s")
    label = f"class {options.students} x {len(EXERCISES)}, compiled"
    verdict = "within" if elapsed < BUDGET else "OVER"
    print(f"{label:34}{'-':>10}{elapsed:>11.1f}s  ({verdict} the {BUDGET:.0f} s budget; {summary})")
    seconds = float(re.search(r"in ([0-9.]+) s", compared).group(1))
    verdict = "within" if seconds < ALIKE_BUDGET else "OVER"
    print(f"programs too alike: {compared} ({verdict} the {ALIKE_BUDGET:.0f} s budget)")


if __name__ == "__main__":
    main()
