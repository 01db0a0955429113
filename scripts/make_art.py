#!/usr/bin/env python3
"""Draws the demo's pictures into content/demo/Art/ and its sounds into content/demo/Sounds/.

Each module of scripts/art/ but look.py draws one part of the demo: it defines
PICTURES (file name -> function returning a Pillow image) and may define SOUNDS
(file name -> function returning samples, see look.save_sound). look.py holds
the one palette and the helpers, so the demo keeps one look.

The output is committed; run this again after changing a drawing. Running it
twice writes the same bytes (no randomness, no time stamps in the files).
Needs Pillow (Debian: python3-pil) and the DejaVu fonts (fonts-dejavu-core).
"""
import importlib
import os
import sys

ART = os.path.join(os.path.dirname(os.path.abspath(__file__)), "art")
sys.path.insert(0, ART)

import look  # noqa: E402


def collect(attribute):
    found = {}
    for file in sorted(os.listdir(ART)):
        if not file.endswith(".py") or file == "look.py":
            continue
        module = importlib.import_module(file[:-3])
        for name, make in getattr(module, attribute, {}).items():
            if name in found:
                raise SystemExit(f"{file}: {name} is also drawn by {found[name][0]}")
            found[name] = (file, make)
    return found


def main():
    os.makedirs(look.ROOT, exist_ok=True)
    os.makedirs(look.SOUND_ROOT, exist_ok=True)
    for name, (_, draw) in collect("PICTURES").items():
        print(look.save(draw(), name))
    for name, (_, make) in collect("SOUNDS").items():
        print(look.save_sound(make(), name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
