#!/usr/bin/python3
"""Validates content files against the schema `lantern schema` generates.

validate_content.py LANTERN DEMO_DIR BROKEN_DIR

Every JSON file of the demo tree must pass, checked against the schema of its
kind and against the schema's root (which tells the kinds apart by shape). The
broken-content corpus: its base tree passes, and each case fails unless it is
listed below as beyond what a schema can say.
"""
import json
import math
import os
import subprocess
import shutil
import sys
import tempfile

try:
    import jsonschema
except ImportError:
    sys.exit("validate_content.py: Python's jsonschema is missing (Debian python3-jsonschema; scripts/deps.sh installs it)")

# Cases whose fault no schema can see, and why.
BEYOND_A_SCHEMA = {
    "not-json": "not JSON: the parser refuses it before any schema",
    "save-name-climbs": "a save name the game refuses where it uses it (a text rule)",
    "pack-name-parent": "a pack name the game refuses where it uses it (a text rule)",
    # An atlas's picture is a file of the tree, its bounds and names are checked against each other and the
    # picture's pixels, and its tag against every other atlas: only `lantern check` sees the whole tree.
    "atlas-picture-outside": "a picture path (the registry knows it as text, not as a path of the tree)",
    "atlas-picture-unreadable": "a picture that does not decode",
    "atlas-pixels-per-unit": "a bound on a number, which the registry does not record",
    "atlas-region-no-size": "a region's size, a bound the registry does not record",
    "atlas-region-outside": "a region against the picture's size",
    "atlas-region-twice": "names unique across a list",
    "atlas-sprite-no-region": "a region named in another file",
    "atlas-sprite-no-tag": "a tag named in another file",
    "atlas-tag-empty": "a text's length, a bound the registry does not record",
    "atlas-tag-twice": "tags unique across files",
    "picture-missing": "a picture file that is not there",
    "picture-not-decoding": "a picture file that does not decode",
    "sound-missing": "a sound file that is not there",
    "sound-not-decoding": "a sound file that does not decode",
}


# Faults of the kinds a schema speaks of, each a file laid over the corpus's
# base tree: the schema must refuse it, and `lantern check` must report it too.
def scene(components):
    return {"name": "Level", "objects": [{"id": "lamp", "name": "Lamp", "components": components}]}


SCHEMA_FAULTS = {
    "an unknown component field": ("scenes/Level.json", scene([{"type": "DebugLog", "mesage": "lit"}])),
    "an unknown component type": ("scenes/Level.json", scene([{"type": "DebugLogger"}])),
    "a choice by a name it lacks": ("scenes/Level.json", scene([{"type": "Rigidbody2D", "bodyType": "Floating"}])),
    "a call of an operation the target lacks": ("scenes/Level.json", scene([
        {"type": "DebugLog"},
        {"type": "Button", "onClick": [{"target": "lamp", "component": "DebugLog", "call": "Shout"}]}])),
    "a call with an argument of the wrong kind": ("scenes/Level.json", scene([
        {"type": "DebugLog"},
        {"type": "Button", "onClick": [{"target": "lamp", "component": "DebugLog", "call": "Log", "arg": 5}]}])),
    "a record with an unknown field": ("scenes/Level.json", scene([
        {"type": "Dropdown", "options": [{"txt": "One"}]}])),
    "a point with one number": ("scenes/Level.json", scene([{"type": "BoxCollider2D", "size": [1]}])),
    "an object key the loader does not know": ("scenes/Level.json", {
        "name": "Level", "objects": [{"id": "lamp", "nmae": "Lamp"}]}),
    "an unknown data asset type": ("Resources/Items/Key.json", {"type": "Itm"}),
    "a data asset field of the wrong kind": ("Resources/Items/Key.json", {"type": "Item", "_Name": 7}),
    "an asset reference that leaves the tree": ("Resources/Items/Key.json", {
        "type": "Item", "_CompareWith": {"asset": "../Items/Key"}}),
}

# Forms the loader takes that are rarer in the demo: the schema must let each
# through, and `lantern check` must find nothing wrong with it either.
SCHEMA_FORMS = {
    "a call naming a base component type": ("scenes/Level.json", scene([
        {"type": "BoxCollider2D"},
        {"type": "Button", "onClick": [{"target": "lamp", "component": "Collider2D", "call": "set_isTrigger",
                                        "arg": True}]}])),
    "a choice by number, a colour in hex, a plain rotation": ("scenes/Level.json", {
        "$schema": "../lantern.schema.json", "name": "Level", "objects": [
            {"id": "lamp", "name": "Lamp", "transform": {"rotation": 90, "position": [1, 2]},
             "components": [{"type": "Rigidbody2D", "bodyType": 1}, {"type": "Image", "color": "#FF800080"}]}]}),
    "an event's own value passed on": ("scenes/Level.json", scene([
        {"type": "DebugLog"},
        {"type": "Button", "onClick": [{"target": "lamp", "component": "DebugLog", "call": "Log", "dynamic": True}]}])),
    "a data asset naming its schema": ("Resources/Items/Key.json", {
        "$schema": "../../lantern.schema.json", "type": "Item", "_Name": "Key", "_CompareWith": None}),
}


def kind_of(rel):
    if rel == "catalog.json":
        return "catalog"
    top = rel.split("/", 1)[0]
    return {"scenes": "scene", "AssetPacks": "scene", "templates": "template", "Resources": "asset"}.get(top)


def json_files(root):
    for folder, _, names in os.walk(root):
        for name in sorted(names):
            if name.endswith(".json"):
                path = os.path.join(folder, name)
                yield os.path.relpath(path, root).replace(os.sep, "/"), path


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f, parse_constant=lambda c: math.inf)


class Checker:
    def __init__(self, schema):
        jsonschema.Draft202012Validator.check_schema(schema)
        self.root = jsonschema.Draft202012Validator(schema)
        self.kinds = {}
        for kind in ("scene", "template", "asset", "catalog"):
            one = dict(schema)
            for key in ("if", "then", "else"):
                one.pop(key)
            one["$ref"] = "#/$defs/" + kind
            self.kinds[kind] = jsonschema.Draft202012Validator(one)

    def errors(self, rel, doc):
        kind = kind_of(rel)
        if kind is None:
            return ["no kind of content file lives there"]
        found = []
        for name, validator in (("as a " + kind, self.kinds[kind]), ("by the root", self.root)):
            for e in validator.iter_errors(doc):
                found.append("%s: at /%s: %s" % (name, "/".join(str(p) for p in e.absolute_path), e.message[:300]))
        return found


def main():
    lantern, demo, broken = sys.argv[1:4]
    schema = json.loads(subprocess.run([lantern, "schema"], check=True, capture_output=True, text=True).stdout)
    checker = Checker(schema)
    failures = []

    demo_files = 0
    for rel, path in json_files(demo):
        demo_files += 1
        for e in checker.errors(rel, load(path)):
            failures.append("demo %s: %s" % (rel, e))
    if demo_files < 50:
        failures.append("only %d demo files found under %s" % (demo_files, demo))

    for rel, path in json_files(os.path.join(broken, "base")):
        for e in checker.errors(rel, load(path)):
            failures.append("broken base %s: %s" % (rel, e))

    cases = sorted(os.listdir(os.path.join(broken, "cases")))
    for name in cases:
        case = os.path.join(broken, "cases", name)
        caught = []
        for rel, path in json_files(case):
            try:
                doc = load(path)
            except (ValueError, RecursionError) as e:
                caught.append("%s does not parse: %s" % (rel, e))
                continue
            caught += checker.errors(rel, doc)
        if name in BEYOND_A_SCHEMA:
            continue
        if not caught:
            failures.append("broken case %s passes the schema" % name)
    for name in BEYOND_A_SCHEMA:
        if name not in cases:
            failures.append("%s is listed as beyond a schema but is no case of the corpus" % name)

    base = os.path.join(broken, "base")

    def check_over_base(rel, doc):
        with tempfile.TemporaryDirectory() as tmp:
            tree = os.path.join(tmp, "content")
            shutil.copytree(base, tree)
            os.makedirs(os.path.dirname(os.path.join(tree, rel)), exist_ok=True)
            with open(os.path.join(tree, rel), "w", encoding="utf-8") as f:
                json.dump(doc, f)
            return subprocess.run([lantern, "check", tree], capture_output=True, text=True)

    for what, (rel, doc) in SCHEMA_FAULTS.items():
        if not checker.errors(rel, doc):
            failures.append("the schema lets %s through" % what)
        check = check_over_base(rel, doc)
        if check.returncode != 1:
            failures.append("lantern check lets %s through:\n%s%s" % (what, check.stdout, check.stderr))
    for what, (rel, doc) in SCHEMA_FORMS.items():
        for e in checker.errors(rel, doc):
            failures.append("the schema refuses %s: %s" % (what, e))
        check = check_over_base(rel, doc)
        if check.returncode != 0:
            failures.append("lantern check refuses %s:\n%s%s" % (what, check.stdout, check.stderr))

    for f in failures:
        print(f)
    print("%d demo files, %d broken cases, %d failures" % (demo_files, len(cases), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
