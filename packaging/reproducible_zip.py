#!/usr/bin/env python3
"""Rewrites a zip in place so that its bytes depend only on its files' names,
contents and whether they are programs: the entries sorted by name, each
dated SOURCE_DATE_EPOCH (source_date.py) in UTC, 0755 if it was executable
and 0644 otherwise, with no owner, no extra field and the same compression.

Usage: reproducible_zip.py SOURCE_DIR ARCHIVE.zip
"""
import io
import stat
import sys
import time
import zipfile

from source_date import source_date_epoch

# A zip's dates start in 1980.
EARLIEST = (1980, 1, 1, 0, 0, 0)


def main():
    source, path = sys.argv[1:3]
    date = max(time.gmtime(source_date_epoch(source))[:6], EARLIEST)
    with zipfile.ZipFile(path) as archive:
        files = [(entry.filename, entry.external_attr >> 16, archive.read(entry))
                 for entry in archive.infolist() if not entry.is_dir()]
    rewritten = io.BytesIO()
    with zipfile.ZipFile(rewritten, "w") as archive:
        for name, mode, data in sorted(files):
            entry = zipfile.ZipInfo(name, date)
            entry.create_system = 3  # Unix, so that the mode counts
            entry.external_attr = (0o100755 if mode & stat.S_IXUSR else 0o100644) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(entry, data, compresslevel=9)
    with open(path, "wb") as output:
        output.write(rewritten.getvalue())


if __name__ == "__main__":
    main()
