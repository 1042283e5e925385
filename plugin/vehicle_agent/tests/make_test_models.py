#!/usr/bin/env python3
"""Writes the vehicle-agent tests' model folders with the demo models' generator, under
FOLDER/assets/visualizers/models/physics/:

    Crate/Crate.dae      one 1 m box body "crate" under the second top node; no agent file
    Single/Single.dae    the same without the first top node, so the top group has one child

    make_test_models.py FOLDER
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "assets", "tools"))
import make_physics_models as models  # noqa: E402


def main():
    folder = os.path.join(sys.argv[1], "assets", "visualizers", "models", "physics")
    crate = [models.Body("crate", 100.0, (0.0, 0.0, 0.0), [models.box(0.5, 0.5, 0.5)], models.YELLOW)]
    text = models.document("Crate", crate, [])
    single = models.document("Single", crate, []).replace(
        '<node id="Single-environment" name="Single-environment" type="NODE"/>\n', "")
    for name, content in (("Crate", text), ("Single", single)):
        os.makedirs(os.path.join(folder, name), exist_ok=True)
        with open(os.path.join(folder, name, name + ".dae"), "w", encoding="utf-8", newline="\n") as out:
            out.write(content)
    return 0


if __name__ == "__main__":
    sys.exit(main())
