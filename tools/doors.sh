#!/usr/bin/env bash
# Counts the doors between the windows: TForm1's public functions and fields,
# the global window pointers (and those without a reason to stay), the other
# mutable globals, the places where code outside a window reaches through its
# global pointer into its widgets, and the places outside main/window that read the main window's controls
# through any name of it (the global pointer, a TForm1 reference or pointer).
# It also counts, per facet of the main window's door, its functions and the
# files outside main/window that name it, and the files outside main/window
# that include Unit1.h.
# --list also prints those places, grouped by the window whose widgets they read,
# and each global window pointer with the reason it stays.
# --inner BUILD_FOLDER... [--list] counts instead TForm1's public members that
# no code but TForm1's own member functions reaches, and lists them with
# --list. It checks every source that includes Unit1.h, with the compile
# commands of the build folders (the test build and the benchmark build, so
# that tests and benchmarks count), against a copy of Unit1.h
# whose members after the destructor are all private: a member the compiler lets
# no outside code touch could be private. JOBS compilers run at once (2).
set -euo pipefail
cd "$(dirname "$0")/.."

# The public members of TForm1, one a line: "function NAME" or "field NAME",
# a signal "function NAME signal".
public_members() {
  python3 - main/window/Unit1.h <<'PY'
import re, sys
text = re.sub(r'//[^\n]*', '', open(sys.argv[1]).read())
body = text[text.index('class TForm1'):]
body = body[body.index('{') + 1:]
def untemplated(s):
    while True:
        plain = re.sub(r'<[^<>]*>', '', s)
        if plain == s:
            return s
        s = plain
def report(kind, declaration, raw=''):
    head = declaration.split('(')[0] if kind == 'function' else re.split(r'[={]', declaration)[0]
    # A control: a pointer (or an array of pointers) to a widget, menu or
    # action class, or a timer or filter graph the window owns.
    control = kind == 'field' and re.match(r'(std::array\s*<\s*)?(Q|T)\w+\s*\*|T(Timer|FilterGraph)\s', raw.strip())
    print(kind, re.findall(r'~?\w+', head)[-1], *(['signal'] if signals else []), *(['control'] if control else []))
depth, access, statement, signals = 0, 'private', '', False
for ch in body:
    if depth == 0 and ch == '}':
        break
    if ch == '{':
        depth += 1
        # A body opens outside the parentheses; braces inside them are a default
        # argument, and braces after a field's name its first value.
        if depth == 1 and '(' in statement and statement.count('(') == statement.count(')'):
            if access == 'public':
                report('function', untemplated(statement.strip()))
            statement = ''
        continue
    if ch == '}':
        depth -= 1
        continue
    if depth > 0:
        continue
    statement += ch
    label = re.search(r'\b(public|private|protected)\s*:$', statement.strip())
    if label:
        access, statement, signals = label.group(1), '', False
    elif re.search(r'\bsignals\s*:$', statement.strip()):
        access, statement, signals = 'public', '', True
    elif ch == ';':
        s = untemplated(statement.strip().rstrip(';').strip())
        if access == 'public' and s and not s.startswith(('using', 'friend', 'struct', 'class', 'enum')):
            if '(' in s and not re.search(r'=\s*[^=(]*\(', s.split('(')[0] + '('):
                report('function', s)
            else:
                report('field', s, statement)
        statement = ''
PY
}

if [[ "${1:-}" == --inner ]]; then
  shift
  python3 - "$(public_members)" "$@" <<'PY'
import json, os, re, subprocess, sys, tempfile
from concurrent.futures import ThreadPoolExecutor
sys.path.insert(0, 'tools')
from compile_command import gcc_arguments
members = [line.split() for line in sys.argv[1].splitlines()]
listing = '--list' in sys.argv[2:]
builds = [os.path.realpath(b) for b in sys.argv[2:] if b != '--list']
if not builds:
    sys.exit('the build folder is missing')
header = 'main/window/Unit1.h'
with tempfile.TemporaryDirectory() as shadow:
    os.makedirs(f'{shadow}/main/window')
    # Every member after the destructor private, whatever section it stands in.
    head, tail = open(header).read().split('~TForm1() override;\n', 1)
    with open(f'{shadow}/{header}', 'w') as copy:
        copy.write(head + '~TForm1() override;\nprivate:\n' + re.sub(r'^public:', 'private:', tail, flags=re.M))
    # The sources that include the header, directly or through other headers.
    files = subprocess.run(['git', 'ls-files', '*.h', '*.cpp'], capture_output=True, text=True).stdout.split()
    includes = {}
    for path in files:
        named = re.findall(r'#include "([^"]+)"', open(path).read())
        includes[path] = {os.path.normpath(os.path.join(os.path.dirname(path), n))
                          if os.path.exists(os.path.join(os.path.dirname(path), n)) else n for n in named}
    reaching = {header}
    while more := {p for p, named in includes.items() if named & reaching} - reaching:
        reaching |= more
    # A batch of a unity build names the sources it compiles by absolute path.
    def sources(command):
        if '/Unity/unity_' not in command['file']:
            return {os.path.relpath(command['file'])}
        return {os.path.relpath(n) for n in re.findall(r'#include "([^"]+)"', open(command['file']).read())}
    commands = [c for build in builds for c in json.load(open(f'{build}/compile_commands.json'))
                if sources(c) & reaching]
    def reached(command):
        words = command['command'].split()
        words = words[next(i for i, w in enumerate(words) if not w.endswith('ccache')):]
        args, skip = [], False
        for word in gcc_arguments(words[1:]):
            if skip or word in ('-o', '-MF', '-MT', '-MQ'):
                skip = not skip
                continue
            if word not in ('-MD', '-MMD', '-Werror'):
                args.append(word)
        # GCC's message names the private member (the test build is clang's).
        run = subprocess.run(['g++', f'-iquote{shadow}', '-fsyntax-only', '-fmax-errors=0', '-w'] + args,
                             cwd=command['directory'], capture_output=True, text=True,
                             env=dict(os.environ, LC_ALL='C'))
        return set(re.findall(r"TForm1::(~?\w+)[^\n]*? is private within this context", run.stderr))
    names = set()
    with ThreadPoolExecutor(int(os.environ.get('JOBS', '2'))) as pool:
        for found in pool.map(reached, commands):
            names |= found
# Signals stay public for the connections; the constructor and destructor too.
inner = [(m[0], m[1]) for m in members if len(m) == 2 and m[1] not in names | {'TForm1', '~TForm1'}]
print(f"sources checked: {len(commands)}")
print(f"TForm1 public functions only the window reaches: {sum(kind == 'function' for kind, _ in inner)}")
print(f"TForm1 public fields only the window reaches: {sum(kind == 'field' for kind, _ in inner)}")
if listing:
    for kind, name in inner:
        print(f'  {kind} {name}')
PY
  exit
fi

members=$(public_members)
echo "TForm1 public functions: $(grep -c '^function ' <<<"$members")"
echo "TForm1 public fields: $(grep -c '^field ' <<<"$members")"

pointers=$(git grep -hoE "^extern T[A-Za-z0-9_]+\* [A-Za-z0-9_]+;" -- '*.h' | sed -E 's/.* ([A-Za-z0-9_]+);/\1/')
echo "global window pointers: $(echo -n "$pointers" | grep -c '^' || true)"
# The global window pointers that stay, each with its reason. Every other one
# is a window's pointer to itself that only its own files, the wiring and the
# tests could name: the wiring keeps the windows it makes, and a test owns the
# windows it makes.
declare -A kept=(
  [Form1]="the main window's module variable, the name the program gives its main window"
)
unexplained=$(for pointer in $pointers; do [[ -v "kept[$pointer]" ]] || echo "$pointer"; done)
echo "global window pointers without a reason to stay: $(echo -n "$unexplained" | grep -c '^' || true)"
echo "mutable globals: $(git grep -nE '^extern ' -- '*.h' \
  | grep -vcE 'extern const |\* const |"C"|extern T[A-Za-z0-9_]+\* [A-Za-z0-9_]+;$')"
reads=$(git grep -nE "\b($(echo "$pointers" | paste -sd'|'))->[A-Za-z_0-9]+->" -- '*.cpp' '*.h' ':!tests' || true)
echo "widget reads through a window pointer: $(echo -n "$reads" | grep -c '^' || true)"
# TForm1's controls read outside main/window through any name of the main
# window: the global pointer, or a reference or pointer declared as TForm1.
window_reads=$(python3 - "$(grep ' control$' <<<"$members" | cut -d' ' -f2)" <<'PY'
import re, subprocess, sys
controls = sys.argv[1].split()
files = subprocess.run(['git', 'ls-files', '*.cpp', '*.h', ':!main/window', ':!tests'],
                       capture_output=True, text=True).stdout.split()
for path in files:
    text = open(path).read()
    # Members of a class are declared in the header of the same name.
    header = re.sub(r'\.cpp$', '.h', path)
    declared = text + (open(header).read() if header != path and header in files else '')
    names = {'Form1'} | set(re.findall(r'\bTForm1\s*(?:const\s*)?[&*]\s*(?:const\s+)?(\w+)', declared))
    read = re.compile(r'\b(?:%s)\s*(?:\.|->)\s*(?:%s)\b' % ('|'.join(sorted(names)), '|'.join(controls)))
    for number, line in enumerate(text.splitlines(), 1):
        if read.search(line):
            print(f'{path}:{number}:{line.strip()}')
PY
)
echo "main window control reads through any reference: $(echo -n "$window_reads" | grep -c '^' || true)"
echo "files outside main/window including main/window/Unit1.h (app, tests and benchmarks aside): $(git grep -l \
  '#include "main/window/Unit1.h"' -- '*.cpp' '*.h' ':!main/window' ':!app' ':!tests' ':!bench' | wc -l)"
# The main window's door and its facets: the functions each declares and the
# files outside main/window and the door's own folder that name it (take it,
# hold it or convert to it).
python3 - <<'PY'
import os, re, subprocess
# The door's headers, wherever the door lives.
home = os.path.dirname(subprocess.run(['git', 'ls-files', '*/MainWindowDoor.h'], capture_output=True,
                                      text=True).stdout.split()[0])
door = open(f'{home}/MainWindowDoor.h').read()
facets = re.findall(r'public\s+(\w+Door)\b', door)
files = subprocess.run(['git', 'ls-files', '*.cpp', '*.h', ':!main/window', f':!{home}'], capture_output=True,
                       text=True).stdout.split()
texts = {path: open(path).read() for path in files}
for name in facets + ['MainWindowDoor']:
    declared = re.sub(r'//[^\n]*', '', open(f'{home}/{name}.h').read())
    functions = sum(declared.count(f) for f in ('= 0;', '=0;')) if name != 'MainWindowDoor' else 0
    users = sum(bool(re.search(r'\b%s\b' % name, text)) for text in texts.values())
    if name == 'MainWindowDoor':
        print(f"door MainWindowDoor (all facets): files using it {users}")
    else:
        print(f"facet {name}: functions {functions}, files using it {users}")
PY
# The service locators: MainWindow() calls (its declaration and definition
# aside); the global window pointers named outside their own window's files
# (those of the folder whose names start with the header's), the wiring (app/),
# tests and benchmarks; loops that read the list's selection row by row outside
# the shown-folder part (main/catalogue and ShownFolder*); PreferencesForm
# named outside the preferences dialog (main/preferences) and the wiring.
locators=$(python3 - "$@" <<'PY'
import os, re, subprocess, sys
files = subprocess.run(['git', 'ls-files', '*.cpp', '*.h', ':!tests', ':!bench', ':!fuzz', ':!app'],
                       capture_output=True, text=True).stdout.split()
# Comments and includes aside: including a window's header to use its class is
# not reaching the window through its pointer.
texts = {path: re.sub(r'//[^\n]*|^\s*#\s*include[^\n]*', '', open(path).read(), flags=re.M) for path in files}
calls = [(p, n) for p, t in texts.items() for n, line in enumerate(t.splitlines(), 1)
         if re.search(r'\bMainWindow\(\)', line) and not re.search(r'MainWindowDoor\*\s*MainWindow\(\)', line)]
print(f"MainWindow() calls: {len(calls)} in {len({p for p, _ in calls})} files")
declared = {}
for path, text in texts.items():
    for name in re.findall(r'^extern T\w+\* (\w+);', text, re.M):
        declared[name] = path
located = {}
# An include names the window's file, not its pointer.
unincluded = {path: re.sub(r'^#include [^\n]*', '', text, flags=re.M) for path, text in texts.items()}
for name, header in declared.items():
    own = os.path.join(os.path.dirname(header), os.path.basename(header)[:-2])
    users = sorted(p for p, t in unincluded.items() if not p.startswith(own) and re.search(r'\b%s\b' % name, t))
    if users:
        located[name] = users
print(f"global window pointers used as service locators: {len(located)} "
      f"(in {len({u for users in located.values() for u in users})} files)")
def in_loop(lines, i):
    # The read sits in a loop's braces, or is the body of a loop without them.
    depth = 0
    for j in range(i, -1, -1):
        line = lines[j] if j < i else lines[j][:lines[j].find('RowSelected(')]
        depth += line.count('}') - line.count('{')
        if depth < 0:
            head = ' '.join(lines[max(0, j - 2):j + 1])
            if re.search(r'\b(for|while)\s*\([^;{]*(;[^;{]*;[^{]*)?\)\s*\{\s*$|\b(for|while)\s*\(.*\)\s*\{\s*$', head):
                return True
            depth = 0
        if j < i and depth == 0 and re.match(r'\s*(for|while)\s*\(.*\)\s*$', lines[j]):
            return True
    return False
loops = []
for path, text in texts.items():
    if path.startswith('main/catalogue/') or os.path.basename(path).startswith('ShownFolder'):
        continue
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if re.search(r'(?<!Set)RowSelected\(', line) and 'bool RowSelected' not in line and in_loop(lines, i):
            loops.append(f'{path}:{i + 1}')
print(f"selection loops outside the shown-folder part: {len(loops)}")
named = [p for p, t in texts.items() if not p.startswith('main/preferences/') and re.search(r'\bPreferencesForm\b', t)]
mentions = sum(len(re.findall(r'\bPreferencesForm\b', texts[p])) for p in named)
print(f"PreferencesForm named outside the preferences dialog and the wiring: {mentions} in {len(named)} files")
if sys.argv[1:] == ['--list']:
    print('\nMainWindow() calls:\n' + '\n'.join(f'  {p}:{n}' for p, n in calls))
    print('\nservice locators:\n' + '\n'.join(f'  {n}: {" ".join(u)}' for n, u in sorted(located.items())))
    print('\nselection loops:\n' + '\n'.join(f'  {l}' for l in loops))
    print('\nPreferencesForm:\n' + '\n'.join(f'  {p}' for p in sorted(named)))
PY
)
echo "$locators" | sed -n '1,4p'
if [[ "${1:-}" == --list ]]; then
  echo "$locators" | sed '1,4d'
fi
if [[ "${1:-}" == --list ]]; then
  echo
  echo "global window pointers:"
  for pointer in $pointers; do
    echo "  $pointer: ${kept[$pointer]:-no reason to stay}"
  done
fi
if [[ "${1:-}" == --list && -n "$reads" ]]; then
  for window in $pointers; do
    hits=$(echo "$reads" | grep -E "\b$window->[A-Za-z_0-9]+->" || true)
    [[ -z "$hits" ]] && continue
    echo
    echo "$window:"
    echo "$hits" | sed 's/^/  /'
  done
fi
if [[ "${1:-}" == --list && -n "$window_reads" ]]; then
  echo
  echo "TForm1 controls:"
  echo "$window_reads" | sed 's/^/  /'
fi
