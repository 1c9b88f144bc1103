#!/bin/sh
# The key-assignment editor end to end on --demo=mouse with --sim-state: a click on a key of the
# picture opens it (the only left button refuses, with its message), every page of the editor
# gives one key a function, the key capture takes Right Ctrl and F5 from the automation driver,
# and save to device puts every function into the profile file and the emulated mouse's key
# image (slot k = key k on the emulated mouse: bytes 3k..3k+2, written by hand below).
set -eu
dravik=$1
home=$2
rm -rf "$home" && mkdir -p "$home/run" && cd "$home"
export XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
folder="$home/data/Dravik/mouse"
guid=2026_01_02_03_04_05_006
mkdir -p "$folder"
printf '{"MacroInfo":[{"MacroName":"double click","Guid":"%s"}]}' $guid > "$folder/macro.config"
printf '{"MacroName":"double click","Guid":"%s","Version":64,"Events":[%s,%s]}' $guid \
    '{"Type":1,"Button":1,"Action":"down","Delay":"120"}' \
    '{"Type":1,"Button":1,"Action":"up","Delay":"0"}' > "$folder/$guid.mac"

cat > keys.script <<'SCRIPT'
waitfor polling_rate_option_3 selected true 15000
message 0xD05 1 0
# The only left button cannot be opened.
click key_0
waitfor MessageText visible true 2000
click confirm_btn
expect keyset_layout visible false
# From the lighting tab, a key of the picture brings the key page with its function.
click key_1
waitfor keyset_layout visible true 2000
expect key_Op_tab selected true
expect keyset_function_combo value 0
expect key_butt_prosave enabled false
# Keyboard key, captured: Right Ctrl is the Ctrl option, then F5.
choose keyset_function_combo 6
click keyset_keyboard_text_edit
key RCtrl
expect key_ComBox_check_1 selected true
key F5
expect keyset_keyboard_text_edit text F5
expect key_butt_prosave enabled true
click key_2
choose keyset_function_combo 7
choose keyset_media_combo 6
click key_3
choose keyset_function_combo 2
choose keyset_mouseswing_combo 1
set keyset_mouseswing_num_edit 5
set keyset_mouseswing_delay_edit 2
set keyset_mouseswing_speed_edit 3
click key_4
choose keyset_function_combo 3
choose keyset_mousewheel_combo 1
set keyset_mousewheel_num_edit 3
click key_5
choose keyset_function_combo 4
choose keyset_mousedpi_combo 2
click key_6
choose keyset_function_combo 5
set keyset_mousefire_interval_edit 300
expect keyset_mousefire_interval_edit text 255
set keyset_mousefire_num_edit 4
click key_7
choose keyset_function_combo 8
choose keyset_system_combo 1
click key_8
choose keyset_function_combo 10
choose keyset_gunkey_combo 2
click key_9
choose keyset_function_combo 11
choose keyset_combokey_combo 4
# A second left button lets the first one open: it plays the macro three times.
click key_10
choose keyset_function_combo 1
choose keyset_mousekey_combo 0
click key_0
waitfor keyset_layout visible true 2000
choose keyset_function_combo 9
choose keyset_macro_combo 0
choose keyset_macro_over_combo 4
waitfor keyset_macro_cycle_layout visible true 1000
set keyset_macro_cycle_edit 3
click key_butt_prosave
waitfor key_butt_prosave enabled false 3000
# Shown again from the page: the key list names the function.
click key_3
expect keyset_mouseswing_num_edit text 5
expect keyset_mouseswing_combo value 1
quit
SCRIPT
"$dravik" --headless --demo=mouse --sim-state state.json --script keys.script 2>err.txt \
    || { cat err.txt; exit 1; }
image=$(sed -n 's/.*"image" : "\([0-9a-f]*\)".*/\1/p' state.json | head -n 1)
image="${image}000000000000000000000000000000000000000000000000"  # trailing zeros are left out
slot() { printf '%s' "$image" | cut -c $(($1 * 6 + 1))-$(($1 * 6 + 6)); }
test "$(slot 0)" = 710003   # macro, device macro 0, three times
test "$(slot 1)" = 20013e   # Ctrl + F5
test "$(slot 2)" = 30e900   # volume up
test "$(slot 3)" = 112385   # tilt right 5, delay 2, speed 3
test "$(slot 4)" = 1200fd   # wheel down 3
test "$(slot 5)" = 130300   # DPI cycle
test "$(slot 6)" = 14ff04   # rapid fire, interval cut to 255
test "$(slot 7)" = 400200   # wake up
test "$(slot 8)" = 720200   # recoil pattern 3
test "$(slot 9)" = 201006   # Ctrl + C
test "$(slot 10)" = 100100  # left button
macro=$(sed -n 's/.*"macro" : "\([0-9a-f]*\)".*/\1/p' state.json | head -n 1)
test "$(printf '%s' "$macro" | cut -c 1-12)" = aa551e000100
# The profile file holds the same functions (type << 16 | param1 << 8 | param2).
profile=$(ls "$folder"/*.Json | head -n 1)
for value in 7405571 2097470 3205376 1123205 1179901 1245952 1376004 4194816 7471616 2101254 \
    1048832; do
    grep -q "\"Assignment\" : $value\b" "$profile" || { echo "no Assignment $value"; exit 1; }
done
