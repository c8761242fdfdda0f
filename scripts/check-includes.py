#!/usr/bin/env python3
"""Holds every #include "..." in src/ to the layer order of the model.

A file may include headers of its own folder and of folders on lower levels
of the table below, nothing else. Folders on one line are one level and may
not include each other; folders joined with '+' are one unit and include each
other freely. A folder named in ONLY reaches just the lower folders listed for
it. "effects" is the files directly in src/effects/. A header named
*_p.h belongs to its folder alone. Every quoted include names its folder from
src/ ("foundation/gl/gl_renderer.h", never a bare "gl_renderer.h").
tests/ and bench/ may include anything and are not checked.

Usage: scripts/check-includes.py   (exit status 1 when an include breaks a rule)
"""
import os
import re
import sys

# Lowest first. Adding a folder is one line (or one word on a line). Folders
# that do not exist yet are fine; a folder of src/ missing here is an error.
LAYERS = """
quorvane                       # generated into the build folder: version.h
foundation/io
foundation/geometry
foundation/raster
foundation/mesh  foundation/fill  foundation/text  foundation/imagefile
foundation/gl
paint  effects/core
figures/text
figures/animation+figures/decorations+figures/kinds+figures/editing
scene
tools/painter
effects  effects/sfx  imagefx+imagefx/matting  tools+tools/paint+tools/extract  media  simctl
imagefx/filters                # the paint filters use the blur of imagefx
builtins
ui                             # the window layer's controls and panel bases
app/simctl                     # the live controls the simulated controls are taken from
app/core
app/panels/decoration  app/panels/colour
app/canvas  app/sound  app/timeline  app/panels
app/export  app/import  app/dialogs  app/capture
app/commands
app/shell
cli  app  player
"""

# Folders that may include only some of the folders below them: the control
# kit knows the foundation and the scene its option panel base observes,
# never a figure kind, a tool or an effect; the program's panels and pages
# that do are in app/panels.
ONLY = {
    "ui": ("foundation/io", "foundation/geometry", "foundation/raster", "foundation/mesh",
           "foundation/fill", "foundation/text", "foundation/imagefile", "foundation/gl", "scene"),
}

# Includes that break a rule and wait for their fix, as (file, header). Each
# is printed as a warning; an entry whose include has gone is an error, so
# the list only shrinks.
KNOWN: set[tuple[str, str]] = {
    # The curve editor of the particle channels edits the over-life curve,
    # which lives with the particle effect.
    ("src/ui/graph_table_ctrl.h", "effects/sfx/over_life_curve.h"),
}

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_layers(text):
    """folder -> (level, unit): the unit is the '+'-joined group it is in."""
    table = {}
    for level, line in enumerate(l for l in text.splitlines() if l.split("#")[0].strip()):
        for unit in line.split("#")[0].split():
            for folder in unit.split("+"):
                table[folder] = (level, unit)
    return table


def why_not(table, origin, target, header):
    """None when origin may include header (in folder target), else the reason."""
    if "/" not in header:
        return "a bare name: name the folder from src/"
    if target not in table:
        return f"{target} is not in the layer table of {os.path.basename(__file__)}"
    if header.endswith("_p.h") and target != origin:
        return f"a private header of {target}"
    if target == origin:
        return None
    origin_level, origin_unit = table[origin]
    target_level, target_unit = table[target]
    if target_unit == origin_unit:
        return None
    if target_level < origin_level:
        if origin in ONLY and target not in ONLY[origin]:
            return f"{origin} may include only {', '.join(ONLY[origin])}"
        return None
    if target_level == origin_level:
        return f"{target} is on the same level as {origin}"
    return f"{target} is above {origin}"


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    os.chdir(root)
    table = read_layers(LAYERS)
    known = set(KNOWN)
    problems, waiting = [], []
    for folder, _, files in sorted(os.walk("src")):
        origin = os.path.relpath(folder, "src")
        sources = sorted(f for f in files if f.endswith(SOURCE_SUFFIXES))
        if sources and origin not in table:
            problems.append(f"{folder}: {origin} is not in the layer table of "
                            f"{os.path.basename(__file__)}")
            continue
        for name in sources:
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    header = os.path.normpath(match.group(1))
                    reason = why_not(table, origin, os.path.dirname(header), header)
                    if not reason:
                        continue
                    message = f"{path}:{number}: {origin} includes {header} ({reason})"
                    if (path, header) in known:
                        known.discard((path, header))
                        waiting.append(message)
                    else:
                        problems.append(message)
    problems += [f"{path}: no longer includes {header}: remove it from KNOWN" for path, header in known]
    for message in waiting:
        print(f"{message} [known, waiting for its fix]")
    for problem in problems:
        print(problem)
    if problems:
        print(f"check-includes: {len(problems)} include(s) break the layer order", file=sys.stderr)
        return 1
    print("check-includes: every include in src/ follows the layer order"
          + (f" but {len(waiting)} known one(s)" if waiting else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
