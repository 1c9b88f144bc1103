#!/bin/sh
# The profile bar end to end on --demo=mouse with --sim-state: each switch rewrites the emulated
# mouse from the selected profile; rename, copy, export, import and delete through the bar, with
# their messages; a broken list is kept aside and rebuilt from the profile files.
set -eu
dravik=$1
home=$2
rm -rf "$home" && mkdir -p "$home/run" && cd "$home"
export XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
folder="$home/data/Dravik/mouse"
# Byte 11 of the settings block (block 0 at the start of the profile space): the polling rate.
polling() {
    sed -n 's/.*"profile" : "\([0-9a-f]*\)".*/\1/p' state.json | head -n 1 | cut -c 23-24
}

cat > first.script <<SCRIPT
waitfor device_option_mouse visible true 15000
waitfor No_device_Link visible false 15000
# The page shows before its first read: the key list fills once the mouse has been read.
waitfor keyset_key_list count 11 15000
message 0xC11 1 0
expect device_profile_combo count 1
expect device_profile_name_edit text Profile1
click system_Op_tab
click mouse_device_seting_option_1
waitfor polling_rate_option_3 selected true 5000
click polling_rate_option_1
expect polling_rate_option_1 selected true
# A new profile starts from the default document; choosing it rewrites the mouse.
click device_add_btn
expect device_profile_combo count 2
expect device_profile_combo value 0
choose device_profile_combo 1
waitfor device_profile_name_edit text profile2 2000
waitfor polling_rate_option_1 selected false 2000
# Rename: refused names keep the old one and say why.
set device_profile_name_edit "two words"
click device_profile_edit_save_btn
waitfor MessageText visible true 1000
click confirm_btn
expect device_profile_combo text profile2
set device_profile_name_edit seventeen_bytes_x
click device_profile_edit_save_btn
expect MessageText text "The name is too long: at most 16 bytes (8 Chinese characters or 16 letters)."
click confirm_btn
set device_profile_name_edit PROFILE1
click device_profile_edit_save_btn
expect MessageText text "Another profile already has this name. Choose a different name."
click confirm_btn
set device_profile_name_edit Fast
click device_profile_edit_save_btn
expect device_profile_combo text Fast
# Export with the default extension added; onto the profile's own file is refused.
answer $home/exported
click device_export_btn
quit
SCRIPT
"$dravik" --headless --demo=mouse --sim-state state.json --script first.script 2>err.txt \
    || { cat err.txt; exit 1; }
test "$(polling)" != 01
test -f exported.json
grep -q '"profilename" : "Fast"' exported.json
test "$(ls "$folder"/*.Json | wc -l)" = 2

# Switching back rewrites the mouse with the first profile's polling rate.
cat > second.script <<SCRIPT
waitfor device_option_mouse visible true 15000
waitfor No_device_Link visible false 15000
# The page shows before its first read: the key list fills once the mouse has been read.
waitfor keyset_key_list count 11 15000
expect device_profile_combo value 1
choose device_profile_combo 0
waitfor device_profile_name_edit text Profile1 2000
waitfor polling_rate_option_1 selected true 2000
# Import: a broken file is refused and changes nothing; the export comes back under its name.
answer $home/broken.json
click device_import_btn
expect MessageText text "This file is not a profile that can be imported. Nothing was changed."
click confirm_btn
expect device_profile_combo count 2
answer $home/exported.json
click device_import_btn
expect device_profile_combo count 3
# Delete the selected profile after confirming: the next one up is selected.
choose device_profile_combo 2
waitfor device_profile_name_edit text exported 2000
click device_sub_btn
click confirm_btn
expect device_profile_combo count 2
expect device_profile_name_edit text Fast
quit
SCRIPT
printf '{"profilename": 5}' > broken.json
DRAVIK_TRACE="$home/trace.txt" \
    "$dravik" --headless --demo=mouse --sim-state state.json --script second.script 2>err.txt \
    || { cat err.txt; exit 1; }
# The switch writes the settings block (session begin, 0x06 chunks, end) before the key image
# (0x09): the command byte of each report the trace shows after the first switch.
order=$(awk '/^profile switch:/ { n++ } n == 1 && prev == "命令" { print $4 } { prev = $0 }' \
    trace.txt | tr '\n' ' ')
case "$order" in
    "01 06 "*" 02 "*"09 "*) ;;
    *) echo "commands after the switch: $order" >&2; exit 1 ;;
esac
test "$(ls "$folder"/*.Json | wc -l)" = 2
# The switch to Fast at the end wrote its polling rate again.
test "$(polling)" != 01

# A broken list: kept aside, rebuilt from the two profile files, and the user is told.
printf '{"profilelist": [' > "$folder/ProfileList.ini"
cat > third.script <<'SCRIPT'
waitfor device_option_mouse visible true 15000
waitfor MessageText visible true 15000
click confirm_btn
waitfor No_device_Link visible false 15000
# The page shows before its first read: the key list fills once the mouse has been read.
waitfor keyset_key_list count 11 15000
expect device_profile_combo count 2
click device_add_btn
expect device_profile_combo count 3
quit
SCRIPT
"$dravik" --headless --demo=mouse --sim-state state.json --script third.script 2>err.txt \
    || { cat err.txt; exit 1; }
ls "$folder" | grep -q '^ProfileList.ini.unreadable-'
test "$(ls "$folder"/*.Json | wc -l)" = 3
echo ok
