#!/usr/bin/env python3
"""Checks the manual pages against the programs they describe.

Usage: pages_test.py [--it] BIN_DIRS PAGE...

Each page must render without a warning, name every other page under SEE
ALSO, and show at least one example. Every command under EXAMPLES, a line
"$ command", is run by the shell with the programs of BIN_DIR first on the
PATH, and must print exactly the lines that follow it on the rendered page,
up to the next command or blank line. BIN_DIRS is one directory, or several
separated as in PATH. The rendered page cannot show a blank
at the end of a line, so those are not compared. With --it the pages are
the Italian ones, whose sections are VEDERE ANCHE and ESEMPI.
"""
import os
import re
import subprocess
import sys


# The titles of the sections read, by the pages' language.
TITLES = {"en": ("SEE ALSO", "EXAMPLES"), "it": ("VEDERE ANCHE", "ESEMPI")}


def render(page):
    """Returns the page as a terminal shows it, without bold or underline,
    and groff's warnings. The page's own encoding is read, as man does
    (preconv)."""
    run = subprocess.run(["groff", "-k", "-ww", "-man", "-Tutf8", "-P-cbou", page],
                         capture_output=True, text=True, check=False)
    return run.stdout, run.stderr + ("" if run.returncode == 0 else f"groff exited with {run.returncode}\n")


def section(text, title):
    """Returns the lines of the section headed `title`, empty if there is none."""
    lines = text.splitlines()
    if title not in lines:
        return []
    start = lines.index(title) + 1
    end = next((i for i in range(start, len(lines)) if re.match(r"\S", lines[i])), len(lines))
    return lines[start:end]


def examples(lines):
    """Yields (command, output lines) for each "$ command" in the lines."""
    for i, line in enumerate(lines):
        shown = re.match(r"( +)\$ (.*)", line)
        if not shown:
            continue
        indent = shown.group(1)
        output = []
        for follow in lines[i + 1:]:
            if not follow.strip() or re.match(r" +\$ ", follow):
                break
            output.append(follow.removeprefix(indent))
        yield shown.group(2), output


def check(page, names, env, titles):
    """Returns the faults found in one page."""
    name = os.path.basename(page).removesuffix(".1")
    text, warnings = render(page)
    faults = [f"{name}: {w}" for w in warnings.splitlines()]
    see_also_title, examples_title = titles
    see_also = " ".join(section(text, see_also_title))
    for other in names:
        if other != name and f"{other}(1)" not in see_also:
            faults.append(f"{name}: {see_also_title} does not name {other}(1)")
    shown = list(examples(section(text, examples_title)))
    if not shown:
        faults.append(f"{name}: no example")
    for command, expected in shown:
        run = subprocess.run(["sh", "-c", command], input=b"", capture_output=True, env=env,
                             timeout=10, check=False)
        printed = [line.rstrip() for line in run.stdout.decode("utf-8", "replace").split("\n")]
        # The example's output ends with a line break, or it would run into
        # the shell's prompt.
        if printed != [line.rstrip() for line in expected] + [""]:
            faults.append(f"{name}: `{command}` prints\n" + "\n".join(printed)
                          + run.stderr.decode("utf-8", "replace")
                          + "\n---- where the page shows\n" + "\n".join(expected))
    return faults


def main():
    arguments = sys.argv[1:]
    language = "it" if arguments[:1] == ["--it"] else "en"
    if language == "it":
        arguments = arguments[1:]
    bin_dir, pages = arguments[0], arguments[1:]
    names = [os.path.basename(p).removesuffix(".1") for p in pages]
    bin_dirs = [os.path.abspath(d) for d in bin_dir.split(os.pathsep)]
    env = dict(os.environ, PATH=os.pathsep.join(bin_dirs + [os.environ.get("PATH", "")]))
    faults = [fault for page in pages for fault in check(page, names, env, TITLES[language])]
    for fault in faults:
        print(fault)
    print(f"{len(pages)} pages checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
