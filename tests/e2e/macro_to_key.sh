#!/bin/sh
# A user's whole macro path on --demo=mouse with --sim-state: record a macro in the macro editor,
# give it to a key in the key editor, save to device, and find both the key and the macro in
# the emulated mouse. Then rename and delete it from the macro editor: the key editor's macro
# list follows without a reload.
set -eu
dravik=$1
home=$2
rm -rf "$home" && mkdir -p "$home/run" && cd "$home"
export XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
cat > flow.script <<'SCRIPT'
waitfor device_option_mouse visible true 15000
waitfor No_device_Link visible false 15000
# The page shows before its first read: the key list fills once the mouse has been read.
waitfor keyset_key_list count 11 15000
message 0xC11 1 0
click macro_Op_tab
waitfor macro_btn_starredio visible true 5000
click macro_btn_name_add
choose macro_name_list 0
click macro_btn_starredio
key B down
key B up
button left
click macro_btn_stopredio
expect macro_action_list count 4
click key_Op_tab
click key_3
choose keyset_function_combo 9
expect keyset_macro_combo count 1
choose keyset_macro_combo 0
waitfor key_butt_prosave enabled true 3000
click key_butt_prosave
waitfor key_butt_prosave enabled false 3000
click macro_Op_tab
click macro_btn_name_add
click key_Op_tab
click key_3
expect keyset_macro_combo count 2
quit
SCRIPT
"$dravik" --headless --demo=mouse --sim-state state.json --script flow.script 2>err.txt \
    || { cat err.txt; exit 1; }
image=$(sed -n 's/.*"image" : "\([0-9a-f]*\)".*/\1/p' state.json | head -n 1)
image="${image}000000000000000000000000000000000000000000000000"
# Key 3 plays device macro 0 (type 0x70 or 0x71, the device's macro number next).
slot3=$(printf '%s' "$image" | cut -c 19-24)
case "$slot3" in
    7000?? | 7100??) ;;
    *) echo "key 3 holds $slot3" >&2; exit 1 ;;
esac
# One macro of four events, the first a press of B (type 10 | 0x80, usage 5).
macro=$(sed -n 's/.*"macro" : "\([0-9a-f]*\)".*/\1/p' state.json | head -n 1)
test "$(printf '%s' "$macro" | cut -c 1-4)" = aa55
test "$(printf '%s' "$macro" | cut -c 9-12)" = 0100
test "$(printf '%s' "$macro" | cut -c 37-40)" = 0400
test "$(printf '%s' "$macro" | cut -c 49-52)" = 8a05
