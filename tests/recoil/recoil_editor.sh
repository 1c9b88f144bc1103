#!/bin/sh
# The recoil editor end to end on --demo=mouse with --sim-state: edit a bullet (with clamped
# values), walk the bullets, export (asking before replacing), refuse a broken import, import the
# export into another gun, send, and find the block in the emulated mouse's shoot area.
set -eu
dravik=$1
home=$2
rm -rf "$home" && mkdir -p "$home/run" && cd "$home"
export XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
folder="$home/data/Dravik/mouse"
echo '{"Events": [1, 2, 3]}' > broken.shoot

cat > edit.script <<SCRIPT
waitfor polling_rate_option_3 selected true 5000
message 0xC11 1 0
click otherset_Op_tab
waitfor shootdate_save_btn visible true 3000
expect otherset_Op_tab text Recoil
# Gun 1, bullet 1 of the factory rifle.
expect shoot_gun_op_0 selected true
expect bullet_select_index text 1
expect bullet_y_eidt text 4
expect bullet_y_check text "Move down"
expect bullet_delay_eidt text 95
# Gun 3 (light machine gun); the bullet keys stop at both ends.
click shoot_gun_op_2
expect shoot_gun_op_0 selected false
expect bullet_y_eidt text 9
click bullet_op_29
expect bullet_select_index text 30
click bullet_selected_next
expect bullet_select_index text 30
expect bullet_op_29 selected true
click bullet_op_0
click bullet_selected_prev
expect bullet_select_index text 1
expect bullet_op_0 selected true
# A direction toggled first is written when another field is left; values beyond their bytes
# are clamped, never wrapped (300 is not 44).
click bullet_x_check
expect bullet_x_check text "Move left"
set bullet_y_eidt 12
set bullet_x_eidt 300
expect bullet_x_eidt text 255
set bullet_delay_eidt 70000
expect bullet_delay_eidt text 65535
click bullet_selected_next
click bullet_selected_prev
expect bullet_x_eidt text 255
expect bullet_x_check selected true
expect bullet_y_eidt text 12
expect bullet_y_check text "Move down"
# Export, then export again onto the same file: asked first, kept on cancel.
answer $home/gun3
click shootdate_export_btn
answer $home/gun3.shoot
click shootdate_export_btn
waitfor MessageText text "A file with this name already exists. Replace it?" 2000
click cancel_btn
# A broken file is refused and changes nothing.
click shoot_gun_op_0
answer $home/broken.shoot
click shootdate_import_btn
waitfor MessageText text "This file is not a recoil pattern of 30 bullets. Nothing was changed." 2000
click confirm_btn
expect bullet_y_eidt text 4
# The export comes in as gun 1's pattern.
answer $home/gun3.shoot
click shootdate_import_btn
expect bullet_x_eidt text 255
expect bullet_delay_eidt text 65535
click shootdate_save_btn
# The mouse is written on its worker: the editor says so until the outcome arrives.
expect shootdate_save_btn enabled false
waitfor shootdate_status_text text "The four patterns were saved to the mouse." 5000
expect shootdate_save_btn enabled true
# A later change means the mouse no longer holds what is shown.
set bullet_delay_eidt 96
expect shootdate_status_text text "A bullet clicks, then pulls the pointer. Leaving a field saves it."
set bullet_delay_eidt 65535
click shootdate_save_btn
waitfor shootdate_status_text text "The four patterns were saved to the mouse." 5000
quit
SCRIPT
"$dravik" --headless --demo=mouse --sim-state state.json --script edit.script 2>err.txt \
    || { cat err.txt; exit 1; }
test -f gun3.shoot
cmp gun3.shoot "$folder/ShootData_2.Shoot"
cmp gun3.shoot "$folder/ShootData_0.Shoot"
grep -q '"Events"' "$folder/ShootData_2.Shoot"

# The shoot area: AA 55, 2920 bytes (68 0b), 4 slots, 10 reserved bytes, offsets 24, 748, 1472,
# 2196; gun 1 starts with 180 events, its first bullet: click down 10 ms (0a 00 81 01), up
# (00 00 01 01), 255 left after 5 ms (05 00 84 ff), 12 down then 65535 ms (ff ff 05 0c), and the
# two zero moves (00 00 84 00, 00 00 05 00).
shoot=$(sed -n 's/.*"shoot" : "\([0-9a-f]*\)".*/\1/p' state.json | head -n 1)
header=aa55680b040000000000000000000000
offsets=1800ec02c0059408
bullet=b40000000a00810100000101050084ffffff050c0000840000000500
expected="$header$offsets$bullet"
test "$(printf %s "$shoot" | cut -c 1-${#expected})" = "$expected" \
    || { echo "shoot area starts $(printf %s "$shoot" | cut -c 1-120)"; exit 1; }
# Gun 3's header at 1472 (hex digit 2944) holds the same bullet; the block ends at 2920 bytes.
test "$(printf %s "$shoot" | cut -c 2945-$((2944 + ${#bullet})))" = "$bullet"
test "${#shoot}" -le 5840
echo ok
