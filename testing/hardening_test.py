#!/usr/bin/env python3
"""Checks that built programs carry the hardening they are built with
(cmake/hardening.cmake), prints a table of it and fails when any is missing.

    hardening_test.py elf READELF OBJDUMP [--fortify] PROGRAM...
    hardening_test.py pe OBJDUMP PROGRAM...

Linux programs (elf): a position-independent executable; functions of the
runtime or the program that check a stack guard; a PT_GNU_RELRO segment
with every address bound at start (BIND_NOW), and that segment read-only in
the running program; a stack that is not executable; and, with --fortify,
fortified C library calls in a program linked with the system's C library
(a static program is on musl, which has none).

Windows programs (pe): ASLR (a relocatable image that asks for a random
base, with high-entropy addresses), NX, and functions that check a stack
guard.
"""
import os
import re
import select
import subprocess
import sys


def output(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def guarded_functions(objdump, program):
    """Returns how many functions of the project's code call
    __stack_chk_fail: the runtime (namespace console) and main."""
    guarded, function = set(), None
    for line in output(objdump, "-dC", "--no-show-raw-insn", program).splitlines():
        header = re.match(r"^[0-9a-f]+ <(.+)>:$", line)
        if header:
            function = header.group(1)
        elif function and re.search(r"\bcall\b.*<_*stack_chk_fail", line):
            if function == "main" or "console::" in function:
                guarded.add(function)
    return len(guarded)


def relro_is_read_only(program, vaddr, size):
    """Runs the program until its first prompt and returns whether every
    whole page of its RELRO segment is mapped without write permission."""
    process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL)
    try:
        # The prompt is sent before the read that waits, so the start is done.
        if not select.select([process.stdout], [], [], 30)[0] or not os.read(process.stdout.fileno(), 1):
            raise SystemExit(f"{program}: no prompt within 30 s")
        with open(f"/proc/{process.pid}/maps") as maps:
            mappings = [line.split() for line in maps]
    finally:
        process.kill()
        process.wait()
    path = os.path.realpath(program)
    base = next(int(m[0].split("-")[0], 16) for m in mappings if len(m) > 5 and m[5] == path and int(m[2], 16) == 0)
    page = os.sysconf("SC_PAGE_SIZE")
    start, end = (base + vaddr) // page * page, (base + vaddr + size) // page * page
    for address in range(start, end, page):
        mapping = next((m for m in mappings if int(m[0].split("-")[0], 16) <= address < int(m[0].split("-")[1], 16)),
                       None)
        if mapping is None or "w" in mapping[1]:
            return False
    return end > start


def check_elf(readelf, objdump, fortify, program):
    """Returns the program's row: [(column, shown, passed)]."""
    headers = output(readelf, "-hlWd", program)
    pie = re.search(r"Type:\s+DYN\b", headers) and re.search(r"FLAGS_1\).*\bPIE\b", headers)
    static = "INTERP" not in headers
    relro = re.search(r"^\s*GNU_RELRO\s+0x[0-9a-f]+\s+(0x[0-9a-f]+)\s+0x[0-9a-f]+\s+0x[0-9a-f]+\s+(0x[0-9a-f]+)",
                      headers, re.M)
    now = re.search(r"\(FLAGS\).*\bBIND_NOW\b|\(FLAGS_1\).*\bNOW\b", headers)
    read_only = relro is not None and relro_is_read_only(program, int(relro.group(1), 16), int(relro.group(2), 16))
    stack = re.search(r"^\s*GNU_STACK\s.*\s(\S+)\s+0x[0-9a-f]+$", headers, re.M)
    guarded = guarded_functions(objdump, program)
    row = [
        ("PIE", "yes" if pie else "NO", bool(pie)),
        ("stack protector", f"{guarded} functions" if guarded else "NONE", guarded > 0),
        ("RELRO", "full" if relro and now else "partial" if relro else "NONE", bool(relro and now)),
        ("read-only after start", "yes" if read_only else "NO", read_only),
        ("stack", "not executable" if stack and "E" not in stack.group(1) else "EXECUTABLE",
         bool(stack and "E" not in stack.group(1))),
    ]
    if static:
        row.append(("fortified calls", "none in musl", True))
    else:
        calls = sorted(set(re.findall(r"\b(__\w+_chk)\b", output(readelf, "--dyn-syms", "-W", program))))
        # A program may make no call that can be fortified; the set is
        # checked as a whole (main).
        row.append(("fortified calls", ", ".join(calls) if calls else "none", True))
    return row


def check_pe(objdump, program):
    headers = output(objdump, "-p", program)
    characteristics = headers[headers.find("DllCharacteristics"):headers.find("SizeOfStackReserve")]
    relocations = re.search(r"Entry 5 [0-9a-f]+ ([0-9a-f]+) Base Relocation", headers)
    aslr = "DYNAMIC_BASE" in characteristics and relocations and int(relocations.group(1), 16) > 0
    guarded = guarded_functions(objdump, program)
    return [
        ("ASLR", "yes" if aslr else "NO", bool(aslr)),
        ("high entropy", "yes" if "HIGH_ENTROPY_VA" in characteristics else "NO", "HIGH_ENTROPY_VA" in characteristics),
        ("NX", "yes" if "NX_COMPAT" in characteristics else "NO", "NX_COMPAT" in characteristics),
        ("stack protector", f"{guarded} functions" if guarded else "NONE", guarded > 0),
    ]


def main(arguments):
    kind, arguments = arguments[0], arguments[1:]
    if kind == "elf":
        readelf, objdump, *programs = arguments
        fortify = "--fortify" in programs
        programs = [p for p in programs if p != "--fortify"]
        rows = [(p, check_elf(readelf, objdump, fortify, p)) for p in programs]
    else:
        objdump, *programs = arguments
        rows = [(p, check_pe(objdump, p)) for p in programs]
    columns = ["program"] + [column for column, _, _ in rows[0][1]]
    table = [[os.path.basename(p)] + [shown for _, shown, _ in row] for p, row in rows]
    widths = [max(len(line[i]) for line in [columns] + table) for i in range(len(columns))]
    for line in [columns] + table:
        print("  ".join(cell.ljust(width) for cell, width in zip(line, widths)).rstrip())
    missing = [f"{os.path.basename(p)}: {column} {shown}" for p, row in rows for column, shown, passed in row
               if not passed]
    if kind == "elf" and fortify and all(row[-1][1] == "none" for _, row in rows):
        missing.append("no program makes a fortified call")
    for fault in missing:
        print(f"missing: {fault}", file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
