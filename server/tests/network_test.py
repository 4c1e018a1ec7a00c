#!/usr/bin/env python3
"""quaderno-sito --rete as a lab meets it: it says the address the students
type, draws it as a QR code that a phone's camera reads (decoded here with
zbarimg, from Debian's zbar-tools, drawn as a picture from the terminal's
characters; without zbarimg, its shape is checked), and serves the site at
that address.

Usage: network_test.py PROGRAM
Exits with 77 (skipped) on a machine with no network but its loopback.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.request

from running import Running

# What a terminal shows for a line's two rows of modules: (top, bottom), True
# for light.
HALVES = {"█": (True, True), "▀": (True, False), "▄": (False, True), " ": (False, False)}


def modules(rows):
    """The code's modules, row by row, True for light, from its lines."""
    grid = []
    for line in rows:
        grid.append([HALVES[c][0] for c in line])
        grid.append([HALVES[c][1] for c in line])
    return grid


def picture(grid, path, scale=8):
    """Writes the modules as a greyscale PGM picture, `scale` pixels a module."""
    height, width = len(grid) * scale, len(grid[0]) * scale
    pixels = bytearray()
    for row in grid:
        line = b"".join((b"\xff" if light else b"\x00") * scale for light in row)
        pixels += line * scale
    with open(path, "wb") as f:
        f.write(b"P5 %d %d 255\n" % (width, height) + pixels)


def finder_at(grid, top, left):
    """Whether a finder pattern (7 by 7: a dark ring, a light ring, a dark
    3 by 3 centre) starts at the module (top, left) of a grid of light
    modules."""
    for y in range(7):
        for x in range(7):
            ring = max(abs(y - 3), abs(x - 3))
            if grid[top + y][left + x] != (ring == 2):
                return False
    return True


class Network(unittest.TestCase):
    program = None

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="quaderno-sito-")
        with open(os.path.join(cls.root, "index.html"), "w") as f:
            f.write("<title>quaderno</title>\n")
        cls.server = Running([cls.program], "--rete", "--sito", cls.root, "--porta", "0", "--senza-browser")

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        shutil.rmtree(cls.root)

    def students_address(self):
        said = re.search(r"^Gli studenti aprono: (http://(\d+\.\d+\.\d+\.\d+):(\d+)/)\n", self.server.output(), re.M)
        self.assertIsNotNone(said, self.server.output())
        self.assertEqual(int(said.group(3)), self.server.port)
        self.assertFalse(said.group(2).startswith(("127.", "169.254.")))
        return said.group(1)

    def code_lines(self):
        lines = self.server.output().split("\n")
        start = next(i for i, line in enumerate(lines) if line.startswith("Gli studenti aprono: ")) + 1
        end = next(i for i in range(start, len(lines)) if set(lines[i]) - set(HALVES))
        return lines[start:end]

    def test_the_students_address_serves_the_site(self):
        with urllib.request.urlopen(self.students_address(), timeout=60) as page:
            self.assertEqual(page.read(), b"<title>quaderno</title>\n")

    def test_the_qr_code_reads_as_the_students_address(self):
        rows = self.code_lines()
        grid = modules(rows)
        self.assertTrue(all(len(line) == len(rows[0]) for line in rows), rows)
        quiet = 4
        size = len(rows[0]) - 2 * quiet
        self.assertEqual((size - 17) % 4, 0, f"{size} modules is no QR code's size")
        for top, left in [(quiet, quiet), (quiet, quiet + size - 7), (quiet + size - 7, quiet)]:
            self.assertTrue(finder_at(grid, top, left),
                            f"no finder pattern at {top}, {left}")
        decoder = shutil.which("zbarimg")
        if decoder is None:
            self.skipTest("the code is not read: install zbar-tools")
        with tempfile.TemporaryDirectory() as scratch:
            path = os.path.join(scratch, "code.pgm")
            picture(grid, path)
            read = subprocess.run([decoder, "--raw", "-q", path], capture_output=True, text=True, check=False)
        self.assertEqual(read.stdout, self.students_address() + "\n", read.stderr)


def main():
    Network.program = sys.argv[1]
    with tempfile.TemporaryDirectory() as empty:
        with open(os.path.join(empty, "index.html"), "w") as f:
            f.write("")
        probe = Running([Network.program], "--rete", "--sito", empty, "--porta", "0", "--senza-browser")
        unreachable = "non è collegato a una rete" in probe.output()
        probe.stop()
    if unreachable:
        print("not tested: this machine has no network but its loopback")
        return 77
    result = unittest.main(argv=[sys.argv[0], *sys.argv[2:]], exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
