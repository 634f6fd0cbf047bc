#!/usr/bin/env bash
# Starts the program of a sanitizer build under an X server (xvfb-run when no
# display is set), with a data folder and a home of its own, waits for its main
# window, closes it as a user does and fails unless the program ends cleanly:
# exit status 0 and no report of AddressSanitizer, LeakSanitizer or UBSan,
# with the leak suppressions of tools/lsan.supp.
# Usage: tools/x11-clean-exit.sh [program]   (default: build-test/app/pixvale)
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build-test/app/pixvale}")
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$program"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/appdata" "$work/home"
export PIXVALE_APPDATA="$work/appdata" HOME="$work/home"
export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

title="Pixvale v.1.1"
# A program that hangs on the way out is ended after three minutes.
timeout 180 "$program" >"$work/output" 2>&1 &
pid=$!
shown=0
for _ in $(seq 1 300); do
  if tools/x11-close.py --list 2>/dev/null | grep -qxF "$title"; then
    shown=1
    break
  fi
  sleep 0.2
done
# The deferred start-up runs after the first show; give it time to end.
sleep 4
tools/x11-close.py "$title" >/dev/null || true
status=0
wait "$pid" || status=$?
if [ "$shown" -eq 1 ] && [ "$status" -eq 0 ] && ! grep -qE 'Sanitizer|runtime error:' "$work/output"; then
  echo "$(basename "$program") started, closed and ended cleanly under X."
  exit 0
fi
echo "$(basename "$program") did not end cleanly under X (window shown: $shown, exit status $status):" >&2
cat "$work/output" >&2
exit 1
