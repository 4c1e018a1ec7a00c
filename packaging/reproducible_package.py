#!/usr/bin/env python3
"""Rewrites a package that cpack made so that its bytes depend only on what
it holds, not on how the build was made:

- a zip: the entries sorted by name, each dated SOURCE_DATE_EPOCH
  (source_date.py) in UTC, 0755 if it was executable and 0644 otherwise,
  with no owner, no extra field and the same compression;
- a Debian package: its three members 0644 whatever the umask (cpack dates
  them, and everything in them, by SOURCE_DATE_EPOCH itself).

Usage: reproducible_package.py SOURCE_DIR PACKAGE
"""
import io
import stat
import sys
import time
import zipfile

from source_date import source_date_epoch

# A zip's dates start in 1980.
EARLIEST = (1980, 1, 1, 0, 0, 0)


def rewrite_zip(path, date):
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
    return rewritten.getvalue()


def rewrite_deb(path):
    """Sets the mode in each member's header of the ar archive: 60 bytes,
    the mode in octal at 40, the size in decimal at 48, then the data,
    padded to an even length."""
    with open(path, "rb") as f:
        data = bytearray(f.read())
    if not data.startswith(b"!<arch>\n"):
        sys.exit(f"{path} is not an ar archive")
    at = 8
    while at < len(data):
        data[at + 40:at + 48] = b"100644  "
        at += 60 + int(data[at + 48:at + 58])
        at += at % 2
    return bytes(data)


def main():
    source, path = sys.argv[1:3]
    if path.endswith(".zip"):
        rewritten = rewrite_zip(path, max(time.gmtime(source_date_epoch(source))[:6], EARLIEST))
    elif path.endswith(".deb"):
        rewritten = rewrite_deb(path)
    else:
        sys.exit(f"reproducible_package.py: cannot rewrite {path}")
    with open(path, "wb") as output:
        output.write(rewritten)


if __name__ == "__main__":
    main()
