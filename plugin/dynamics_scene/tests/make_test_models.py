#!/usr/bin/env python3
"""Writes the physics-scene tests' models with the demo models' generator:

    Crate.dae     one 1 m box body "crate" of 100 kg
    Orphans.dae   the same drawing, but the body stands for the node "ghost", which is never drawn

    make_test_models.py FOLDER
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "assets", "tools"))
import make_physics_models as models  # noqa: E402


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    crate = [models.Body("crate", 100.0, (0.0, 0.0, 0.0), [models.box(0.5, 0.5, 0.5)], models.YELLOW)]
    text = models.document("Crate", crate, [])
    ghost = '<node id="ghost" name="ghost" type="NODE"/>\n      <node id="Crate-vehicle"'
    orphans = text.replace('target="#crate"', 'target="#ghost"').replace('<node id="Crate-vehicle"', ghost, 1)
    for name, content in (("Crate.dae", text), ("Orphans.dae", orphans)):
        with open(os.path.join(folder, name), "w", encoding="utf-8", newline="\n") as out:
            out.write(content)
    return 0


if __name__ == "__main__":
    sys.exit(main())
