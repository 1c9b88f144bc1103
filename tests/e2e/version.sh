#!/bin/sh
# --version and the About window show one version and one build date, the project's own.
set -eu
dravik=$1
home=$2
expected=$3
rm -rf "$home" && mkdir -p "$home/run" && cd "$home"
export XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
line=$("$dravik" --version)
version=$(echo "$line" | sed -n 's/^dravik \([0-9][0-9.]*\) (\([0-9-]*\))$/\1/p')
date=$(echo "$line" | sed -n 's/^dravik \([0-9][0-9.]*\) (\([0-9-]*\))$/\2/p')
[ "$version" = "$expected" ] || { echo "--version printed '$line', expected version $expected"; exit 1; }
[ -n "$date" ] || { echo "--version printed no build date: '$line'"; exit 1; }
cat > about.script <<SCRIPT
waitfor root visible true 3000
message 0x401 0 517
waitfor about_menu visible true 1000
click about_menu
waitfor software_ver_label text "V$version ($date)" 1000
SCRIPT
"$dravik" --headless --script about.script
echo ok
