#!/usr/bin/python3
"""Draws the widget panels' icons and the compass rose into the asset folder given as the argument.

Run with Debian's interpreter (PIL): /usr/bin/python3 make_panel_images.py assets/visualizers/images
"""
import math
import os
import sys

from PIL import Image, ImageDraw


def icon(draw_fn, name, folder):
    image = Image.new("RGBA", (16, 16), (0, 0, 0, 0))
    draw_fn(ImageDraw.Draw(image))
    image.save(os.path.join(folder, name))


def wand(d):
    d.line([(2, 14), (11, 5)], fill=(60, 40, 20, 255), width=2)
    d.polygon([(12, 1), (13, 3), (15, 4), (13, 5), (12, 7), (11, 5), (9, 4), (11, 3)], fill=(250, 200, 0, 255))


def controller(d):
    d.rounded_rectangle([1, 4, 14, 12], radius=3, fill=(90, 90, 100, 255))
    d.rectangle([3, 7, 6, 8], fill=(230, 230, 230, 255))
    d.rectangle([4, 6, 5, 9], fill=(230, 230, 230, 255))
    d.ellipse([10, 6, 11, 7], fill=(220, 40, 40, 255))
    d.ellipse([11, 8, 12, 9], fill=(40, 160, 40, 255))


def flag_blue(d):
    d.line([(3, 1), (3, 15)], fill=(80, 60, 40, 255), width=1)
    d.polygon([(4, 2), (14, 4), (4, 8)], fill=(40, 90, 220, 255))


def shovel(d):
    d.line([(3, 2), (9, 8)], fill=(110, 70, 30, 255), width=2)
    d.polygon([(8, 9), (11, 6), (15, 12), (13, 15), (10, 14)], fill=(150, 150, 160, 255))


def compass_rose(folder):
    size = 256
    c = size / 2
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    d.ellipse([4, 4, size - 5, size - 5], fill=(245, 240, 225, 255), outline=(60, 60, 60, 255), width=3)
    for i in range(36):
        a = math.radians(i * 10)
        inner = c - 14 if i % 9 else c - 26
        d.line([(c + inner * math.sin(a), c - inner * math.cos(a)),
                (c + (c - 6) * math.sin(a), c - (c - 6) * math.cos(a))], fill=(60, 60, 60, 255), width=2)
    for i, colour in ((0, (40, 40, 40, 255)), (1, (140, 140, 140, 255))):
        for k in range(4):
            a = math.radians(k * 90 + i * 45)
            tip = (c - 40 - i * 30)
            side = 14
            pts = [(c + tip * math.sin(a), c - tip * math.cos(a)),
                   (c + side * math.sin(a + math.pi / 2), c - side * math.cos(a + math.pi / 2)),
                   (c + side * math.sin(a - math.pi / 2), c - side * math.cos(a - math.pi / 2))]
            d.polygon(pts, outline=colour)
    image.save(os.path.join(folder, "compass.png"))


def main():
    images = sys.argv[1]
    icons = os.path.join(images, "icons", "pixmoss_silk", "icons")
    os.makedirs(icons, exist_ok=True)
    icon(wand, "wand.png", icons)
    icon(controller, "controller.png", icons)
    icon(flag_blue, "flag_blue.png", icons)
    icon(shovel, "shovel.png", icons)
    compass_rose(images)


if __name__ == "__main__":
    main()
