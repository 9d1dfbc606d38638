"""Finds cycles among the modules of src/: a module is name.h with its
name.cc and the files of one platform (name_posix.cc, name_win32.cc), and
includes another when one of its files includes that one's header."""
import pathlib
import re
import sys

src = pathlib.Path(__file__).resolve().parent.parent / "src"
include = re.compile(r'^#include "([a-z_]+/[a-z_0-9]+)\.h"', re.M)


def module_of(path: pathlib.Path) -> str:
    name = re.sub(r"_(posix|win32|test)$", "", path.stem)
    return f"{path.parent.name}/{name}"


edges: dict[str, set[str]] = {}
for path in list(src.glob("*/*.h")) + list(src.glob("*/*.cc")):
    if path.stem.endswith("_test"):
        continue
    module = module_of(path)
    for target in include.findall(path.read_text(encoding="utf-8")):
        target = re.sub(r"_(posix|win32)$", "", target)
        if target != module:
            edges.setdefault(module, set()).add(target)

cycles = []
state: dict[str, int] = {}
stack: list[str] = []


def visit(module: str) -> None:
    state[module] = 1
    stack.append(module)
    for target in sorted(edges.get(module, ())):
        if state.get(target) == 1:
            cycles.append(stack[stack.index(target):] + [target])
        elif target not in state:
            visit(target)
    stack.pop()
    state[module] = 2


for module in sorted(edges):
    if module not in state:
        visit(module)
for cycle in cycles:
    print("modules include each other round a cycle: " + " -> ".join(cycle))
sys.exit(1 if cycles else 0)
