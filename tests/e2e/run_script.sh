#!/bin/sh
# Runs the program headless on a script with private XDG folders and checks how it ended:
#   run_script.sh PROGRAM HOME SCRIPT STATUS STDERR [ARGS...]
# STATUS is the exit status the run must end with; STDERR, unless "-", is text its error
# output must contain (a run that fails for another reason, e.g. a missing script file or a
# misspelt option, ends with the same status but says something else). ARGS go to the program.
set -u
dravik=$1 home=$2 script=$3 status=$4 stderr=$5
shift 5
rm -rf "$home" && mkdir -p "$home/run" && cd "$home" || exit 1
XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
    "$dravik" --headless "$@" --script "$script" 2>stderr.txt
got=$?
cat stderr.txt >&2
if [ "$got" -ne "$status" ]; then
    echo "exit status $got, expected $status" >&2
    exit 1
fi
if [ "$stderr" != - ] && ! grep -qF -- "$stderr" stderr.txt; then
    echo "the error output does not say: $stderr" >&2
    exit 1
fi
exit 0
