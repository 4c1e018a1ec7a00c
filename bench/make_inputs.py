#!/usr/bin/env python3
"""Writes the benchmark inputs into a folder: the same bytes on every run."""
import random
import sys
from pathlib import Path

COUNT = 2_000_000


def lines_of(values, per_line):
    rows = (" ".join(map(str, values[i:i + per_line])) for i in range(0, len(values), per_line))
    return "\n".join(rows) + "\n"


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else "bench-inputs")
    out.mkdir(parents=True, exist_ok=True)
    rng = random.Random(20240601)

    # evenodd: non-zero 16-bit numbers, then the 0 that ends the run.
    numbers = []
    while len(numbers) < COUNT:
        value = rng.getrandbits(16) - 32768
        if value != 0:
            numbers.append(value)
    (out / "evenodd_1.txt").write_text(lines_of(numbers, 1) + "0\n")
    (out / "evenodd_10.txt").write_text(lines_of(numbers, 10) + "0\n")

    # hiddenpick: 16-bit guesses outside 1..100, then the hidden 47.
    guesses = []
    while len(guesses) < COUNT:
        value = rng.getrandbits(16) - 32768
        if not 1 <= value <= 100:
            guesses.append(value)
    (out / "hiddenpick_1.txt").write_text(lines_of(guesses, 1) + "47\n")
    (out / "hiddenpick_10.txt").write_text(lines_of(guesses, 10) + "47\n")


if __name__ == "__main__":
    main()
