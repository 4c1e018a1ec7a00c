#!/usr/bin/env python3
"""Packs a build made already, builds the same source again in another
folder and packs it, and checks that the two packages are the same bytes:
the Debian package of the native build, or the Windows build's zip. The
builds differ in all that should not count: their paths, the time they
are made, the time zone and the umask. For the zip, also checks what it holds: the programs, and the two
texts with Windows line ends, LEGGIMI.txt in UTF-8 with a byte-order mark,
and nothing else but programs and the site beside quaderno-sito.exe.

Usage: reproducible_test.py deb|zip SOURCE_DIR BUILT SCRATCH NAMES CMAKE_ARG...
BUILT is the build made already (a Release build of the same options);
NAMES is the programs' names, separated by ';'.
"""
import os
import shutil
import subprocess
import sys
import zipfile

# The second build's zone and umask, unlike those builds are usually made in.
SECOND_BUILD = ("the-second-build", "America/Los_Angeles", 0o077)


def run(command, **options):
    done = subprocess.run(command, capture_output=True, text=True, check=False, **options)
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} failed:\n{done.stdout}{done.stderr}")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def pack(kind, folder, into, environment):
    """Packs the build in folder into the folder into; returns the package's path."""
    run(["cpack", "--config", "CPackConfig.cmake", "-B", into], cwd=folder, env=environment)
    packages = [p for p in os.listdir(into) if p.endswith(f".{kind}")]
    if len(packages) != 1:
        sys.exit(f"{into}: not one .{kind} among {packages}")
    return os.path.join(into, packages[0])


def build(kind, source, folder, zone, umask, cmake_args):
    """Configures, builds and packs into folder; returns the package's path."""
    environment = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"} | {"TZ": zone}
    previous = os.umask(umask)
    try:
        run(["cmake", "-S", source, "-B", folder, "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF",
             *cmake_args], env=environment)
        run(["cmake", "--build", folder, "--parallel", "2"], env=environment)
        return pack(kind, folder, os.path.join(folder, "packages"), environment)
    finally:
        os.umask(previous)


def zip_faults(path, names):
    """Returns the faults in what the Windows archive holds: quaderno-sito.exe
    comes with its site in sito/."""
    with zipfile.ZipFile(path) as archive:
        entries = {e.filename.split("/", 1)[1]: archive.read(e) for e in archive.infolist()}
    faults = []
    texts = ["LEGGIMI.txt", "README.txt"]
    missing = [f for f in [f"{n}.exe" for n in names] + texts if f not in entries]
    if "quaderno-sito.exe" in entries and "sito/index.html" not in entries:
        missing.append("sito/index.html")
    others = [f for f in entries if not f.endswith(".exe") and f not in texts and not f.startswith("sito/")]
    if missing or others:
        faults.append(f"the archive lacks {missing} and holds {others} besides the programs and texts")
    for text in ("LEGGIMI.txt", "README.txt"):
        data = entries.get(text, b"")
        if data.count(b"\n") != data.count(b"\r\n") or b"@" in data:
            faults.append(f"{text} has a line end that is not CR LF, or a version not filled in")
    if not entries.get("LEGGIMI.txt", b"").startswith(b"\xef\xbb\xbf"):
        faults.append("LEGGIMI.txt does not start with UTF-8's byte-order mark")
    return faults


def main():
    kind, source, built, scratch, names = sys.argv[1:6]
    shutil.rmtree(scratch, ignore_errors=True)
    environment = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
    folder, zone, umask = SECOND_BUILD
    packages = [pack(kind, built, os.path.join(scratch, "packed"), environment),
                build(kind, source, os.path.join(scratch, folder), zone, umask, sys.argv[6:])]
    first, second = (read(p) for p in packages)
    faults = []
    if first != second:
        at = next((i for i, (a, b) in enumerate(zip(first, second)) if a != b), min(len(first), len(second)))
        faults.append(f"{packages[0]} and {packages[1]} differ from byte {at}")
    if kind == "zip":
        faults += zip_faults(packages[0], names.split(";"))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
