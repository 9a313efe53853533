#!/usr/bin/python3
"""Every constant a game maker meets in the guide (docs/guide/*.md, docs/making-games.md) and in
the examples' comments is one the reference of the built-ins lists, from the kit's
script/Constants.h: a page that names a constant the runner does not define, or one that was
renamed, fails here with the page and the name.

usage: constants_documented.py <docs/builtins.md> <source tree>

A name is taken for a constant when it starts with what a listed constant has before its last
part (c_, vk_, ds_type_, network_socket_, ...), is no registered built-in function or variable,
and is not called.
"""

import glob
import os
import re
import sys

NAME = re.compile(r"(?<![A-Za-z0-9_.>:])([a-z][a-z0-9]*_[a-z0-9_]*[a-z0-9])(?![A-Za-z0-9_])(\s*\()?")


def reference(path):
    """The reference's built-in names and its constants."""
    builtins, constants = set(), set()
    section = None
    for line in open(path, encoding="utf-8"):
        if line.startswith("## "):
            section = line[3:].strip()
        m = re.match(r"\| `([^`]+)` \|", line)
        if m:
            (constants if section == "Constants" else builtins).add(m.group(1))
    return builtins, constants


def texts(tree):
    """(file, line number, text) of the guide pages and of the examples' comments."""
    pages = sorted(glob.glob(os.path.join(tree, "docs/guide/*.md"))) + [os.path.join(tree, "docs/making-games.md")]
    for page in pages:
        for number, line in enumerate(open(page, encoding="utf-8"), 1):
            yield page, number, line
    for source in sorted(glob.glob(os.path.join(tree, "examples/**/*.cpp"), recursive=True) +
                         glob.glob(os.path.join(tree, "examples/**/*.h"), recursive=True)):
        for number, line in enumerate(open(source, encoding="utf-8"), 1):
            at = line.find("//")
            if at >= 0:
                yield source, number, line[at:]


def main():
    builtins_md, tree = sys.argv[1:3]
    builtins, constants = reference(builtins_md)
    if not constants:
        print("constants_documented: the reference lists no constants")
        return 1
    # A family's names share what comes before their last part: c_, vk_, ds_type_, network_socket_.
    prefixes = {name[: name.rindex("_") + 1] for name in constants}
    checked, missing = set(), []
    for path, number, line in texts(tree):
        for m in NAME.finditer(line):
            name, called = m.group(1), m.group(2)
            if called or name in builtins or not any(name.startswith(prefix) for prefix in prefixes):
                continue
            checked.add(name)
            if name not in constants:
                missing.append("%s:%d: %s" % (os.path.relpath(path, tree), number, name))
    for line in missing:
        print(line + " is not a constant the reference lists (script/Constants.h)")
    print("%d passed, %d failed" % (len(checked) - len({m.rsplit(': ', 1)[1] for m in missing}),
                                    len({m.rsplit(': ', 1)[1] for m in missing})))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
