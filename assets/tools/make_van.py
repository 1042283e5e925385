#!/usr/bin/env python3
"""Writes the parked van's drawing: a white body box and a lower bonnet box, the shapes its physics body is
made of (the vehicle-agent plug-in's two boxes, in the van's frame: it faces +Y, Z up, wheels on z = 0), as
a Wavefront OBJ with its material, which osgconv turns into "VAN - WHITE/van_white.osgb".

Usage: make_van.py <output folder>
"""
import os
import sys

# (half extents, centre) of each box.
BOXES = (
    ((1.0, 2.25, 1.0), (0.0, -1.15, 1.125)),
    ((1.0, 0.65, 0.75), (0.0, 1.75, 0.75)),
)

# Each face: its outward normal axis and sign, and its corners counter-clockwise seen from outside.
FACES = (
    ((0, 1), ((1, -1, -1), (1, 1, -1), (1, 1, 1), (1, -1, 1))),
    ((0, -1), ((-1, 1, -1), (-1, -1, -1), (-1, -1, 1), (-1, 1, 1))),
    ((1, 1), ((1, 1, -1), (-1, 1, -1), (-1, 1, 1), (1, 1, 1))),
    ((1, -1), ((-1, -1, -1), (1, -1, -1), (1, -1, 1), (-1, -1, 1))),
    ((2, 1), ((-1, -1, 1), (1, -1, 1), (1, 1, 1), (-1, 1, 1))),
    ((2, -1), ((-1, 1, -1), (1, 1, -1), (1, -1, -1), (-1, -1, -1))),
)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "van_white.mtl"), "w") as mtl:
        mtl.write("newmtl white\nKa 0.9 0.9 0.9\nKd 0.95 0.95 0.95\nKs 0.3 0.3 0.3\nNs 30\n")
    lines = ["mtllib van_white.mtl", "o van", "usemtl white"]
    for axis in range(3):
        for sign in (1, -1):
            n = [0, 0, 0]
            n[axis] = sign
            lines.append("vn %d %d %d" % tuple(n))
    vertices = 0
    for half, centre in BOXES:
        for (axis, sign), corners in FACES:
            normal = 1 + 2 * axis + (0 if sign > 0 else 1)
            for corner in corners:
                lines.append("v %.3f %.3f %.3f" % tuple(centre[i] + corner[i] * half[i] for i in range(3)))
            lines.append("f " + " ".join("%d//%d" % (vertices + k + 1, normal) for k in range(4)))
            vertices += 4
    with open(os.path.join(folder, "van_white.obj"), "w") as obj:
        obj.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
