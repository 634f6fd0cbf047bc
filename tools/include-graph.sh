#!/usr/bin/env bash
# The include graph between the sub-folders of a top folder (main/ unless one
# is named): each edge "from -> to (includes)" counts the #include lines of the
# sources of one sub-folder that name a header of another, and each circle is
# a set of sub-folders that reach one another through such edges (a strongly
# connected part of the graph). Ends with the counts of edges and circles.
# Usage: tools/include-graph.sh [top folder]
set -euo pipefail
cd "$(dirname "$0")/.."
top="${1:-main}"
top="${top%/}"
python3 - "$top" <<'PY'
import re, subprocess, sys
from collections import Counter
top = sys.argv[1]
files = subprocess.run(['git', 'ls-files', f'{top}/*.h', f'{top}/*.cpp'], capture_output=True, text=True).stdout.split()
def room(path):
    parts = path.split('/')
    return parts[1] if len(parts) > 2 else '.'
edges = Counter()
for path in files:
    for named in re.findall(r'^\s*#\s*include\s+"([^"]+)"', open(path).read(), re.M):
        if named.startswith(top + '/') and room(named) != room(path):
            edges[(room(path), room(named))] += 1
for (a, b), n in sorted(edges.items()):
    print(f'{top}/{a} -> {top}/{b} ({n})')
# Tarjan's strongly connected parts.
graph = {}
for a, b in edges:
    graph.setdefault(a, set()).add(b)
    graph.setdefault(b, set())
index, low, stack, on, parts = {}, {}, [], set(), []
def connect(v):
    index[v] = low[v] = len(index)
    stack.append(v)
    on.add(v)
    for w in sorted(graph[v]):
        if w not in index:
            connect(w)
            low[v] = min(low[v], low[w])
        elif w in on:
            low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        part = []
        while True:
            w = stack.pop()
            on.discard(w)
            part.append(w)
            if w == v:
                break
        if len(part) > 1:
            parts.append(sorted(part))
sys.setrecursionlimit(10000)
for v in sorted(graph):
    if v not in index:
        connect(v)
for part in parts:
    print('circle: ' + ' '.join(f'{top}/{p}' for p in part))
print(f'edges between {top}/ sub-folders: {len(edges)}')
print(f'circles among them: {len(parts)} ({sum(len(p) for p in parts)} sub-folders)')
PY
