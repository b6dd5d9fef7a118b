# shellcheck shell=bash
# Locations and small helpers shared by the scripts. Sourced, not run.

# Everything that is downloaded or built once lives outside the tree. cmake/Dependencies.cmake looks here too.
KORVEL_CACHE=${KORVEL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/korvel}
# The Wine prefixes and their virtual displays. Runs that must not see each other's windows each take their own.
KORVEL_WINE_DIR=${KORVEL_WINE_DIR:-$KORVEL_CACHE/wine}

die() {
    printf '%s: %s\n' "${0##*/}" "$1" >&2
    [ $# -lt 2 ] || printf '  %s\n' "${@:2}" >&2
    exit 1
}

# step NAME DESCRIPTION ADVICE COMMAND...
# Runs COMMAND with its output in a log. On failure shows the end of the log and what to do.
step() {
    local log=$KORVEL_CACHE/logs/$1.log description=$2 advice=$3
    shift 3
    mkdir -p "${log%/*}"
    echo "setup: $description" >&2
    # A background job, because "set -e" is switched off inside a command whose status is being tested.
    (set -e; "$@") >"$log" 2>&1 &
    wait $! && return
    tail -n 20 "$log" >&2
    die "failed: $description" "$advice" "The whole output is in $log."
}

# The loader refuses to start at all, with status 126, on a kernel without 32-bit support.
kernel_runs_32_bit_code() {
    /usr/lib/wine/wine --version >/dev/null 2>&1
}
