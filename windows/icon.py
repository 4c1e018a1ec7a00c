#!/usr/bin/env python3
"""Draws the page's icon, web/page/favicon.svg, as a Windows icon: one image at
each size Windows shows (16 to 256 pixels), antialiased, the largest as PNG
and the others as the 32-bit bitmaps that every Windows reads.

Usage: icon.py FAVICON.svg OUTPUT.ico

The icon is a few flat shapes, so only they are understood: rectangles
(with rounded corners), and paths of straight lines, filled or stroked with
butt ends, in #rgb or #rrggbb colours. Anything else stops the build rather
than being drawn wrong.
"""
import re
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

SIZES = (16, 24, 32, 48, 256)
SAMPLES = 8  # a pixel on a shape's edge is sampled SAMPLES x SAMPLES times


class Rect:
    def __init__(self, x, y, width, height, radius):
        self.box = (x, y, x + width, y + height)
        self.radius = min(radius, width / 2, height / 2)

    def contains(self, px, py):
        x0, y0, x1, y1 = self.box
        if not (x0 <= px <= x1 and y0 <= py <= y1):
            return False
        r = self.radius
        cx = min(max(px, x0 + r), x1 - r)
        cy = min(max(py, y0 + r), y1 - r)
        return (px - cx) ** 2 + (py - cy) ** 2 <= r * r


class Quad:
    """A convex polygon: a stroked line segment."""

    def __init__(self, points):
        self.points = points
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        self.box = (min(xs), min(ys), max(xs), max(ys))

    def contains(self, px, py):
        signs = set()
        for (ax, ay), (bx, by) in zip(self.points, self.points[1:] + self.points[:1]):
            cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax)
            if cross:
                signs.add(cross > 0)
        return len(signs) < 2


def colour(text):
    match = re.fullmatch(r"#([0-9a-fA-F]{3}|[0-9a-fA-F]{6})", text or "")
    if not match:
        sys.exit(f"icon.py: cannot draw the colour {text!r}")
    digits = match.group(1)
    if len(digits) == 3:
        digits = "".join(d * 2 for d in digits)
    return tuple(int(digits[i:i + 2], 16) for i in (0, 2, 4))


def polyline(d):
    """Returns the lines of a path of M, L, H and V commands (absolute or
    relative) as lists of points."""
    lines, x, y, command = [], 0.0, 0.0, None
    tokens = re.findall(r"[MmLlHhVv]|-?(?:\d+\.?\d*|\.\d+)", d)
    if "".join(tokens) != re.sub(r"[\s,]", "", d):
        sys.exit(f"icon.py: cannot draw the path {d!r}")
    i = 0
    while i < len(tokens):
        if tokens[i].isalpha():
            command = tokens[i]
            i += 1
        take = 2 if command in "MmLl" else 1
        values = [float(v) for v in tokens[i:i + take]]
        i += take
        relative = command.islower()
        if command in "Mm":
            x, y = (x + values[0], y + values[1]) if relative else values
            lines.append([(x, y)])
            command = "l" if relative else "L"
            continue
        if command in "Ll":
            x, y = (x + values[0], y + values[1]) if relative else values
        elif command in "Hh":
            x = x + values[0] if relative else values[0]
        else:
            y = y + values[0] if relative else values[0]
        lines[-1].append((x, y))
    return lines


def stroke(points, width):
    """Returns the quads that draw a polyline of the given width."""
    quads = []
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        length = ((bx - ax) ** 2 + (by - ay) ** 2) ** 0.5
        nx, ny = -(by - ay) / length * width / 2, (bx - ax) / length * width / 2
        quads.append(Quad([(ax + nx, ay + ny), (bx + nx, by + ny), (bx - nx, by - ny), (ax - nx, ay - ny)]))
    return quads


def shapes(svg):
    """Returns the view box's size and the (shape, colour) pairs of the icon,
    in drawing order."""
    root = ET.parse(svg).getroot()
    _, _, width, height = (float(v) for v in root.get("viewBox").split())
    if width != height:
        sys.exit("icon.py: the icon is not square")
    drawn = []
    for element in root:
        tag = element.tag.split("}")[-1]
        number = lambda name: float(element.get(name, 0))
        if tag == "rect":
            drawn.append((Rect(number("x"), number("y"), number("width"), number("height"), number("rx")),
                          colour(element.get("fill"))))
        elif tag == "path" and element.get("stroke"):
            for line in polyline(element.get("d")):
                drawn += [(q, colour(element.get("stroke"))) for q in stroke(line, number("stroke-width"))]
        else:
            sys.exit(f"icon.py: cannot draw the element {tag}")
    return width, drawn


def coverage(shape, x, y, scale):
    """Returns how much of pixel (x, y) the shape covers, from 0 to 1. A
    convex shape that holds the pixel's four corners holds all of it."""
    corners = [((x + dx) / scale, (y + dy) / scale) for dx in (0, 1) for dy in (0, 1)]
    if all(shape.contains(cx, cy) for cx, cy in corners):
        return 1.0
    step = 1 / SAMPLES
    inside = sum(shape.contains((x + (i + 0.5) * step) / scale, (y + (j + 0.5) * step) / scale)
                 for i in range(SAMPLES) for j in range(SAMPLES))
    return inside / SAMPLES ** 2


def draw(view, drawn, size):
    """Returns the icon at size x size as rows of (r, g, b, a), top first,
    each shape laid over those before it."""
    scale = size / view
    pixels = [[(0.0, 0.0, 0.0, 0.0)] * size for _ in range(size)]  # premultiplied
    for shape, (r, g, b) in drawn:
        x0, y0, x1, y1 = shape.box
        for y in range(max(0, int(y0 * scale)), min(size, int(y1 * scale) + 1)):
            row = pixels[y]
            for x in range(max(0, int(x0 * scale)), min(size, int(x1 * scale) + 1)):
                a = coverage(shape, x, y, scale)
                if a:
                    pr, pg, pb, pa = row[x]
                    row[x] = (r * a + pr * (1 - a), g * a + pg * (1 - a), b * a + pb * (1 - a), a + pa * (1 - a))
    return [[(round(pr / pa), round(pg / pa), round(pb / pa), round(pa * 255)) if pa else (0, 0, 0, 0)
             for pr, pg, pb, pa in row] for row in pixels]


def png(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    size = len(rows)
    raw = b"".join(b"\0" + bytes(v for pixel in row for v in pixel) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def bitmap(rows):
    """A 32-bit bitmap as an icon holds it: its header gives twice the
    height, for the colours (bottom row first, BGRA) and then the 1-bit
    mask, all clear since the alpha channel says what shows."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    colours = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
    mask = bytes(((size + 31) // 32) * 4 * size)
    return header + colours + mask


def main():
    svg, output = sys.argv[1:3]
    view, drawn = shapes(svg)
    images = [(size, png(draw(view, drawn, size)) if size >= 256 else bitmap(draw(view, drawn, size)))
              for size in SIZES]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries, data = b"", b""
    for size, image in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    with open(output, "wb") as ico:
        ico.write(directory + entries + data)


if __name__ == "__main__":
    main()
