#!/usr/bin/env bash
# Counts how Pixvale reaches its settings file: the reading opens of
# "VazivEvurude.ini" (strace -e openat) while it starts up, and the reading
# opens and the writes (a new file renamed over it) while it closes; the opens
# of the registry stand-in "Registry.ini" too. The program runs with a data
# folder of its own holding a settings file with album items.
# Usage: tools/count-settings-opens.sh [program]   (default: build/app/pixvale,
# as ./run.sh builds it). Runs under xvfb-run when no display is set; needs strace.
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/app/pixvale}")
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a "$0" "$program"
fi
command -v strace >/dev/null || { echo "strace is missing: apt-get install strace" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PIXVALE_APPDATA="$work/appdata"
mkdir -p "$PIXVALE_APPDATA/Pixvale"
{
  printf '[Preferences]\r\nSaveManager=1\r\nTime=9\r\n\r\n[Buttons]\r\nSport=0\r\n\r\n'
  printf '[Sorted]\r\nType=byName\r\n\r\n[Show]\r\nDirectoryOne=\r\nTabs=1\r\n'
  for n in $(seq 1 18); do
    printf '\r\n[PP%d]\r\n' "$n"
    for i in 1 2 3 4 5; do printf 'Album %d-%d=Album %d-%d\r\n' "$n" "$i" "$n" "$i"; done
    printf '\r\n[PP%dImage]\r\n' "$n"
    for i in 1 2 3 4 5; do printf 'Album %d-%d=%d\r\n' "$n" "$i" "$i"; done
  done
} >"$PIXVALE_APPDATA/Pixvale/VazivEvurude.ini"

title="Pixvale v.1.1"
strace -f -qq -e trace=openat,rename,renameat,renameat2 -o "$work/trace" "$program" &
pid=$!
# The main window shows, then the deferred start-up runs; give it time to end.
for _ in $(seq 1 150); do
  tools/x11-close.py --list 2>/dev/null | grep -qxF "$title" && break
  sleep 0.2
done
sleep 4
cp "$work/trace" "$work/startup"
tools/x11-close.py "$title" >/dev/null
wait "$pid" || true

reads() { grep 'openat(' "$1" | grep -F '/VazivEvurude.ini"' | grep -vc 'O_CREAT' || true; }
writes() { grep -E 'rename(at2?)?\(' "$1" | grep -cF '/VazivEvurude.ini"' || true; }
registry() { grep 'openat(' "$1" | grep -cF '/Registry.ini"' || true; }
start_reads=$(reads "$work/startup")
start_writes=$(writes "$work/startup")
start_registry=$(registry "$work/startup")
echo "start-up: settings file opened $start_reads time(s) for reading, written $start_writes time(s); registry stand-in opened $start_registry time(s)"
echo "closing:  settings file opened $(($(reads "$work/trace") - start_reads)) time(s) for reading, written $(($(writes "$work/trace") - start_writes)) time(s); registry stand-in opened $(($(registry "$work/trace") - start_registry)) time(s)"
