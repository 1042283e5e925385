#!/usr/bin/env python3
"""Writes the demo vehicle models: COLLADA 1.4.1 files with a visual scene and the physics of each vehicle.

Each vehicle faces +Y with Z up. Every body is a named node under the second top-level node (an identity
transform that the vehicle agent takes over), drawn as the union of its collision shapes, so what is seen is
what collides. Joint frames sit at the pivots with the world's axes; a hinge turns about one of them.

    make_physics_models.py [--output FOLDER]   write <FOLDER>/<Vehicle>/<Vehicle>.dae (default: beside this
                                               script, ../visualizers/models/physics)
    make_physics_models.py --describe          print each body's mass and each joint's axis and limits
"""

import argparse
import math
import os
import sys

# A shape: kind "box" (half extents) or "cylinder" (radius, half height, along the shape's Y), placed in the
# body frame by a translation and an optional rotation (axis, degrees).


class Shape:
    def __init__(self, kind, size, at=(0.0, 0.0, 0.0), rotate=None):
        self.kind, self.size, self.at, self.rotate = kind, size, at, rotate


def box(hx, hy, hz, at=(0.0, 0.0, 0.0)):
    return Shape("box", (hx, hy, hz), at)


def cylinder(radius, half_height, at=(0.0, 0.0, 0.0), rotate=None):
    return Shape("cylinder", (radius, half_height), at, rotate)


class Body:
    """A rigid body laid out in a frame at `at` in the vehicle, turned by `turn` (axis, degrees). The physics
    puts a body's centre of mass at its node, so the node moves to the shapes' centroid (by volume) and the
    shapes are given relative to it."""

    def __init__(self, name, mass, at, shapes, colour, turn=None):
        self.name, self.mass, self.colour, self.rotate = name, mass, colour, turn
        volumes = [volume(s) for s in shapes]
        centroid = tuple(sum(v * s.at[i] for v, s in zip(volumes, shapes)) / sum(volumes) for i in range(3))
        self.at = add(at, rotate(centroid, turn[0], turn[1]) if turn else centroid)
        self.shapes = [Shape(s.kind, s.size, sub(s.at, centroid), s.rotate) for s in shapes]


def volume(shape):
    if shape.kind == "box":
        return 8.0 * shape.size[0] * shape.size[1] * shape.size[2]
    return math.pi * shape.size[0] ** 2 * 2.0 * shape.size[1]


class Hinge:
    """A revolute constraint about the vehicle's X, Y or Z axis (0, 1, 2) through `pivot`; limits in degrees,
    None for a hinge that turns freely. A hinge turned by its motor has a drive: the motor's maximum impulse per
    physics substep (1/300 s) in N m s; hinges moved by their limits have none. A reversed hinge turns about the
    negative axis: its frames are half a turn about Z from the vehicle's axes (for hinges about X or Y)."""

    def __init__(self, name, parent, child, pivot, axis, limits, drive=None, reversed=False):
        self.name, self.parent, self.child, self.pivot, self.axis, self.limits = name, parent, child, pivot, axis, limits
        self.drive, self.reversed = drive, reversed


YELLOW = (0.85, 0.65, 0.1)
DARK = (0.15, 0.15, 0.15)
STEEL = (0.45, 0.45, 0.5)
OLIVE = (0.33, 0.4, 0.2)


def excavator():
    pivot_boom = (0.3, 1.2, 1.5)
    boom_angle, stick_angle = 35.0, -70.0
    pivot_stick = add(pivot_boom, rotate_x((0.0, 3.2, 0.0), boom_angle))
    pivot_bucket = add(pivot_stick, rotate_x((0.0, 2.2, 0.0), stick_angle))
    bodies = [
        Body("hull", 12000.0, (0.0, 0.0, 0.0),
             [box(0.3, 2.0, 0.4, (-1.1, 0.0, 0.4)), box(0.3, 2.0, 0.4, (1.1, 0.0, 0.4)),
              box(0.8, 1.5, 0.25, (0.0, 0.0, 0.55))], DARK),
        Body("cab", 6000.0, (0.0, 0.0, 0.9),
             [box(1.2, 1.6, 0.2, (0.0, -0.2, 0.2)), box(0.5, 0.6, 0.7, (-0.6, 0.7, 1.1)),
              box(1.1, 0.4, 0.4, (0.0, -1.4, 0.8))], YELLOW),
        Body("arm1", 1500.0, pivot_boom, [box(0.18, 1.6, 0.2, (0.0, 1.6, 0.0))], YELLOW, ((1, 0, 0), boom_angle)),
        Body("arm2", 800.0, pivot_stick, [box(0.15, 1.1, 0.15, (0.0, 1.1, 0.0))], YELLOW,
             ((1, 0, 0), stick_angle)),
        # Shape 0 is the bucket's main box: its -Y face cuts, its top edge on that face takes in the soil.
        # Shapes 1 to 5 (lip, back, sides, top) shape the entrance; the lip's top -Y edge is the entrance.
        Body("bucket", 400.0, pivot_bucket,
             [box(0.45, 0.35, 0.3, (0.0, 0.0, -0.4)), box(0.45, 0.1, 0.05, (0.0, -0.45, -0.65)),
              box(0.45, 0.05, 0.3, (0.0, 0.4, -0.4)), box(0.05, 0.35, 0.3, (-0.5, 0.0, -0.4)),
              box(0.05, 0.35, 0.3, (0.5, 0.0, -0.4)), box(0.45, 0.35, 0.05, (0.0, 0.0, -0.05))], STEEL),
    ]
    hinges = [
        Hinge("base_groupConstraint1", "hull", "cab", (0.0, 0.0, 0.9), 2, (-180.0, 180.0)),
        Hinge("arm1_groupConstraint1", "cab", "arm1", pivot_boom, 0, (-35.0, 25.0)),
        Hinge("arm2_groupConstraint1", "arm1", "arm2", pivot_stick, 0, (-40.0, 50.0)),
        Hinge("bucket_groupConstraint1", "arm2", "bucket", pivot_bucket, 0, (-60.0, 60.0)),
    ]
    return "Excavator", bodies, hinges


# The tank's drives: the turret's turns it against its damping, the cannon's lifts the barrel against gravity.
TURRET_DRIVE = 10.0
CANNON_DRIVE = 30.0


def tank():
    turret_at, cannon_at = (0.0, -0.2, 1.3), (0.0, 0.8, 1.65)
    bodies = [
        Body("hull", 8000.0, (0.0, 0.0, 0.0),
             [box(0.35, 2.5, 0.45, (-1.35, 0.0, 0.45)), box(0.35, 2.5, 0.45, (1.35, 0.0, 0.45)),
              box(1.0, 2.6, 0.4, (0.0, 0.0, 0.9))], OLIVE),
        Body("turret", 2000.0, turret_at,
             [cylinder(1.0, 0.3, (0.0, 0.0, 0.3), ((1, 0, 0), 90.0)), box(0.6, 0.4, 0.25, (0.0, -1.1, 0.3))], OLIVE),
        Body("cannon", 300.0, cannon_at, [box(0.25, 0.15, 0.2), cylinder(0.08, 1.5, (0.0, 1.5, 0.0))], DARK),
    ]
    hinges = [
        Hinge("turretConstraint", "hull", "turret", turret_at, 2, None, drive=TURRET_DRIVE),
        # About -X, so that the cannon rises at negative angles, as "cannonUp" drives it.
        Hinge("cannonConstraint", "turret", "cannon", cannon_at, 0, (-20.0, 10.0), drive=CANNON_DRIVE, reversed=True),
    ]
    return "Tank", bodies, hinges


# ---- small vector and rotation helpers (rotations are about a principal axis) ----

def add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def rotate(v, axis, degrees):
    """v turned by degrees about the unit principal axis (a tuple with one 1)."""
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    x, y, z = v
    if axis == (1, 0, 0):
        return (x, c * y - s * z, s * y + c * z)
    if axis == (0, 1, 0):
        return (c * x + s * z, y, -s * x + c * z)
    return (c * x - s * y, s * x + c * y, z)


def rotate_x(v, degrees):
    return rotate(v, (1, 0, 0), degrees)


def to_body(body, point):
    """A vehicle point in the body's frame."""
    local = sub(point, body.at)
    return rotate(local, body.rotate[0], -body.rotate[1]) if body.rotate else local


def number(v):
    text = "%.6f" % v
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def numbers(values):
    return " ".join(number(v) for v in values)


# ---- visual geometry: the shapes' surfaces in the body frame ----

def place(shape, p):
    if shape.rotate:
        p = rotate(p, shape.rotate[0], shape.rotate[1])
    return add(p, shape.at)


def surface(shape):
    """Triangles of a shape as (three corners, normal) in the body frame, outward facing."""
    if shape.kind == "box":
        hx, hy, hz = shape.size
        faces = []
        for axis in range(3):
            for sign in (1.0, -1.0):
                normal = [0.0, 0.0, 0.0]
                normal[axis] = sign
                u, v = (axis + 1) % 3, (axis + 2) % 3
                corners = []
                for a, b in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                    p = [0.0, 0.0, 0.0]
                    p[axis], p[u], p[v] = sign, a * sign, b
                    corners.append((p[0] * hx, p[1] * hy, p[2] * hz))
                faces.append((corners, tuple(normal)))
        triangles = []
        for corners, normal in faces:
            triangles.append(((corners[0], corners[1], corners[2]), normal))
            triangles.append(((corners[0], corners[2], corners[3]), normal))
    else:
        radius, half = shape.size
        segments = 16
        triangles = []
        for k in range(segments):
            a0, a1 = 2 * math.pi * k / segments, 2 * math.pi * (k + 1) / segments
            p0 = (radius * math.cos(a0), radius * math.sin(a0))
            p1 = (radius * math.cos(a1), radius * math.sin(a1))
            # Along Y: x and z go round, y spans the height.
            b0, b1 = (p0[0], -half, p0[1]), (p1[0], -half, p1[1])
            t0, t1 = (p0[0], half, p0[1]), (p1[0], half, p1[1])
            am = (a0 + a1) / 2
            side = (math.cos(am), 0.0, math.sin(am))
            triangles.append(((b0, t1, b1), side))
            triangles.append(((b0, t0, t1), side))
            triangles.append((((0.0, half, 0.0), t1, t0), (0.0, 1.0, 0.0)))
            triangles.append((((0.0, -half, 0.0), b0, b1), (0.0, -1.0, 0.0)))
    result = []
    for corners, normal in triangles:
        placed = tuple(place(shape, c) for c in corners)
        turned = rotate(normal, shape.rotate[0], shape.rotate[1]) if shape.rotate else normal
        result.append((placed, turned))
    return result


def geometry(body):
    triangles = [t for shape in body.shapes for t in surface(shape)]
    positions = [c for corners, _ in triangles for c in corners]
    normals = [n for _, n in triangles]
    name = body.name
    indices = []
    for t in range(len(triangles)):
        for corner in range(3):
            indices += [3 * t + corner, t]
    return f"""    <geometry id="{name}-mesh" name="{name}-mesh">
      <mesh>
        <source id="{name}-positions">
          <float_array id="{name}-positions-array" count="{3 * len(positions)}">{numbers(v for p in positions for v in p)}</float_array>
          <technique_common>
            <accessor source="#{name}-positions-array" count="{len(positions)}" stride="3">
              <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
            </accessor>
          </technique_common>
        </source>
        <source id="{name}-normals">
          <float_array id="{name}-normals-array" count="{3 * len(normals)}">{numbers(v for n in normals for v in n)}</float_array>
          <technique_common>
            <accessor source="#{name}-normals-array" count="{len(normals)}" stride="3">
              <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
            </accessor>
          </technique_common>
        </source>
        <vertices id="{name}-vertices">
          <input semantic="POSITION" source="#{name}-positions"/>
        </vertices>
        <triangles material="{name}-surface" count="{len(triangles)}">
          <input semantic="VERTEX" source="#{name}-vertices" offset="0"/>
          <input semantic="NORMAL" source="#{name}-normals" offset="1"/>
          <p>{" ".join(str(i) for i in indices)}</p>
        </triangles>
      </mesh>
    </geometry>
"""


def node_transform(body):
    angle = body.rotate[1] if body.rotate else 0.0
    axis = body.rotate[0] if body.rotate else (1, 0, 0)
    # A row-major matrix, so that the node is read as one transform.
    columns = [rotate(e, axis, angle) for e in ((1, 0, 0), (0, 1, 0), (0, 0, 1))]
    rows = [[columns[c][r] for c in range(3)] + [body.at[r]] for r in range(3)] + [[0, 0, 0, 1]]
    return numbers(v for row in rows for v in row)


# ---- the document ----

def frame(body, hinge):
    """translate and rotate elements of the hinge's frame at its pivot in body's frame: the vehicle's axes, turned
    half a turn about Z for a reversed hinge."""
    text = f"<translate>{numbers(to_body(body, hinge.pivot))}</translate>"
    if body.rotate:
        text += f"<rotate>{numbers(body.rotate[0])} {number(-body.rotate[1])}</rotate>"
    if hinge.reversed:
        text += "<rotate>0 0 1 180</rotate>"
    return text


def limits_text(hinge):
    low, high = ["0", "0", "0"], ["0", "0", "0"]
    if hinge.limits is None:
        low[hinge.axis], high[hinge.axis] = "-INF", "INF"
    else:
        low[hinge.axis], high[hinge.axis] = number(hinge.limits[0]), number(hinge.limits[1])
    return " ".join(low), " ".join(high)


def shape_text(shape):
    if shape.kind == "box":
        geometry_text = f"<box><half_extents>{numbers(shape.size)}</half_extents></box>"
    else:
        radius, half = shape.size
        geometry_text = (f"<cylinder><height>{number(2 * half)}</height>"
                         f"<radius>{number(radius)} {number(radius)}</radius></cylinder>")
    transform = ""
    if any(shape.at):
        transform += f"<translate>{numbers(shape.at)}</translate>"
    if shape.rotate:
        transform += f"<rotate>{numbers(shape.rotate[0])} {number(shape.rotate[1])}</rotate>"
    return f"          <shape>{geometry_text}{transform}</shape>\n"


def drive_text(hinge):
    if hinge.drive is None:
        return ""
    return f"""        <extra>
          <technique profile="quorvis"><max_motor_impulse>{number(hinge.drive)}</max_motor_impulse></technique>
        </extra>
"""


def document(vehicle, bodies, hinges):
    by_name = {b.name: b for b in bodies}
    effects = "".join(
        f"""    <effect id="{b.name}-effect">
      <profile_COMMON><technique sid="common"><phong>
        <diffuse><color>{numbers(b.colour)} 1</color></diffuse>
        <specular><color>0.2 0.2 0.2 1</color></specular><shininess><float>20</float></shininess>
      </phong></technique></profile_COMMON>
    </effect>
""" for b in bodies)
    materials = "".join(
        f'    <material id="{b.name}-material" name="{b.name}-material">'
        f'<instance_effect url="#{b.name}-effect"/></material>\n' for b in bodies)
    nodes = "".join(
        f"""        <node id="{b.name}" name="{b.name}" type="NODE">
          <matrix>{node_transform(b)}</matrix>
          <instance_geometry url="#{b.name}-mesh">
            <bind_material><technique_common>
              <instance_material symbol="{b.name}-surface" target="#{b.name}-material"/>
            </technique_common></bind_material>
          </instance_geometry>
        </node>
""" for b in bodies)
    rigid_bodies = "".join(
        f"""      <rigid_body sid="{b.name}" name="{b.name}">
        <technique_common>
          <dynamic>true</dynamic>
          <mass>{number(b.mass)}</mass>
          <instance_physics_material url="#{vehicle}-steel"/>
{"".join(shape_text(s) for s in b.shapes)}        </technique_common>
      </rigid_body>
""" for b in bodies)
    constraints = ""
    for h in hinges:
        low, high = limits_text(h)
        constraints += f"""      <rigid_constraint sid="{h.name}" name="{h.name}">
        <ref_attachment rigid_body="{h.parent}">{frame(by_name[h.parent], h)}</ref_attachment>
        <attachment rigid_body="{h.child}">{frame(by_name[h.child], h)}</attachment>
        <technique_common>
          <enabled>true</enabled>
          <interpenetrate>true</interpenetrate>
          <limits>
            <swing_cone_and_twist><min>{low}</min><max>{high}</max></swing_cone_and_twist>
            <linear><min>0 0 0</min><max>0 0 0</max></linear>
          </limits>
        </technique_common>
{drive_text(h)}      </rigid_constraint>
"""
    instances = "".join(f'        <instance_rigid_body body="{b.name}" target="#{b.name}"/>\n' for b in bodies)
    instances += "".join(f'        <instance_rigid_constraint constraint="{h.name}"/>\n' for h in hinges)
    return f"""<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset>
    <contributor><authoring_tool>make_physics_models.py</authoring_tool></contributor>
    <created>2026-01-01T00:00:00Z</created>
    <modified>2026-01-01T00:00:00Z</modified>
    <unit name="meter" meter="1"/>
    <up_axis>Z_UP</up_axis>
  </asset>
  <library_effects>
{effects}  </library_effects>
  <library_materials>
{materials}  </library_materials>
  <library_geometries>
{"".join(geometry(b) for b in bodies)}  </library_geometries>
  <library_visual_scenes>
    <visual_scene id="{vehicle}-scene" name="{vehicle}">
      <node id="{vehicle}-environment" name="{vehicle}-environment" type="NODE"/>
      <node id="{vehicle}-vehicle" name="{vehicle}-vehicle" type="NODE">
        <matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>
{nodes}      </node>
    </visual_scene>
  </library_visual_scenes>
  <library_physics_materials>
    <physics_material id="{vehicle}-steel" name="{vehicle}-steel">
      <technique_common>
        <dynamic_friction>0.8</dynamic_friction><restitution>0</restitution><static_friction>0.9</static_friction>
      </technique_common>
    </physics_material>
  </library_physics_materials>
  <library_physics_models>
    <physics_model id="{vehicle}-physics" name="{vehicle}">
{rigid_bodies}{constraints}    </physics_model>
  </library_physics_models>
  <library_physics_scenes>
    <physics_scene id="{vehicle}-physics-scene">
      <instance_physics_model url="#{vehicle}-physics">
{instances}      </instance_physics_model>
      <technique_common><gravity>0 0 -9.8</gravity><time_step>0.00333333</time_step></technique_common>
    </physics_scene>
  </library_physics_scenes>
  <scene>
    <instance_physics_scene url="#{vehicle}-physics-scene"/>
    <instance_visual_scene url="#{vehicle}-scene"/>
  </scene>
</COLLADA>
"""


def describe(vehicle, bodies, hinges):
    """One line per body ("body NAME MASS SHAPES") and per hinge ("hinge NAME PARENT CHILD AXIS LOW HIGH DRIVE",
    limits in degrees or "free", drive 0 for none)."""
    lines = [f"body {vehicle} {b.name} {number(b.mass)} {len(b.shapes)}" for b in bodies]
    for h in hinges:
        limits = "free" if h.limits is None else numbers(h.limits)
        lines.append(f"hinge {vehicle} {h.name} {h.parent} {h.child} {h.axis} {limits} {number(h.drive or 0.0)}")
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    default = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "visualizers", "models", "physics")
    parser.add_argument("--output", default=default, help="folder of the vehicle folders")
    parser.add_argument("--describe", action="store_true", help="print the bodies and joints instead")
    args = parser.parse_args()
    for vehicle, bodies, hinges in (excavator(), tank()):
        if args.describe:
            print("\n".join(describe(vehicle, bodies, hinges)))
            continue
        folder = os.path.join(args.output, vehicle)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, vehicle + ".dae"), "w", encoding="utf-8", newline="\n") as out:
            out.write(document(vehicle, bodies, hinges))
    return 0


if __name__ == "__main__":
    sys.exit(main())
