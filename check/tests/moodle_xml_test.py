#!/usr/bin/env python3
"""Reads back the CodeRunner questions that quaderno-check writes for Moodle.

Usage: moodle_xml_test.py CHECKER PROGRAMS_DIR

For every exercise that `CHECKER --help` lists, with and without --all,
`CHECKER --esporta coderunner EXERCISE` must write a well-formed Moodle XML
quiz declared UTF-8 with one CodeRunner question (c_program, graded all or
nothing) holding what CodeRunner's importer reads; and each test's expected
text must be, byte for byte, what quaderno's own program writes for its
stdin, taken from Windows-1252 to UTF-8 by Python's codec. The two games
must be refused instead, with status 2 and nothing written.
"""
import subprocess
import sys
import xml.etree.ElementTree as ET

GAMES = {"hiddenpick", "guessback"}
TEST_FIELDS = ("testcode", "stdin", "expected", "extra", "display")


def exercises(checker):
    """Returns the exercises' names from the last line of the help."""
    help_text = subprocess.run([checker, "--help"], capture_output=True, text=True, check=True).stdout
    return help_text.strip().splitlines()[-1].removeprefix("esercizi: ").split(", ")


def text_of(element, path):
    """Returns the text of the <text> under `path`, failing when there is none."""
    found = element.find(f"{path}/text")
    if found is None:
        raise AssertionError(f"no {path}/text")
    return found.text or ""


def question_faults(question, name):
    """Returns what is missing or wrong in the question's own fields."""
    faults = []
    if question.get("type") != "coderunner":
        faults.append(f"question type {question.get('type')}")
    if name not in text_of(question, "name"):
        faults.append("a name without the exercise")
    if question.find("questiontext").get("format") != "html":
        faults.append("question text not in HTML")
    ET.fromstring(f"<div>{text_of(question, 'questiontext')}</div>")  # the HTML is well-formed
    for field, wanted in (("coderunnertype", "c_program"), ("allornothing", "1")):
        if question.findtext(field) != wanted:
            faults.append(f"{field} is {question.findtext(field)!r}")
    return faults


def test_faults(tests, program):
    """Returns the tests whose fields, attributes or expected text are wrong."""
    faults = []
    for number, test in enumerate(tests):
        for field in TEST_FIELDS:
            text_of(test, field)
        if test.get("useasexample") != ("1" if number == 0 else "0") or test.get("mark") is None:
            faults.append(f"test {number}: attributes {test.attrib}")
        if text_of(test, "display") != "SHOW":
            faults.append(f"test {number}: display {text_of(test, 'display')}")
        stdin = text_of(test, "stdin")
        run = subprocess.run([program], input=stdin.encode("cp1252"), capture_output=True, check=False)
        wrote = run.stdout.decode("cp1252")
        if wrote != text_of(test, "expected"):
            faults.append(f"test {number} (stdin {stdin!r}): expects {text_of(test, 'expected')!r}, "
                          f"the program writes {wrote!r}")
    return faults


def check(checker, programs, name, options):
    """Returns the faults of one exercise's question."""
    run = subprocess.run([checker, "--esporta", "coderunner", *options, name], capture_output=True, check=False)
    if name in GAMES:
        refused = run.returncode == 2 and not run.stdout and "è un gioco" in run.stderr.decode()
        return [] if refused else [f"a game not refused (status {run.returncode}, {run.stderr!r})"]
    if run.returncode != 0 or run.stderr:
        return [f"status {run.returncode}, {run.stderr!r}"]
    if not run.stdout.startswith(b'<?xml version="1.0" encoding="UTF-8"?>\n'):
        return ["no UTF-8 declaration"]
    quiz = ET.fromstring(run.stdout)
    questions = quiz.findall("question")
    if quiz.tag != "quiz" or len(questions) != 1:
        return ["not a quiz of one question"]
    tests = questions[0].findall("testcases/testcase")
    if not tests:
        return ["no tests"]
    return question_faults(questions[0], name) + test_faults(tests, f"{programs}/{name}")


def main():
    checker, programs = sys.argv[1:3]
    faults = []
    for name in exercises(checker):
        for options in ([], ["--all"]):
            label = " ".join([name, *options])
            try:
                faults += [f"{label}: {fault}" for fault in check(checker, programs, name, options)]
            except (AssertionError, ET.ParseError) as error:
                faults.append(f"{label}: {error}")
    print("\n".join(faults) or "every question reads back as the programs write")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
