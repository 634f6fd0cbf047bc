#!/usr/bin/env bash
# Lists what could go wrong when the sources of one target are compiled as one
# translation unit (PIXVALE_UNITY, cmake/Pixvale.cmake). In a batch, the
# file-local names of its sources (static, anonymous namespace, namespace-scope
# constants) meet: two types or constants of one name fail to compile, but two
# functions of one name with other parameters become overloads, and a call may
# silently pick the other file's. It prints, one a line:
#   clash TARGET NAME FILE...   a file-local name defined at namespace scope in
#                               more than one source of the target
#   call TARGET NAME FILE CALLER  a file-local function of FILE whose name
#                               another source of the target calls
#   using TARGET NAMESPACE NAME FILE CALLER  a function of a namespace that FILE
#                               opens at file scope ("using namespace"), called
#                               by name from another source of the target
#   macro TARGET FILE NAME       a macro a source defines and leaves defined
# and exits 1 when it printed anything. The sources of each target come from
# the compile commands of a build folder configured with PIXVALE_UNITY off,
# build-tidy by default (PIXVALE_BUILD names another), configured on first use.
# Usage: tools/unity-clashes.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build="${PIXVALE_BUILD:-build-tidy}"
if [ ! -f "$build/compile_commands.json" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIXVALE_TESTS=ON \
    -DPIXVALE_SANITIZE=ON -DPIXVALE_WERROR=ON -DPIXVALE_UNITY=OFF >/dev/null
fi
exec python3 - "$build/compile_commands.json" <<'PY'
import collections, functools, json, os, re, subprocess, sys

# Target -> its own sources (generated ones, such as the moc compilations, left out).
targets = collections.defaultdict(list)
for command in json.load(open(sys.argv[1])):
    target = re.search(r' -o \S*CMakeFiles/([^/]+)\.dir/', command['command'])
    source = os.path.relpath(command['file'])
    if target and not source.startswith('..') and '_autogen/' not in source and os.path.exists(source):
        targets[target.group(1)].append(source)

def tags(sources, kinds='+U'):
    run = subprocess.run(['ctags', '--output-format=json', '--fields=+KsneZ', '--fields-C++=+{properties}',
                          '--extras=-q', '--kinds-C++=' + kinds, '--language-force=C++', '-o', '-'] + sources,
                         capture_output=True, text=True, check=True)
    return [json.loads(line) for line in run.stdout.splitlines() if line.startswith('{')]

# GoogleTest's macros, which read as function definitions.
tests = {'TEST', 'TEST_F', 'TEST_P', 'TYPED_TEST', 'TYPED_TEST_P'}

def namespace_scope(tag):
    return tag.get('scopeKind', 'namespace') == 'namespace'

# An enumerator of an unscoped enumeration at namespace scope is a name of that
# namespace: it takes the enumeration's place.
def lifted(tag, enums):
    if tag['kind'] != 'enumerator' or tag.get('scopeKind') != 'enum':
        return tag
    enum = enums.get((tag['path'], tag['scope']))
    if not enum or not namespace_scope(enum) or re.search(r'\benum\s+(class|struct)\b', enum['pattern']):
        return tag
    return dict(tag, kind='variable', scope=enum.get('scope', ''), scopeKind='namespace', file=True)

def file_local(tag, lines):
    if not namespace_scope(tag) or tag['kind'] in ('namespace', 'macro', 'header', 'using'):
        return False
    if '__anon' in tag.get('scope', '') or tag.get('file') or 'static' in tag.get('properties', ''):
        return True
    # A const or constexpr variable at namespace scope has internal linkage.
    line = lines[tag['line'] - 1]
    return tag['kind'] == 'variable' and re.search(r'\b(const|constexpr)\b', line) and 'extern' not in line

texts = {}
def text(source):
    if source not in texts:
        texts[source] = open(source, errors='replace').read()
    return texts[source]

# The text of a source without its comments and string literals.
def code(source):
    return re.sub(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"', ' ', text(source), flags=re.S)

# The names of the class members a source and its header beside it declare.
@functools.cache
def members(source):
    paths = [source] + [p for p in [os.path.splitext(source)[0] + '.h'] if os.path.exists(p)]
    return {tag['name'] for tag in tags(paths) if tag.get('scopeKind') in ('class', 'struct', 'union')}

# The names of the functions of a namespace, declared anywhere in the tree.
@functools.cache
def namespace_functions(namespace):
    files = subprocess.run(['git', 'ls-files', '*.h', '*.cpp'], capture_output=True, text=True).stdout.split()
    return {tag['name'] for tag in everything(tuple(files)) if tag['kind'] in ('function', 'prototype')
            and tag.get('scopeKind') == 'namespace' and tag['scope'].split('::')[-1] == namespace}

@functools.cache
def everything(files):
    return tags(list(files), '+Up')

reported = False
def report(*words):
    global reported
    reported = True
    print(*words)

for target, sources in sorted(targets.items()):
    if len(sources) < 2:
        continue
    found = tags(sources)
    enums = {(tag['path'], '::'.join(filter(None, [tag.get('scope'), tag['name']]))): tag
             for tag in found if tag['kind'] == 'enum'}
    found = [lifted(tag, enums) for tag in found]
    local = collections.defaultdict(set)    # name -> sources where it is file-local
    defined = collections.defaultdict(set)  # name -> sources that define it at namespace scope
    functions = collections.defaultdict(set)
    usings = collections.defaultdict(set)   # namespace -> sources with "using namespace" at file scope
    for tag in found:
        source = tag['path']
        if tag['kind'] == 'using' and tag.get('scopeKind') is None:
            usings[tag['name']].add(source)
        if tag['kind'] == 'macro':
            if not re.search(r'#\s*undef\s+' + re.escape(tag['name']) + r'\b', text(source)):
                report('macro', target, source, tag['name'])
            continue
        if not namespace_scope(tag) or tag['kind'] in ('namespace', 'header', 'using') or tag['name'] in tests:
            continue
        defined[tag['name']].add(source)
        if file_local(tag, text(source).splitlines()):
            local[tag['name']].add(source)
            if tag['kind'] == 'function':
                functions[tag['name']].add(source)
    for name, where in sorted(local.items()):
        if len(defined[name]) > 1:
            report('clash', target, name, *sorted(defined[name]))
    # A call of the name from another source: not a member call, not qualified,
    # not from a member function of a class of the caller's own that has a member
    # of that name (the class's member hides the function).
    for name, where in sorted(functions.items()):
        call = re.compile(r'(?<![\w.>:~])' + re.escape(name) + r'\s*\(')
        for caller in sources:
            if caller in where or caller in defined[name] or name in members(caller):
                continue
            if call.search(code(caller)):
                report('call', target, name, ' '.join(sorted(where)), caller)
    # The functions of a namespace a source opens at file scope become visible to
    # the sources after it: a call of one of their names from a source that does
    # not open that namespace may find one more overload.
    for namespace, openers in sorted(usings.items()):
        inside = re.compile(r'\bnamespace\s+(\w+::)*' + re.escape(namespace) + r'\s*\{')
        for name in sorted(namespace_functions(namespace)):
            call = re.compile(r'(?<![\w.>:~])' + re.escape(name) + r'\s*\(')
            for caller in sources:
                if caller in usings[namespace] or name in members(caller) or inside.search(code(caller)):
                    continue
                if call.search(code(caller)):
                    report('using', target, namespace, name, ' '.join(sorted(openers)), caller)
sys.exit(1 if reported else 0)
PY
