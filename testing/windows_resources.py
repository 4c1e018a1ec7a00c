#!/usr/bin/env python3
"""Checks the resources of every Windows program, read from its .exe: the
version (product quaderno, the project's version, the exercise's Italian
description as windows/LEGGIMI.txt gives it, the licence's copyright line),
the manifest (asInvoker, Windows 7 to 11, long paths) and the icon, whose
images are those of the icon drawn from the page's.

Usage: windows_resources.py SOURCE_DIR PROGRAM_DIR ICON VERSION NAME...
"""
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # Windows 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # Windows 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # Windows 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # Windows 10 and 11
}


def resources(path):
    """Returns {type: {id: data}} from a PE file's resource directory."""
    with open(path, "rb") as f:
        image = f.read()
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    sections, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
    optional = pe + 24
    if struct.unpack_from("<H", image, optional)[0] != 0x20B:
        sys.exit(f"{path} is not a 64-bit program")
    root_rva = struct.unpack_from("<I", image, optional + 112 + 2 * 8)[0]
    if not root_rva:
        return {}
    table = optional + optional_size
    spans = [struct.unpack_from("<8xII4xI", image, table + 40 * i) for i in range(sections)]

    def offset(rva):
        for size, address, raw in spans:
            if address <= rva < address + size:
                return raw + rva - address
        sys.exit(f"{path}: address {rva:#x} lies in no section")

    root = offset(root_rva)

    def directory(at):
        named, numbered = struct.unpack_from("<12xHH", image, at)
        for i in range(named + numbered):
            key, target = struct.unpack_from("<II", image, at + 16 + 8 * i)
            yield key, target & 0x7FFFFFFF, bool(target & 0x80000000)

    found = {}
    for kind, types, _ in directory(root):
        for number, languages, _ in directory(root + types):
            for _, leaf, _ in directory(root + languages):
                rva, size = struct.unpack_from("<II", image, root + leaf)
                found.setdefault(kind, {})[number] = image[offset(rva):offset(rva) + size]
    return found


def version_block(data, at=0):
    """Returns (key, value, children) of a VS_VERSIONINFO block and those
    nested in it; a text value as a string."""
    length, value_length, text = struct.unpack_from("<HHH", data, at)
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    align = lambda n: (n + 3) & ~3
    value_at = align(key_end + 2)
    value_size = value_length * 2 if text else value_length
    value = data[value_at:value_at + value_size]
    if text:
        value = value.decode("utf-16-le").rstrip("\0")
    children, child = [], align(value_at + value_size)
    while child < at + length:
        children.append(version_block(data, child))
        child = align(child + struct.unpack_from("<H", data, child)[0])
    return key, value, children


def version_faults(name, data, wanted):
    key, fixed, children = version_block(data)
    faults = []
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    numbers = tuple(int(n) for n in wanted["ProductVersion"].split(".")) + (0,)
    packed = (numbers[0] << 16 | numbers[1], numbers[2] << 16 | numbers[3])
    if key != "VS_VERSION_INFO" or signature != 0xFEEF04BD:
        return [f"{name}: the version resource is not a VS_VERSION_INFO"]
    if (file_ms, file_ls) != packed or (product_ms, product_ls) != packed:
        faults.append(f"{name}: the version numbers are not {numbers}")
    tables = [table for block, _, tables in children if block == "StringFileInfo" for table in tables]
    translations = [value for block, _, values in children if block == "VarFileInfo" for _, value, _ in values]
    if [table[0] for table in tables] != ["041004B0"] or translations != [struct.pack("<HH", 0x410, 1200)]:
        return faults + [f"{name}: the version's texts are not one Italian table"]
    strings = {key: value for key, value, _ in tables[0][2]}
    for key, value in wanted.items():
        if strings.get(key) != value:
            faults.append(f"{name}: the version's {key} is {strings.get(key)!r}, not {value!r}")
    return faults


def manifest_faults(name, data):
    root = ET.fromstring(data)
    levels = [e.get("level") for e in root.iter("{urn:schemas-microsoft-com:asm.v3}requestedExecutionLevel")]
    systems = {e.get("Id") for e in root.iter("{urn:schemas-microsoft-com:compatibility.v1}supportedOS")}
    long_paths = [e.text for e in root.iter("{http://schemas.microsoft.com/SMI/2016/WindowsSettings}longPathAware")]
    faults = []
    if levels != ["asInvoker"]:
        faults.append(f"{name}: the manifest asks for the execution levels {levels}, not asInvoker")
    if systems != SUPPORTED_OS:
        faults.append(f"{name}: the manifest names the systems {sorted(systems)}")
    if long_paths != ["true"]:
        faults.append(f"{name}: the manifest does not take long paths")
    return faults


def icon_images(ico):
    """Returns the images of an .ico file, by size."""
    count = struct.unpack_from("<4xH", ico)[0]
    images = {}
    for i in range(count):
        width, size, at = struct.unpack_from("<B7xII", ico, 6 + 16 * i)
        images[width or 256] = ico[at:at + size]
    return images


def icon_faults(name, found, wanted):
    groups = found.get(RT_GROUP_ICON, {})
    if len(groups) != 1:
        return [f"{name}: {len(groups)} icons, not one"]
    group = next(iter(groups.values()))
    count = struct.unpack_from("<4xH", group)[0]
    images = {}
    for i in range(count):
        width, number = struct.unpack_from("<B11xH", group, 6 + 14 * i)
        images[width or 256] = found.get(RT_ICON, {}).get(number)
    if images != wanted:
        return [f"{name}: the icon's images (sizes {sorted(images)}) are not those drawn from the page's"]
    return []


def main():
    source, programs, ico, version = sys.argv[1:5]
    with open(os.path.join(source, "LICENSE"), encoding="utf-8") as licence:
        copyright_line = re.search(r"^Copyright .*$", licence.read(), re.MULTILINE).group(0)
    with open(os.path.join(source, "windows", "LEGGIMI.txt"), encoding="utf-8") as text:
        descriptions = dict(re.findall(r"^  ([a-z]+)\.exe +(.*)$", text.read(), re.MULTILINE))
    with open(ico, "rb") as f:
        wanted_icon = icon_images(f.read())
    faults = []
    for name in sys.argv[5:]:
        found = resources(os.path.join(programs, f"{name}.exe"))
        description = descriptions.get(name, "")
        wanted = {"ProductName": "quaderno", "ProductVersion": version, "FileVersion": version,
                  "FileDescription": description[:1].upper() + description[1:],
                  "LegalCopyright": copyright_line, "OriginalFilename": f"{name}.exe"}
        if set(found.get(RT_VERSION, {})) != {1} or set(found.get(RT_MANIFEST, {})) != {1}:
            faults.append(f"{name}: no version resource 1 and manifest 1 among {sorted(found)}")
            continue
        faults += version_faults(name, found[RT_VERSION][1], wanted)
        faults += manifest_faults(name, found[RT_MANIFEST][1])
        faults += icon_faults(name, found, wanted_icon)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
