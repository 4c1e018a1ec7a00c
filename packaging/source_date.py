#!/usr/bin/env python3
"""Prints the time that every file in a package carries, in seconds since
1970: SOURCE_DATE_EPOCH when it is set, else the time of the source's last
commit, else, outside a git checkout, the date of the changelog's latest
entry. Two builds of one commit so pack the same bytes.

Usage: source_date.py SOURCE_DIR
"""
import email.utils
import os
import re
import subprocess
import sys


def source_date_epoch(source):
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    try:
        done = subprocess.run(["git", "-C", source, "log", "-1", "--format=%ct"],
                              capture_output=True, text=True, check=False)
        if done.returncode == 0 and done.stdout.strip():
            return int(done.stdout)
    except OSError:
        pass
    with open(os.path.join(source, "packaging", "changelog"), encoding="utf-8") as changelog:
        trailer = re.search(r"^ -- .*?>  (.*)$", changelog.read(), re.MULTILINE)
    return int(email.utils.parsedate_to_datetime(trailer.group(1)).timestamp())


if __name__ == "__main__":
    print(source_date_epoch(sys.argv[1]))
