#!/usr/bin/env python3
"""Writes the touch tracks the gesture tests replay into tests/objects/tracks/:
one line per event, "frame cursor down|move|up x y", positions in screen
pixels of a 400 x 400 area at (100, 100)."""
import math
import os
import sys

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "objects", "tracks")


def write(name, events):
    with open(os.path.join(OUT, name + ".txt"), "w") as f:
        for e in events:
            f.write("%d %d %s %d %d\n" % e)


def pan(fingers):
    ev = []
    starts = [(220 + 40 * i, 300 + (15 if i % 2 else 0)) for i in range(fingers)]
    for i, (x, y) in enumerate(starts):
        ev.append((0, i, "down", x, y))
    for frame in range(1, 31):
        for i, (x, y) in enumerate(starts):
            ev.append((frame, i, "move", x + 3 * frame, y))
    for i in range(fingers):
        ev.append((31, i, "up", starts[i][0] + 90, starts[i][1]))
    return ev


def pinch():
    ev = [(0, 0, "down", 300, 300), (0, 1, "down", 350, 300)]
    x = 350
    frame = 1
    for step in [6] * 12 + [-6] * 12:
        x += step
        ev.append((frame, 1, "move", x, 300))
        frame += 1
    ev += [(frame, 1, "up", x, 300), (frame, 0, "up", 300, 300)]
    return ev


def rotation(radius, twist):
    """About a still first finger, or (twist) both fingers about their middle."""
    cx, cy = (330, 300) if twist else (300, 300)
    first = (cx - radius, cy) if twist else (cx, cy)
    ev = [(0, 0, "down", first[0], first[1]), (0, 1, "down", cx + radius, cy)]
    frame = 1
    for deg in range(5, 335, 5):
        r = math.radians(deg)
        dx, dy = round(radius * math.cos(r)), round(radius * math.sin(r))
        ev.append((frame, 1, "move", cx + dx, cy - dy))
        if twist:
            ev.append((frame, 0, "move", cx - dx, cy + dy))
        frame += 1
    ev += [(frame, 1, "up", cx, cy), (frame, 0, "up", cx, cy)]
    return ev


def fifth():
    ev = [(0, i, "down", 150 + 60 * i, 300) for i in range(5)]
    ev += [(5, i, "up", 150 + 60 * i, 300) for i in range(5)]
    return ev


os.makedirs(OUT, exist_ok=True)
for n in range(1, 5):
    write("pan%d" % n, pan(n))
write("pinch_out_in", pinch())
write("rotate_still_finger", rotation(100, False))
write("twist", rotation(60, True))
write("fifth_finger", fifth())
