#!/usr/bin/python3
"""Checks the project's includes against its declared components and layers.

The declarations come from the file that CMake writes (tabrix_components.txt in the build folder):

    layer      <folder>                      one line per layer, lowest first
    component  <folder> <dep folder>...      a component and the components it declares
    folder     <folder>                      a layer folder not yet split into components: one
                                             component that may use every lower layer
    vocabulary <header>                      a generated header of constants only (the named
                                             error codes), which every layer may include

A file belongs to the component whose folder is the longest prefix of its path, its tests and
benchmarks included. An #include "..." is a violation when it
  - climbs: names a header of a higher layer than the including file's, or
  - is undeclared: names a header of another component that the including component does not
    declare itself. A declaration does not pass on: a component that includes a header of
    another declares it, even when a component it declares already does, so removing a
    declaration never lets an include through unnoticed.
The declarations themselves fail when one names a higher layer or an unknown component, or when
the component graph, or the layer graph it gives, has a cycle.

Each violation prints as  file:line: #include "header": reason.  Exit status 1 on any.
"""
import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp", ".inc", ".ipp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


class Component:
    def __init__(self, folder, layer, declared, whole_layer):
        self.folder = folder
        self.layer = layer
        self.declared = declared
        self.whole_layer = whole_layer  # a folder not yet split: checked by layer only


def read_declarations(path):
    layers, components, vocabulary = [], {}, set()
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            kind, rest = words[0], words[1:]
            if kind == "layer" and len(rest) == 1:
                layers.append(rest[0])
            elif kind in ("component", "folder") and rest:
                components[rest[0]] = (rest[1:], kind == "folder")
            elif kind == "vocabulary" and len(rest) == 1:
                vocabulary.add(rest[0])
            else:
                sys.exit(f"{path}:{number}: unreadable declaration: {line.strip()}")
    result = {}
    for folder, (declared, whole_layer) in components.items():
        layer = owner(folder, layers)
        if layer is None:
            sys.exit(f"{path}: component {folder} lies in no layer")
        result[folder] = Component(folder, layer, declared, whole_layer)
    return layers, result, vocabulary


def owner(path, folders):
    """The longest of `folders` that is `path` or a folder above it, else None."""
    best = None
    for folder in folders:
        if (path == folder or path.startswith(folder + "/")) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def find_cycle(graph):
    """One cycle of the directed graph {node: [nodes]} as a list of nodes, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for next_node in graph.get(node, ()):
            if state.get(next_node) == "open":
                return stack[stack.index(next_node):] + [next_node]
            if next_node not in state:
                cycle = visit(next_node)
                if cycle:
                    return cycle
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            cycle = visit(node)
            if cycle:
                return cycle
    return None


def check_declarations(layers, components):
    errors = []
    rank = {layer: i for i, layer in enumerate(layers)}
    layer_graph = {}
    for c in components.values():
        for dep in c.declared:
            if dep == c.folder:
                errors.append(f"{c.folder}: declares itself")
                continue
            if dep not in components:
                errors.append(f"{c.folder}: declares {dep}, which is no component")
                continue
            dep_layer = components[dep].layer
            if rank[dep_layer] > rank[c.layer]:
                errors.append(f"{c.folder}: declares {dep}, of the higher layer {dep_layer}")
            if dep_layer != c.layer:
                layer_graph.setdefault(c.layer, []).append(dep_layer)
    cycle = find_cycle({c.folder: [d for d in c.declared if d in components] for c in components.values()})
    if cycle:
        errors.append("component cycle: " + " -> ".join(cycle))
    cycle = find_cycle(layer_graph)
    if cycle:
        errors.append("layer cycle: " + " -> ".join(cycle))
    return errors


def source_files(root, top_folders):
    for top in top_folders:
        for folder, subfolders, files in os.walk(os.path.join(root, top)):
            subfolders.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root)


def included_path(root, including_file, header):
    """The header's path from the source root: beside the including file when it is there."""
    beside = os.path.normpath(os.path.join(os.path.dirname(including_file), header))
    if "/" not in header or header.startswith(".") or os.path.exists(os.path.join(root, beside)):
        return beside
    return os.path.normpath(header)


def check_includes(root, layers, components, vocabulary=frozenset()):
    rank = {layer: i for i, layer in enumerate(layers)}
    folders = list(components)
    violations = []
    for path in source_files(root, layers):
        here = components.get(owner(path, folders))
        if here is None:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                header = match.group(1)
                if header in vocabulary:
                    continue
                there = components.get(owner(included_path(root, path, header), folders))
                if there is None or there is here:
                    continue  # a header outside the layers (a library's, a generated one) or its own
                where = f'{path}:{number}: #include "{header}"'
                if rank[there.layer] > rank[here.layer]:
                    violations.append(f"{where}: climbs from layer {here.layer} to the higher layer {there.layer}")
                elif not here.whole_layer and there.folder not in here.declared:
                    violations.append(f"{where}: {here.folder} does not declare {there.folder}")
    return violations


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True, help="the source root")
    parser.add_argument("--components", required=True, help="the declarations file CMake writes")
    args = parser.parse_args()
    layers, components, vocabulary = read_declarations(args.components)
    problems = check_declarations(layers, components) + check_includes(args.source, layers, components, vocabulary)
    for problem in problems:
        print(problem)
    print(f"layering: {len(components)} components in {len(layers)} layers, {len(problems)} violations")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
