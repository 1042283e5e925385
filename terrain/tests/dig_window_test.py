#!/usr/bin/python3
"""Digs with the mouse in the host's real window on the test's own X server (dig action 2, the default
dig tool): the button held at a point off the middle row, released, the pointer moved off the terrain (a
drag would turn the view as well: the pick handler leaves the events to the camera too). The picture
after the dig is kept as pit.png beside before.png; the pit shows where the button was held, and nothing
changes at the mirrored row or elsewhere on the same row.
Usage: dig_window_test.py HOST ROOT OUTPUT_DIR"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.environ["QUORVIS_SOURCE_DIR"], "scripts"))
from host_window import Host, difference, make_root, xdotool  # noqa: E402

host_program, shared_root, out = sys.argv[1:4]
root = os.path.join(out, "root")
make_root(shared_root, root, 'digAction="2"')

# Below the middle row, on the flat in front of the start position; y counted from the top, as X does.
ROW, COLUMN = 600, 300
HEIGHT = 768
HALF = 18  # half the side of the compared squares, pixels

host = Host(host_program, root, out)
failed = True
try:
    host.move(900, 20)  # the sky: the dig tool hits nothing
    before = host.grab("before")
    host.move(COLUMN, ROW)
    time.sleep(0.3)
    xdotool("mousedown", "1")
    time.sleep(3.0)  # frames are slow on the software driver under the sanitizers
    xdotool("mouseup", "1")
    host.move(900, 20)
    pit = host.grab("pit", settle=1.0)

    dug = difference(before, pit, (COLUMN - HALF, ROW - HALF, COLUMN + HALF, ROW + HALF))
    mirrored = difference(before, pit, (COLUMN - HALF, HEIGHT - ROW - HALF, COLUMN + HALF, HEIGHT - ROW + HALF))
    beside = difference(before, pit, (1024 - COLUMN - HALF, ROW - HALF, 1024 - COLUMN + HALF, ROW + HALF))
    print(f"mean change: dug {dug:.1f}, mirrored row {mirrored:.1f}, same row beside {beside:.1f}")
    if dug < 8.0:
        sys.exit("no pit where the button was held")
    if mirrored > dug / 4 or beside > dug / 4:
        sys.exit("the ground changed away from the dig")
    host.quit()
    failed = False
finally:
    host.stop(failed)
print("dig window test passed; images in", out)
