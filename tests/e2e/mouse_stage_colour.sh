#!/bin/sh
# A DPI stage's colour is chosen in the palette window: the choice reaches the profile and the
# emulated mouse's settings block (stage i at 14 + 9 i, its red, green and blue at 6, 7 and 8).
set -eu
dravik=$1
home=$2
rm -rf "$home" && mkdir -p "$home/run" && cd "$home"
export XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
cat > colour.script <<'SCRIPT'
waitfor device_option_mouse visible true 5000
waitfor polling_rate_option_3 selected true 5000
click system_Op_tab
click mouse_device_seting_option_1
waitfor DPI_color_option_1 visible true 2000
click DPI_color_option_1
waitfor okbtn visible true 3000
set Pallet 40C080
click okbtn
quit
SCRIPT
"$dravik" --headless --demo=mouse --sim-state state.json --script colour.script
profile=$(sed -n 's/.*"profile" : "\([0-9a-f]*\)".*/\1/p' state.json | head -n 1)
byte() { printf '%s' "$profile" | cut -c $(($1 * 2 + 1))-$(($1 * 2 + 2)); }
test "$(byte 29)$(byte 30)$(byte 31)" = 40c080
grep -q '"StageColorG" : 192' data/Dravik/mouse/*.Json
echo ok
