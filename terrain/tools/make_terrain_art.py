#!/usr/bin/python3
"""Makes the terrain's art under a data folder: the grass texture, the clay, silt and sand textures with
their normal, height and specular maps, the soil textures of the clumps and the elevation image.

Usage: make_terrain_art.py <data folder>. Deterministic: the same files every run."""
import math
import os
import random
import sys

from PIL import Image

SIZE = 128

# Base colour and grain (noise strength, feature size in pixels) of each soil.
SOILS = {
    "clay": ((142, 86, 58), 0.18, 16),
    "silt": ((158, 130, 96), 0.14, 8),
    "sand": ((214, 188, 132), 0.22, 3),
}
GRASS = ((74, 118, 52), 0.25, 6)


def value_noise(seed, cell):
    """Tileable smooth noise in [0, 1] over SIZE x SIZE pixels with features of `cell` pixels."""
    rng = random.Random(seed)
    cells = max(1, SIZE // cell)
    lattice = [[rng.random() for _ in range(cells)] for _ in range(cells)]

    def smooth(t):
        return t * t * (3 - 2 * t)

    values = []
    for y in range(SIZE):
        for x in range(SIZE):
            gx, gy = x / cell, y / cell
            x0, y0 = int(gx) % cells, int(gy) % cells
            x1, y1 = (x0 + 1) % cells, (y0 + 1) % cells
            fx, fy = smooth(gx - int(gx)), smooth(gy - int(gy))
            top = lattice[y0][x0] * (1 - fx) + lattice[y0][x1] * fx
            bottom = lattice[y1][x0] * (1 - fx) + lattice[y1][x1] * fx
            values.append(top * (1 - fy) + bottom * fy)
    return values


def octaves(seed, cell):
    fine = value_noise(seed + 1, max(1, cell // 2))
    coarse = value_noise(seed, cell)
    return [0.65 * a + 0.35 * b for a, b in zip(coarse, fine)]


def coloured(base, strength, noise):
    pixels = []
    for n in noise:
        shade = 1.0 + strength * (2.0 * n - 1.0)
        pixels.append(tuple(max(0, min(255, int(c * shade))) for c in base))
    image = Image.new("RGB", (SIZE, SIZE))
    image.putdata(pixels)
    return image


def grey(values):
    image = Image.new("L", (SIZE, SIZE))
    image.putdata([max(0, min(255, int(v * 255))) for v in values])
    return image


def normal_map(heights, strength=4.0):
    pixels = []
    for y in range(SIZE):
        for x in range(SIZE):
            dx = heights[y * SIZE + (x + 1) % SIZE] - heights[y * SIZE + (x - 1) % SIZE]
            dy = heights[((y + 1) % SIZE) * SIZE + x] - heights[((y - 1) % SIZE) * SIZE + x]
            nx, ny, nz = -dx * strength, -dy * strength, 1.0
            length = math.sqrt(nx * nx + ny * ny + nz * nz)
            pixels.append(tuple(int((c / length * 0.5 + 0.5) * 255) for c in (nx, ny, nz)))
    image = Image.new("RGB", (SIZE, SIZE))
    image.putdata(pixels)
    return image


def save(image, root, relative):
    path = os.path.join(root, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if relative.endswith(".jpeg"):
        image.save(path, "JPEG", quality=90)
    elif relative.endswith(".tga"):
        image.save(path, "TGA")
    else:
        image.save(path, "PNG")


def elevations():
    """A gentle hill: red + green + blue (0 to 1 each) is the height in metres."""
    image = Image.new("RGB", (SIZE, SIZE))
    pixels = []
    for y in range(SIZE):
        for x in range(SIZE):
            r = math.hypot(x - SIZE / 2, y - SIZE / 2) / (SIZE / 2)
            h = max(0.0, 1.0 - r) * 1.5
            pixels.append(tuple(int(min(1.0, max(0.0, h - i * 0.5) * 2.0) * 127.5) for i in range(3)))
    image.putdata(pixels)
    return image


def main():
    root = sys.argv[1]
    save(coloured(GRASS[0], GRASS[1], octaves(7, GRASS[2])), root, "LAWN1.tga")
    for seed, (name, (base, strength, cell)) in enumerate(SOILS.items(), start=11):
        noise = octaves(seed, cell)
        texture = coloured(base, strength, noise)
        save(texture, root, f"soil/{name}/{name}.jpeg")
        save(texture, root, f"images/soil/{name}/{name}.jpeg")
        save(grey(noise), root, f"soil/{name}/hm_{name}.png")
        save(normal_map(noise), root, f"soil/{name}/nm_{name}.png")
        save(grey([0.15 + 0.5 * n * n for n in noise]), root, f"soil/{name}/sm_{name}.png")
    save(elevations(), root, "Images/elevations.png")


if __name__ == "__main__":
    main()
