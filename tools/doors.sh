#!/usr/bin/env bash
# Counts the doors between the windows: TForm1's public functions and fields,
# the global window pointers, the other mutable globals, and the places where
# code outside a window reaches through its global pointer into its widgets.
# --list also prints those places, grouped by the window whose widgets they read.
set -euo pipefail
cd "$(dirname "$0")/.."

python3 - main/window/Unit1.h <<'PY'
import re, sys
text = re.sub(r'//[^\n]*', '', open(sys.argv[1]).read())
body = text[text.index('class TForm1'):]
body = body[body.index('{') + 1:]
depth, access, statement, functions, fields = 0, 'private', '', 0, 0
for ch in body:
    if depth == 0 and ch == '}':
        break
    if ch == '{':
        depth += 1
        if depth == 1 and '(' in statement and access == 'public':
            functions += 1
        continue
    if ch == '}':
        depth -= 1
        if depth == 0:
            statement = ''
        continue
    if depth > 0:
        continue
    statement += ch
    label = re.search(r'\b(public|private|protected)\s*:$', statement.strip())
    if label:
        access, statement = label.group(1), ''
    elif ch == ';':
        s = statement.strip()
        if access == 'public' and s and not s.startswith(('using', 'friend', 'struct', 'class', 'enum')):
            if '(' in s and not re.search(r'=\s*[^=(]*\(', s.split('(')[0] + '('):
                functions += 1
            else:
                fields += 1
        statement = ''
print(f"TForm1 public functions: {functions}")
print(f"TForm1 public fields: {fields}")
PY

pointers=$(git grep -hoE "^extern T[A-Za-z0-9_]+\* [A-Za-z0-9_]+;" -- '*.h' | sed -E 's/.* ([A-Za-z0-9_]+);/\1/')
echo "global window pointers: $(echo "$pointers" | wc -l)"
echo "mutable globals: $(git grep -nE '^extern ' -- '*.h' \
  | grep -vcE 'extern const |\* const |"C"|extern T[A-Za-z0-9_]+\* [A-Za-z0-9_]+;$')"
reads=$(git grep -nE "\b($(echo "$pointers" | paste -sd'|'))->[A-Za-z_0-9]+->" -- '*.cpp' '*.h' ':!tests' || true)
echo "widget reads through a window pointer: $(echo -n "$reads" | grep -c '^' || true)"
if [[ "${1:-}" == --list && -n "$reads" ]]; then
  for window in $pointers; do
    hits=$(echo "$reads" | grep -E "\b$window->[A-Za-z_0-9]+->" || true)
    [[ -z "$hits" ]] && continue
    echo
    echo "$window:"
    echo "$hits" | sed 's/^/  /'
  done
fi
