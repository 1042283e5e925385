#!/usr/bin/env python3
"""Writes the demo vehicles as COLLADA 1.4.1 files with both a visual scene and physics.

Usage: make_demo_vehicles.py OUTPUT_FOLDER
Writes OUTPUT_FOLDER/Excavator/Excavator.dae and OUTPUT_FOLDER/Tank/Tank.dae. Every body is a named node
holding one box per physics shape; shapes keep their order (the bucket's first box is its main box, the
five after it the entrance boxes).
"""
import os
import sys
from xml.sax.saxutils import quoteattr

# name: (node position, mass, [(half extents, offset in the body)])
EXCAVATOR_BODIES = [
    ("hull", (0.0, 0.0, 0.45), 8000.0, [((1.3, 1.9, 0.45), (0.0, 0.0, 0.0))]),
    ("cab", (0.0, 0.0, 1.5), 3000.0, [((1.0, 1.0, 0.6), (0.0, 0.0, 0.0))]),
    ("arm1", (0.0, 2.5, 2.4), 500.0, [((0.15, 1.5, 0.15), (0.0, 0.0, 0.0))]),
    ("arm2", (0.0, 5.0, 2.4), 300.0, [((0.12, 1.0, 0.12), (0.0, 0.0, 0.0))]),
    ("bucket", (0.0, 6.35, 2.4), 200.0, [
        ((0.5, 0.35, 0.3), (0.0, 0.0, 0.0)),
        ((0.45, 0.05, 0.05), (0.0, -0.35, 0.3)),
        ((0.05, 0.3, 0.05), (-0.45, 0.0, 0.3)),
        ((0.05, 0.3, 0.05), (0.45, 0.0, 0.3)),
        ((0.45, 0.05, 0.05), (0.0, 0.35, 0.3)),
        ((0.45, 0.3, 0.02), (0.0, 0.0, -0.28)),
    ]),
]
# name: (body A, body B, joint point in the world, free axis index, lower and upper limit in degrees)
EXCAVATOR_JOINTS = [
    ("base_groupConstraint1", "hull", "cab", (0.0, 0.0, 0.9), 2, (-179.0, 179.0)),
    ("arm1_groupConstraint1", "cab", "arm1", (0.0, 1.0, 2.4), 0, (-45.0, 45.0)),
    ("arm2_groupConstraint1", "arm1", "arm2", (0.0, 4.0, 2.4), 0, (-60.0, 60.0)),
    ("bucket_groupConstraint1", "arm2", "bucket", (0.0, 6.0, 2.4), 0, (-90.0, 60.0)),
]

TANK_BODIES = [
    ("hull", (0.0, 0.0, 0.6), 20000.0, [((1.5, 3.0, 0.6), (0.0, 0.0, 0.0))]),
    ("turret", (0.0, 0.0, 1.5), 4000.0, [((1.0, 1.2, 0.3), (0.0, 0.0, 0.0))]),
    ("cannon", (0.0, 2.7, 1.5), 500.0, [((0.1, 1.5, 0.1), (0.0, 0.0, 0.0))]),
]
TANK_JOINTS = [
    ("turretConstraint", "hull", "turret", (0.0, 0.0, 1.2), 2, (-179.0, 179.0)),
    ("cannonConstraint", "turret", "cannon", (0.0, 1.2, 1.5), 0, (-10.0, 20.0)),
]

# The eight corners and twelve triangles of a unit box.
CORNERS = [(x, y, z) for z in (-1, 1) for y in (-1, 1) for x in (-1, 1)]
TRIANGLES = [0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
             2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5]


def numbers(values):
    return " ".join(repr(float(v)) for v in values)


def box_geometry(gid, half):
    positions = [c * h for corner in CORNERS for c, h in zip(corner, half)]
    return f"""    <geometry id="{gid}">
      <mesh>
        <source id="{gid}_positions">
          <float_array id="{gid}_array" count="24">{numbers(positions)}</float_array>
          <technique_common>
            <accessor source="#{gid}_array" count="8" stride="3">
              <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
            </accessor>
          </technique_common>
        </source>
        <vertices id="{gid}_vertices"><input semantic="POSITION" source="#{gid}_positions"/></vertices>
        <triangles count="12"><input semantic="VERTEX" source="#{gid}_vertices" offset="0"/>
          <p>{" ".join(str(i) for i in TRIANGLES)}</p>
        </triangles>
      </mesh>
    </geometry>
"""


def vehicle(bodies, joints):
    geometries, nodes, rigid_bodies, constraints, instances = [], [], [], [], []
    where = {name: position for name, position, _, _ in bodies}
    for name, position, mass, shapes in bodies:
        shape_nodes, shape_elements = [], []
        for index, (half, offset) in enumerate(shapes):
            gid = f"{name}_box{index}"
            geometries.append(box_geometry(gid, half))
            shape_nodes.append(f'        <node id="{gid}_node" name="{gid}"><translate>{numbers(offset)}</translate>'
                               f'<instance_geometry url="#{gid}"/></node>\n')
            translate = f"<translate>{numbers(offset)}</translate>" if any(offset) else ""
            shape_elements.append(f"          <shape><box><half_extents>{numbers(half)}</half_extents></box>"
                                  f"{translate}</shape>\n")
        nodes.append(f'      <node id="{name}" name={quoteattr(name)}>\n'
                     f'        <translate>{numbers(position)}</translate>\n{"".join(shape_nodes)}      </node>\n')
        rigid_bodies.append(f"""      <rigid_body sid="rb_{name}" name={quoteattr(name)}>
        <technique_common>
          <dynamic>true</dynamic>
          <mass>{mass!r}</mass>
{"".join(shape_elements)}        </technique_common>
      </rigid_body>
""")
        instances.append(f'        <instance_rigid_body body="rb_{name}" target="#{name}"/>\n')
    for name, a, b, point, axis, (lower, upper) in joints:
        low, high = [0.0, 0.0, 0.0], [0.0, 0.0, 0.0]
        low[axis], high[axis] = lower, upper
        in_a = [p - q for p, q in zip(point, where[a])]
        in_b = [p - q for p, q in zip(point, where[b])]
        constraints.append(f"""      <rigid_constraint sid="{name}" name="{name}">
        <ref_attachment rigid_body="rb_{a}"><translate>{numbers(in_a)}</translate></ref_attachment>
        <attachment rigid_body="rb_{b}"><translate>{numbers(in_b)}</translate></attachment>
        <technique_common>
          <enabled>true</enabled>
          <interpenetrate>true</interpenetrate>
          <limits>
            <swing_cone_and_twist><min>{numbers(low)}</min><max>{numbers(high)}</max></swing_cone_and_twist>
            <linear><min>0 0 0</min><max>0 0 0</max></linear>
          </limits>
        </technique_common>
      </rigid_constraint>
""")
    return f"""<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><unit name="meter" meter="1"/><up_axis>Z_UP</up_axis></asset>
  <library_geometries>
{"".join(geometries)}  </library_geometries>
  <library_visual_scenes>
    <visual_scene id="visual_scene">
{"".join(nodes)}    </visual_scene>
  </library_visual_scenes>
  <library_physics_models>
    <physics_model id="physics_model">
{"".join(rigid_bodies)}{"".join(constraints)}    </physics_model>
  </library_physics_models>
  <library_physics_scenes>
    <physics_scene id="physics_scene">
      <instance_physics_model url="#physics_model">
{"".join(instances)}      </instance_physics_model>
    </physics_scene>
  </library_physics_scenes>
  <scene>
    <instance_physics_scene url="#physics_scene"/>
    <instance_visual_scene url="#visual_scene"/>
  </scene>
</COLLADA>
"""


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for name, bodies, joints in (("Excavator", EXCAVATOR_BODIES, EXCAVATOR_JOINTS),
                                 ("Tank", TANK_BODIES, TANK_JOINTS)):
        folder = os.path.join(sys.argv[1], name)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name + ".dae"), "w", encoding="utf-8") as out:
            out.write(vehicle(bodies, joints))


if __name__ == "__main__":
    main()
