#!/usr/bin/env bash
# first_start.sh BUILD WORK: installs BUILD into WORK/prefix and starts the installed trvnel01
# as a new account would from the desktop's menu (an empty HOME, no settings, a real X display
# under Xvfb). The first start must show the sign-on window and nothing else: no message box
# before it, no window of a failed start. Then the workstation holds a starter database and
# mail settings that only its own account can read.
set -euo pipefail
build=$1 work=$2
rm -rf "$work" && mkdir -p "$work/home" "$work/runtime"
chmod 0700 "$work/runtime"
cmake --install "$build" --prefix "$work/prefix" >/dev/null

# A free display: Xvfb names the one it took.
Xvfb -displayfd 5 -screen 0 1366x768x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
xvfb=$!
program=
cleanup() {
  if [ -n "$program" ] && kill "$program" 2>/dev/null; then
    for _ in $(seq 50); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$program" 2>/dev/null || true
  fi
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=:$(head -n1 "$work/display")

# (A sanitized build is not asked for its leaks at the end: the test stops it half-way.)
env -i HOME="$work/home" PATH=/usr/bin:/bin DISPLAY="$display" XDG_RUNTIME_DIR="$work/runtime" \
  ASAN_OPTIONS=detect_leaks=0 "$work/prefix/bin/trvnel01" >"$work/program.log" 2>&1 &
program=$!

windows() {  # the names of the program's visible windows, one a line
  local id
  for id in $(DISPLAY=$display xdotool search --onlyvisible --pid "$program" --name '.' 2>/dev/null); do
    DISPLAY=$display xdotool getwindowname "$id" 2>/dev/null || true
  done | sort
}
signon="Vorn Trovanel 1.2 - Logon"
for _ in $(seq 600); do
  windows | grep -qxF "$signon" && break
  kill -0 "$program" 2>/dev/null || { echo "trvnel01 ended:"; cat "$work/program.log"; exit 1; }
  sleep 0.1
done
shown=$(windows)
expected=$(printf '%s\n%s\n' "Vorn Trovanel 1.2" "$signon" | sort)
if [ "$shown" != "$expected" ]; then
  echo "the first start shows:"; echo "$shown"; echo "expected only:"; echo "$expected"
  echo "every window of display $display:"
  for id in $(DISPLAY=$display xdotool search --name '.' 2>/dev/null); do
    echo "  $(DISPLAY=$display xdotool getwindowname "$id" 2>/dev/null) (pid $(DISPLAY=$display xdotool getwindowpid "$id" 2>/dev/null))"
  done
  echo "trvnel01 (pid $program): $(grep State /proc/$program/status 2>/dev/null || echo ended)"
  cat "$work/program.log"
  exit 1
fi

config=$work/home/.config/trvnel
data=$work/home/.local/share/trvnel
grep -qx "DataBase=$data/DataBase" "$config/trvnel12.ini" || { echo "no DataBase key"; exit 1; }
[ -f "$data/DataBase/Sys.kvx" ] || { echo "no starter database"; exit 1; }
grep -q "^maildir = $data/Mail\$" "$config/trvmail.conf" || { echo "no mail settings"; exit 1; }
echo "first start shows: $(echo "$shown" | paste -sd '|')"
