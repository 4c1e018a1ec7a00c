#!/bin/sh
# Starts the one Wine server that serves a whole test run, in the prefix
# that WINEPREFIX names, and returns once a first Windows program has
# answered through it:
#   wine_server_start.sh WINESERVER LAUNCHER
# Left to itself, a server ends a few seconds after its last program, and a
# program must not start while one ends. So the server that ran before (a
# previous run's, or the one that made the prefix) is ended and waited for,
# the new one is made to stay, and Wine's own services start
# here, on /dev/null, away from any test's pipes, which they would otherwise
# hold open. What goes wrong is said on standard error.
set -u
wineserver=$1
launcher=$2
exec 3>&2 </dev/null >/dev/null 2>&1
fail() {
  echo "wine_server_start: $*" >&3
  exit 1
}
# Wine's programs get no copy of standard error either.
"$wineserver" -k 3>&-
"$wineserver" -w 3>&-
"$wineserver" -p 3>&- || fail "wineserver -p failed (status $?)"
"$launcher" wineboot 3>&- || fail "wineboot failed (status $?)"
answer=$("$launcher" cmd /c echo pronto 3>&-)
status=$?
[ "$(printf '%s' "$answer" | tr -d '\r')" = pronto ] ||
  fail "a first Windows program did not answer (cmd /c echo pronto: status $status, output \"$answer\")"
