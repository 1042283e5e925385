#!/usr/bin/env python3
"""Writes the demo terrain: a textured height field of 400 m x 400 m as a Wavefront OBJ with its material
and texture, which osgconv turns into the .osgb and .ive the terrain configuration names.

The ground is flat at z = 0 within 80 m of (-20, -15), which holds the origin (where digging starts) and
the van's place (-33, -30); rolling hills rise beyond it.

Usage: make_demo_terrain.py <output folder>
"""
import math
import os
import sys

HALF = 200.0       # metres either side of the origin
SPACING = 2.0      # metres between posts
FLAT_CENTRE = (-20.0, -15.0)
FLAT_RADIUS = 80.0
BLEND = 40.0       # metres over which the hills rise from the flat
TEXTURE_SIZE = 256
TEXTURE_REPEAT = 20.0  # metres covered by one copy of the texture


def height(x, y):
    d = math.hypot(x - FLAT_CENTRE[0], y - FLAT_CENTRE[1])
    t = min(max((d - FLAT_RADIUS) / BLEND, 0.0), 1.0)
    weight = t * t * (3.0 - 2.0 * t)
    hills = 6.0 * math.sin(x / 23.0) * math.cos(y / 31.0) + 4.0 * math.sin((x + y) / 47.0) + 9.0
    return weight * hills


def write_texture(path):
    # A soil colour with a fine deterministic mottle, as binary PPM.
    pixels = bytearray()
    for j in range(TEXTURE_SIZE):
        for i in range(TEXTURE_SIZE):
            n = (math.sin(i * 0.37 + j * 0.11) + math.sin(i * 0.07 - j * 0.29) + math.sin((i * i + j * j) * 0.001))
            shade = 0.85 + 0.05 * n
            pixels += bytes((int(120 * shade), int(100 * shade), int(70 * shade)))
    with open(path, "wb") as out:
        out.write(b"P6\n%d %d\n255\n" % (TEXTURE_SIZE, TEXTURE_SIZE))
        out.write(pixels)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    write_texture(os.path.join(folder, "demo_soil.ppm"))
    with open(os.path.join(folder, "demo_terrain.mtl"), "w") as mtl:
        mtl.write("newmtl soil\nKa 1 1 1\nKd 1 1 1\nKs 0 0 0\nmap_Kd demo_soil.ppm\n")
    n = int(round(2 * HALF / SPACING)) + 1
    coords = [-HALF + k * SPACING for k in range(n)]
    with open(os.path.join(folder, "demo_terrain.obj"), "w") as obj:
        obj.write("mtllib demo_terrain.mtl\n")
        for y in coords:
            for x in coords:
                obj.write("v %.3f %.3f %.4f\n" % (x, y, height(x, y)))
        for y in coords:
            for x in coords:
                e = 0.5
                dx = (height(x + e, y) - height(x - e, y)) / (2 * e)
                dy = (height(x, y + e) - height(x, y - e)) / (2 * e)
                length = math.sqrt(dx * dx + dy * dy + 1.0)
                obj.write("vn %.5f %.5f %.5f\n" % (-dx / length, -dy / length, 1.0 / length))
        for y in coords:
            for x in coords:
                obj.write("vt %.4f %.4f\n" % ((x + HALF) / TEXTURE_REPEAT, (y + HALF) / TEXTURE_REPEAT))
        obj.write("g demo_terrain\nusemtl soil\n")
        for j in range(n - 1):
            for i in range(n - 1):
                a = j * n + i + 1
                b, c, d = a + 1, a + n, a + n + 1
                for tri in ((a, b, d), (a, d, c)):
                    obj.write("f " + " ".join("%d/%d/%d" % (v, v, v) for v in tri) + "\n")


if __name__ == "__main__":
    main()
