#!/usr/bin/env python3
"""Installs the build into a scratch directory, or makes the Debian package
and unpacks it into one, and checks what lands there: the programs, their
manual pages (in Italian too, where `man -L it` finds them) and the
documents, and nothing else.

Usage:
  install_test.py [--site SITE] prefix BUILD_DIR SCRATCH NAME...
      cmake --install into SCRATCH.
  install_test.py [--site SITE] package BUILD_DIR SCRATCH VERSION NAME...
      cpack into SCRATCH, then checks the package's control fields,
      changelog, copyright file and file list, and unpacks it into
      SCRATCH/root with dpkg-deb -x.
With --site, quaderno-sito is among the NAMEs, and the site it serves, built
in SITE, is installed with its entry in the desktop's menu and its icon.

The programs are then run from SCRATCH by the transcript tests.
"""
import gzip
import os
import shutil
import stat
import subprocess
import sys


def run(*command):
    """Runs a command and returns its standard output; exits on failure."""
    done = subprocess.run(command, capture_output=True, text=True, check=False)
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} failed:\n{done.stdout}{done.stderr}")
    return done.stdout


SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def italian(names):
    """Returns the names of those commands that have a manual page in
    Italian."""
    return [n for n in names if os.path.isfile(os.path.join(SOURCE, "man", "it", f"{n}.1"))]


def expected_files(names, docs):
    """Returns the files an installation holds, relative to its prefix."""
    served = []
    if SITE:
        served = ([f"share/quaderno/sito/{f}" for f in installed_files(SITE)]
                  + ["share/applications/quaderno-sito.desktop", "share/icons/hicolor/scalable/apps/quaderno.svg"])
    return sorted([f"bin/{n}" for n in names]
                  + [f"share/man/man1/{n}.1.gz" for n in names]
                  + [f"share/man/it/man1/{n}.1.gz" for n in italian(names)]
                  + [f"share/doc/quaderno/{d}" for d in docs] + served)


def italian_pages_faults(root, names):
    """Returns the faults in finding the Italian pages under root/share/man as
    `man -L it` does; none where man is not installed. The folder is given
    in MANPATH, which man searches for a language's pages as it does its own
    folders (with -M it would not)."""
    if shutil.which("man") is None:
        return []
    faults = []
    env = dict(os.environ, MANPATH=os.path.join(root, "share/man"))
    for name in italian(names):
        found = subprocess.run(["man", "-L", "it", "-w", name],
                               capture_output=True, text=True, env=env, check=False).stdout.strip()
        if found != os.path.join(root, f"share/man/it/man1/{name}.1.gz"):
            faults.append(f"man -L it finds {found or 'nothing'} for {name}")
    return faults


def compare(what, found, expected):
    """Returns the faults in a list of files against the one expected."""
    faults = [f"{what}: missing {f}" for f in expected if f not in found]
    faults += [f"{what}: unexpected {f}" for f in found if f not in expected]
    return faults


def installed_files(root):
    files = []
    for directory, _, names in os.walk(root):
        files += [os.path.relpath(os.path.join(directory, n), root) for n in names]
    return sorted(files)


def check_modes(root, names):
    """Returns the faults in the modes of the installed files: programs 0755,
    everything else 0644."""
    faults = []
    for f in installed_files(root):
        mode = stat.S_IMODE(os.stat(os.path.join(root, f)).st_mode)
        want = 0o755 if f in (f"bin/{n}" for n in names) else 0o644
        if mode != want:
            faults.append(f"{f} has mode {mode:o}, not {want:o}")
    return faults


def install(build, scratch, names):
    shutil.rmtree(scratch, ignore_errors=True)
    run("cmake", "--install", build, "--prefix", scratch)
    return (compare("the installation", installed_files(scratch),
                    expected_files(names, ["LICENSE", "README.md"]))
            + check_modes(scratch, names) + italian_pages_faults(scratch, names))


def loads_libraries(programs):
    """Returns whether any of the programs loads a shared library."""
    return any("(NEEDED)" in run("readelf", "--dynamic", p) for p in programs)


def control_faults(deb, version, programs):
    """Returns the faults in the package's control fields: the dependencies
    are there when the programs load libraries, and only then."""
    field = lambda name: run("dpkg-deb", "--field", deb, name).strip()
    faults = []
    wanted = {"Package": "quaderno", "Version": version, "Section": "education", "Priority": "optional",
              "Architecture": run("dpkg", "--print-architecture").strip()}
    for name, value in wanted.items():
        if field(name) != value:
            faults.append(f"control field {name} is {field(name)!r}, not {value!r}")
    if "<" not in field("Maintainer"):
        faults.append(f"the maintainer {field('Maintainer')!r} has no address")
    if bool(field("Depends")) != loads_libraries(programs):
        faults.append(f"the dependencies {field('Depends')!r} do not match the libraries the programs load")
    return faults


def document_faults(doc, source, version):
    """Returns the faults in the unpacked changelog and copyright file: the
    changelog's latest entry is the version packaged, and the copyright file
    holds every line of the licence."""
    faults = []
    with gzip.open(os.path.join(doc, "changelog.gz"), "rt") as changelog:
        latest = changelog.readline()
    if not latest.startswith(f"quaderno ({version})"):
        faults.append(f"the changelog's latest entry is {latest.strip()!r}, not version {version}")
    with open(os.path.join(doc, "copyright")) as copyright_file:
        copyright_lines = {line.strip() for line in copyright_file}
    with open(os.path.join(source, "LICENSE")) as licence:
        for line in licence:
            words = line.strip().replace("Copyright (c) ", "Copyright: ")
            if words and words not in copyright_lines and words != "MIT License":
                faults.append(f"the copyright file lacks the licence's line {line.strip()!r}")
    return faults


def package(build, scratch, version, names):
    shutil.rmtree(scratch, ignore_errors=True)
    run("cpack", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", scratch)
    arch = run("dpkg", "--print-architecture").strip()
    deb = os.path.join(scratch, f"quaderno_{version}_{arch}.deb")
    if not os.path.isfile(deb):
        return [f"no {os.path.basename(deb)} among {sorted(os.listdir(scratch))}"]
    # dpkg-deb -c lists directories too, as "./usr/"; only files are compared.
    listed = [line.split()[-1] for line in run("dpkg-deb", "--contents", deb).splitlines()]
    files = sorted(p.removeprefix("./usr/") for p in listed if not p.endswith("/"))
    root = os.path.join(scratch, "root")
    run("dpkg-deb", "--extract", deb, root)
    programs = [os.path.join(root, "usr/bin", n) for n in names]
    # Programs that load nothing carry lintian's note that they are programs.
    overrides = ["share/lintian/overrides/quaderno"] if any(not loads_libraries([p]) for p in programs) else []
    faults = compare("the package", files,
                     expected_files(names, ["README.md", "changelog.gz", "copyright"]) + overrides)
    faults += control_faults(deb, version, programs)
    faults += check_modes(os.path.join(root, "usr"), names)
    faults += italian_pages_faults(os.path.join(root, "usr"), names)
    return faults + document_faults(os.path.join(root, "usr/share/doc/quaderno"), SOURCE, version)


SITE = None


def main():
    global SITE
    if sys.argv[1] == "--site":
        SITE = sys.argv[2]
        del sys.argv[1:3]
    mode, build, scratch = sys.argv[1:4]
    if mode == "prefix":
        faults = install(build, scratch, sys.argv[4:])
    else:
        faults = package(build, scratch, sys.argv[4], sys.argv[5:])
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
