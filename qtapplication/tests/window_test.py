#!/usr/bin/python3
"""Drives the host's real window on the test's own X server: the terrain drawn over the whole view, a left
drag turning it, HUD and help positions, a resize, and Escape answered Yes ending the host with status 0. Usage: window_test.py HOST ROOT OUTPUT_DIR"""
import os
import sys

from PIL import ImageChops, ImageStat

# The window tests' shared helpers.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from host_window import drawn, end_host, grab_window, start_host, wait_for, window_of, xdotool  # noqa: E402

host, root, out = sys.argv[1:4]
os.makedirs(out, exist_ok=True)


def grab(window, name):
    return grab_window(window, os.path.join(out, name + ".png"), 0.5)


def white_rows(image, x0, x1):
    """Rows holding near-white text pixels between columns x0 and x1."""
    pixels = image.load()
    return {y for y in range(image.height) for x in range(x0, x1) if min(pixels[x, y]) > 200}


def first_white_column(image):
    pixels = image.load()
    for x in range(image.width // 2, image.width):
        if any(min(pixels[x, y]) > 200 for y in range(5, 60)):
            return x
    return None


def check_full(image, label):
    """No black quarter: every quadrant of the view is drawn."""
    if drawn(image) is None:
        sys.exit(f"{label}: a quadrant is black")


def check_terrain(image, label):
    """The lower half, all terrain from the start view, is shaded and textured: not one colour."""
    w, h = image.size
    half = image.crop((0, h // 2, w, h))
    colours = half.getcolors(w * h) or []
    commonest = max(count for count, _ in colours)
    spread = ImageStat.Stat(half.convert("L")).stddev[0]
    if len(colours) < 50 or commonest > half.width * half.height // 2 or spread < 2:
        sys.exit(f"{label}: the terrain is one colour ({len(colours)} colours, brightness spread {spread:.1f})")


def difference(a, b):
    """Mean difference of two grabs of the same size, per channel value."""
    return sum(ImageStat.Stat(ImageChops.difference(a, b)).mean) / 3


output = os.path.join(out, "host_output.txt")
process = start_host([host], output, cwd=root)
failed = True
try:
    window = wait_for(lambda: window_of(process.pid), 30, "the host's window")
    xdotool("windowfocus", "--sync", window)  # no window manager: focus, not activate
    # The first frame compiles the terrain's shaders, which takes a while on the software driver.
    start = wait_for(lambda: drawn(grab(window, "start")), 30, "a first frame drawn in every quadrant")
    if start.size != (1024, 768):
        sys.exit(f"window is {start.size}, not 1024 x 768")
    if white_rows(start, 0, 200):
        sys.exit("the HUD is shown before u")
    check_terrain(start, "start")

    # A left drag turns the view (the normal camera turns as the mouse drags); an idle view stays as it is.
    still = difference(start, grab(window, "before_drag"))
    # Steps a few frames apart, since a loaded machine draws slowly and the camera reads the drag per frame.
    xdotool("mousemove", "--window", window, "300", "400", "mousedown", "1",
            *[step for x in (350, 400, 450, 500) for step in ("sleep", "0.2", "mousemove", "--window", window, str(x), "400")],
            "mouseup", "1")
    turned = difference(start, grab(window, "after_drag"))
    if turned < 5 or turned < 4 * still + 1:
        sys.exit(f"a left drag did not turn the view (difference {turned:.1f}, idle {still:.1f})")

    xdotool("key", "--window", window, "u")
    # A loaded machine may take a few frames longer to show it.
    hud = wait_for(lambda: (lambda image: image if white_rows(image, 8, 200) else None)(grab(window, "hud")),
                   10, "the HUD")
    rows = white_rows(hud, 8, 200)
    for i in range(6):
        baseline = 19 + 15 * i
        if not any(baseline - 12 <= y <= baseline + 3 for y in rows):
            sys.exit(f"no HUD line at y = {baseline}")
    if any(y > 19 + 15 * 5 + 4 for y in rows):
        sys.exit("HUD text below the sixth line")

    xdotool("key", "--window", window, "h")
    help_image = wait_for(lambda: (lambda image: image if first_white_column(image) else None)(grab(window, "help")),
                          10, "the key help")
    column = first_white_column(help_image)
    if column is None or not 1024 - 240 <= column <= 1024 - 240 + 8:
        sys.exit(f"help starts at x = {column}, not 784")

    xdotool("windowsize", "--sync", window, "640", "480")
    small = grab(window, "resized")
    if small.size != (640, 480):
        sys.exit(f"resized window is {small.size}")
    check_full(small, "resized")
    check_terrain(small, "resized")
    # The help is laid out again on a frame after the resize, which a loaded machine may draw late.
    def help_moved():
        image = grab(window, "resized_help")
        column = first_white_column(image)
        return image if column is not None and 640 - 240 <= column <= 640 - 240 + 8 else None

    wait_for(help_moved, 10, "the help at x = 400 after the resize")

    xdotool("key", "--window", window, "Escape")
    question = wait_for(lambda: window_of(None, "^Exit$"), 10, "the Exit question")
    grab(question, "exit_question")
    xdotool("windowfocus", "--sync", question)
    xdotool("key", "--window", question, "alt+y")
    status = process.wait(timeout=20)
    if status != 0:
        sys.exit(f"the host ended with status {status}")
    failed = False
finally:
    end_host(process, output, failed)
print("window test passed; images in", out)
