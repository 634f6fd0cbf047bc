#!/usr/bin/env bash
# Counts the functions of our sources that the program never calls, from the
# objects of a build with the tests (the test build of README.md):
#   unused     no object of the build refers to it, tests included
#   test-only  only objects of tests/, bench/ and fuzz/ refer to it
#   kept       an interface of our libraries that no window calls today, named
#              in tools/kept-interface-names.txt: neither unused nor a fault,
#              reported apart (it stays, working and tested)
# Dead code is what nothing calls and the kept list does not name. A line of the
# list is a function's name ("PackRows") or a member with its class
# ("TGIFImage::Equals"), the list kept sorted.
# A function counts when an object of the program or its modules defines it
# (text symbols, strong or weak) and its name is a function of our sources
# (ctags). References are the objects' relocations, so virtual functions (their
# tables), slots (moc's tables), callbacks passed by address and functions
# called from another file all count as called.
# An optimised object holds no trace of a call its compiler inlined, and keeps
# no inline function nobody calls: the objects that the build optimises are
# therefore compiled again here, from the build's compile commands, without
# inlining (-O0) and keeping every inline function (-fkeep-inline-functions),
# into a folder of their own beside the build's (through ccache when there is
# one, so a second count recompiles only what changed). Test code is built at
# -O0 already and is read as the build made it. Functions of class templates
# and static functions remain beyond the count, and a function only an unused
# inline function calls counts as called until that one goes.
# Usage: tools/unused-functions.sh BUILD_FOLDER [--list]   (JOBS=n: compilers at once, 2 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:?the build folder}")
list=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sources=(platform formats main editing acquire output app)
ctags -R --languages=C++ --langmap=C++:+.h --kinds-C++=f -f - "${sources[@]}" | cut -f1 | sort -u >"$work/names"
# The objects the build's current configuration makes: objects left behind by
# an earlier one (another batch size, sources since removed) would count too.
ninja -C "$build" -t targets all | sed -n 's|^\([^:]*\.o\): .*|\1|p' | sort -u >"$work/objects"
# Each optimised object, compiled again without inlining: prints the objects to
# read, the build's own for test code and the recompiled one for the rest.
python3 - "$build" "$work" "${JOBS:-2}" <<'PY' >"$work/read"
import json, os, shlex, shutil, subprocess, sys
from concurrent.futures import ThreadPoolExecutor
sys.path.insert(0, 'tools')
from compile_command import gcc_arguments
build, work, jobs = sys.argv[1], sys.argv[2], int(sys.argv[3])
out_root = os.path.join(build, 'unused-functions')
commands = {}
for entry in json.load(open(os.path.join(build, 'compile_commands.json'))):
    args = shlex.split(entry['command'])
    commands[args[args.index('-o') + 1]] = (entry['directory'], args)
launcher = [shutil.which('ccache')] if shutil.which('ccache') else []
tasks = []
for obj in open(f'{work}/objects').read().split():
    directory, args = commands[obj]
    if [a for a in args if a.startswith('-O')][-1] == '-O0':
        print(os.path.join(build, obj))
        continue
    target = os.path.join(out_root, obj)
    # Sanitizers, debug data and warnings add nothing to the calls and slow the
    # compile. GCC compiles them: clang keeps no unused inline function.
    kept = [a for a in gcc_arguments(args[1:]) if not a.startswith(('-W', '-g'))]
    kept[kept.index('-o') + 1] = target
    tasks.append((directory, launcher + ['g++'] + kept + ['-O0', '-fkeep-inline-functions', '-w']))
    print(target)
def compile(task):
    directory, args = task
    os.makedirs(os.path.dirname(args[args.index('-o') + 1]), exist_ok=True)
    done = subprocess.run(args, cwd=directory, capture_output=True, text=True)
    if done.returncode:
        sys.exit(f'{shlex.join(args)}\n{done.stderr}')
with ThreadPoolExecutor(jobs) as pool:
    list(pool.map(compile, tasks))
PY
grep -E "^$build/(unused-functions/)?(tests|bench|fuzz)/|/replay_" "$work/read" >"$work/test-objects" || true
grep -vxF -f "$work/test-objects" "$work/read" >"$work/program-objects"
symbols() { xargs -r -n 50 nm --defined-only <"$1" | awk 'NF == 3 && ($2 == "T" || $2 == "W") { print $3 }' | sort -u; }
refs() { xargs -r -n 50 readelf -rW <"$1" | awk '$1 ~ /^[0-9a-f]+$/ && NF >= 5 { print $5 }' | sort -u; }
symbols "$work/program-objects" >"$work/defined"
refs "$work/program-objects" >"$work/program-refs"
refs "$work/test-objects" >"$work/test-refs"
comm -23 "$work/defined" "$work/program-refs" >"$work/uncalled"
python3 - "$work" "$list" tools/kept-interface-names.txt <<'PY'
import re, subprocess, sys
work, listing = sys.argv[1], sys.argv[2] == '--list'
kept_names = {line.strip() for line in open(sys.argv[3]) if line.strip()}
def is_kept(base, last):
    return last in kept_names or any(base == n or base.endswith('::' + n) for n in kept_names if '::' in n)
names = set(open(f'{work}/names').read().split())
test_refs = set(open(f'{work}/test-refs').read().split())
program_refs = set(open(f'{work}/program-refs').read().split())
mangled = open(f'{work}/uncalled').read().split()
def demangle(symbols):
    return subprocess.run(['c++filt'], input='\n'.join(symbols), capture_output=True, text=True).stdout.splitlines()
# A constructor or destructor is called when any of its variants is.
called = set(demangle(sorted(program_refs)))
found = {}
for symbol, name in zip(mangled, demangle(mangled)):
    base = name.split('(')[0]
    last = base.split('::')[-1].split('<')[0]
    if base.startswith(('std::', 'Q', '__gnu', '_GLOBAL', 'operator')) or symbol == 'main':
        continue
    # Kept inline functions of the libraries' headers (a template's return type
    # comes first), and lambdas' conversions to function pointers.
    if 'std::' in base.split('<')[0] or '{lambda' in name or re.match(r'(swap|begin|end)\(Q', name):
        continue
    if last not in names or name in called or 'qt_' in base or 'metaObject' in base:
        continue
    kind = 'kept' if is_kept(base, last) else 'test-only' if symbol in test_refs else 'unused'
    if found.get(name) not in ('test-only', 'kept'):
        found[name] = kind
counts = {k: sum(1 for v in found.values() if v == k) for k in ('unused', 'test-only', 'kept')}
print(f"unused: {counts['unused']}  test-only: {counts['test-only']}  kept: {counts['kept']}")
if listing:
    for name, kind in sorted(found.items(), key=lambda item: (item[1], item[0])):
        print(f'{kind}\t{name}')
PY
