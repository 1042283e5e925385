#!/usr/bin/python3
"""Edits a model placed by the start-up agent file in the host's real window, with real X input on the
test's own display: a right release over it selects nothing, a left release selects it (the gizmo shows),
"t" turns the gizmo to the model's axes and back, a drag on a Z face keeps the model's height and one on
an X face keeps its x, "r" shows the rings and writes "editor.osg" (read with osgconv), a right release
over the translate gizmo deselects. Positions come from the translate mode's DEBUG lines at the start of
each drag; the pictures stay in OUTPUT_DIR. Usage: edit_window_test.py HOST ROOT MODEL OUTPUT_DIR"""
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.environ["QUORVIS_SOURCE_DIR"], "scripts"))
from host_window import Host, make_root, read_log, wait_for, xdotool  # noqa: E402

host_program, shared_root, model, out = sys.argv[1:5]
root = os.path.join(out, "root")
os.makedirs(out, exist_ok=True)
properties = os.path.join(out, "log.properties")
with open(properties, "w") as written:
    written.write("log4cpp.rootCategory=WARN, console\n"
                  "log4cpp.category.editor=INFO\n"
                  "log4cpp.category.dynamics_scene_plugin.edit_translate_component=DEBUG\n"
                  "log4cpp.appender.console=ConsoleAppender\n"
                  "log4cpp.appender.console.layout=BasicLayout\n")
# A 2 m cube ahead of the start position and off to the left, so that its gizmo shows an X face; turned
# 45 degrees about Z.
agents = f"""<AgentNode name="root">
  <Component class="PhysicsUpdateComponent" name="PhysicsUpdateComponent"/>
  <AgentNode name="crate">
    <Component class="VisualModelComponent" name="VisualModelComponent">
      <field name="filePath" value="{model}"/>
    </Component>
    <Transform><Translate>-6 30 0.5</Translate><Rotate>0 0 0.3826834 0.9238795</Rotate></Transform>
    <Component class="EditComponent" name="EditComponent"/>
    <Component class="GeometryComponent" name="GeometryComponent"/>
  </AgentNode>
</AgentNode>
"""
log = make_root(shared_root, root, f'logProperties="{properties}"', agents)


def pixels(image, test):
    """Window pixels (x, y) of the lower half that pass the colour test, the compass's corner left out."""
    data = image.load()
    return [(x, y) for y in range(image.height // 2, image.height) for x in range(image.width)
            if test(*data[x, y]) and not (x < 80 and y > image.height - 80)]


def centre(points, what):
    if len(points) < 20:
        sys.exit(f"{what} not found on the window")
    return (sum(p[0] for p in points) // len(points), sum(p[1] for p in points) // len(points))


def dominant(channel):
    """A colour test for a pure gizmo colour: the channel exceeds both others by 60."""
    return lambda *rgb: all(rgb[channel] > rgb[other] + 60 for other in range(3) if other != channel)


def colours(image):
    """The numbers of red, green and blue gizmo pixels."""
    return [len(pixels(image, dominant(channel))) for channel in range(3)]


def gizmo(image):
    return sum(colours(image))


def click(button, at):
    """A press and release held long enough for frames to see the button down and up."""
    host.move(*at)
    time.sleep(0.5)
    xdotool("mousedown", str(button))
    time.sleep(1.0)
    xdotool("mouseup", str(button))
    time.sleep(0.5)


def drag(start, offset):
    """A left drag from start by offset in a few steps; answers the model position the drag began at."""
    before = len(start_positions())
    host.move(*start)
    time.sleep(0.3)
    xdotool("mousedown", "1")
    for step in range(1, 6):
        host.move(start[0] + offset[0] * step // 5, start[1] + offset[1] * step // 5)
        time.sleep(0.3)
    xdotool("mouseup", "1")
    positions = wait_for_lines(before)
    return positions[before]


def start_positions():
    return [tuple(float(v) for v in match) for match in
            re.findall(r"startModelPosition = (\S+) (\S+) (\S+)", read_log(log))]


def wait_for_lines(count):
    deadline = time.time() + 10
    while time.time() < deadline:
        positions = start_positions()
        if len(positions) > count:
            return positions
        time.sleep(0.2)
    sys.exit("no drag began on the gizmo")


def position_now(at):
    """The model's position, read from the start of a press and release on the gizmo without a move."""
    before = len(start_positions())
    click(1, at)
    return wait_for_lines(before)[before]


def lines(text):
    return read_log(log).count(text)


host = Host(host_program, root, out)
failed = True
try:
    start = host.grab("placed")
    top = centre(pixels(start, lambda r, g, b: min(r, g, b) > 150 and max(r, g, b) - min(r, g, b) < 40),
                 "the model's top face")

    click(3, top)
    if gizmo(host.grab("right_release")) > 20:
        sys.exit("a right release selected the model")
    click(1, top)
    selected = host.grab("selected")
    if gizmo(selected) < 500:
        sys.exit("no gizmo after a left release over the model")

    # Seen from here the world-aligned cube shows its X faces edge on; turned with the model, a whole face.
    host.key("t")
    world_red = colours(selected)[0]
    turned_red = colours(host.grab("model_aligned"))[0]
    if lines("Enabling Translate Component") != 1:
        sys.exit("t did not reach the edit dispatcher")
    if turned_red < 2 * world_red:
        sys.exit(f"t did not turn the gizmo to the model's axes ({world_red} -> {turned_red} red pixels)")
    host.key("t")
    back_red = colours(host.grab("world_aligned"))[0]
    if abs(back_red - world_red) > world_red // 4:
        sys.exit(f"a second t did not turn the gizmo back ({world_red} -> {back_red} red pixels)")

    # Z faces (blue): across the ground at the same height.
    blue = centre(pixels(selected, dominant(2)), "the gizmo's Z faces")
    first = drag(blue, (80, 0))
    moved = host.grab("z_dragged")
    second = position_now(centre(pixels(moved, dominant(2)), "the Z faces after the drag"))
    print("Z drag:", first, "->", second)
    if abs(second[2] - first[2]) > 1e-3 or abs(second[0] - first[0]) + abs(second[1] - first[1]) < 0.2:
        sys.exit("the Z-face drag did not keep the height while moving the model")

    # X faces (red): within the plane of constant x.
    red = centre(pixels(host.grab("before_x_drag"), dominant(0)), "the gizmo's X faces")
    third = drag(red, (0, -60))
    fourth = position_now(centre(pixels(host.grab("x_dragged"), dominant(2)), "the Z faces after the X drag"))
    print("X drag:", third, "->", fourth)
    if abs(fourth[0] - third[0]) > 1e-3 or abs(fourth[1] - third[1]) + abs(fourth[2] - third[2]) < 0.2:
        sys.exit("the X-face drag did not keep x while moving the model")

    # The cube shows mostly its green Y face; the rings are about as red and green as blue.
    cube = colours(host.grab("cube"))
    host.key("r")
    rings_image = host.grab("rings")
    rings = colours(rings_image)
    print("gizmo pixels (red, green, blue): cube", cube, "rings", rings)
    if lines("Enabling Rotate Component") != 1:
        sys.exit("r did not reach the edit dispatcher")
    if sum(rings) < 500 or sum(abs(a - b) for a, b in zip(cube, rings)) < sum(cube) // 2:
        sys.exit("r did not replace the cube faces by the rings")
    editor = os.path.join(root, "editor.osg")
    converted = os.path.join(out, "editor_converted.osgt")
    subprocess.run(["osgconv", editor, converted], check=True, capture_output=True)
    with open(converted) as text:
        content = text.read()
    for ring in ("xRotateGeode", "yRotateGeode", "zRotateGeode"):
        if ring not in content:
            sys.exit(f"editor.osg has no {ring}")

    # Back in the translate mode, a right release over the Z faces deselects. (In the rotate mode a press
    # turns the rings under the pointer, so that the release may no longer meet them.)
    host.key("t")
    wait_for(lambda: lines("Enabling Translate Component") == 3, 10, "t bringing the translate mode back")
    # The faces' picture once a frame has drawn the mode (slow frames may still show the rings at first);
    # the click goes to the face that shows most, since after the drags one face may be seen edge-on.
    faces = wait_for(lambda: (lambda image: image if gizmo(image) > 20 else None)(
        host.grab("translate_again", settle=1.0)), 10, "the translate faces drawn")
    widest = max((pixels(faces, dominant(channel)) for channel in range(3)), key=len)
    click(3, centre(widest, "the widest face"))
    wait_for(lambda: gizmo(host.grab("deselected")) <= 20, 10, "a right release over the gizmo deselecting")
    host.key("t")
    time.sleep(0.5)
    if lines("Enabling Translate Component") != 3:
        sys.exit("the edit dispatcher still has a target after the deselection")
    host.quit()
    failed = False
finally:
    host.stop(failed)
print("edit window test passed; images in", out)
