#!/bin/sh
# The macro editor end to end on --demo=mouse with --sim-state: recording keys and buttons with
# measured, fixed and no delays, recording before/after/over a row through the row menu, inserted
# mouse events, the limits and their messages, rename with CJK text, import/export, delete across
# profiles, and the save to device that puts the macro into the emulated mouse's macro area.
set -eu
dravik=$1
home=$2
rm -rf "$home" && mkdir -p "$home/run" && cd "$home"
export XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
folder="$home/data/Dravik/mouse"
run() {
    "$dravik" --headless --demo=mouse --sim-state state.json --script "$1" 2>err.txt \
        || { cat err.txt; exit 1; }
}
# The events of macro number $1 of the library as "type,button,action,delay" lines.
events() {
    python3 - "$folder" "$1" <<'PY'
import json, sys
folder, n = sys.argv[1], int(sys.argv[2])
lib = json.load(open(folder + "/macro.config", encoding="utf-8"))
doc = json.load(open(folder + "/" + lib["MacroInfo"][n]["Guid"] + ".mac", encoding="utf-8"))
assert doc["Version"] == 64
for e in doc["Events"]:
    assert isinstance(e["Delay"], str)
    print("%d,%d,%s,%s" % (e["Type"], e["Button"], e["Action"], e["Delay"]))
PY
}
# Sets key $2 of every profile listed in $1 (space separated identifiers, "all" for every one)
# to play macro $3.
assign() {
    python3 - "$folder" "$1" "$2" "$3" <<'PY'
import json, sys
folder, which, key, macro = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
lst = json.load(open(folder + "/ProfileList.ini", encoding="utf-8"))
for i, p in enumerate(lst["profilelist"]):
    if which != "all" and str(i) not in which.split():
        continue
    path = folder + "/" + p["profileUUID"] + ".Json"
    doc = json.load(open(path, encoding="utf-8"))
    doc["Device"][0]["KeyList"][key]["Assignment"] = 0x70 * 65536 + macro * 256 + 1
    json.dump(doc, open(path, "w", encoding="utf-8"), indent=3)
PY
}
assignment() {
    python3 - "$folder" "$1" "$2" <<'PY'
import json, sys
folder, i, key = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
lst = json.load(open(folder + "/ProfileList.ini", encoding="utf-8"))
doc = json.load(open(folder + "/" + lst["profilelist"][i]["profileUUID"] + ".Json", encoding="utf-8"))
a = doc["Device"][0]["KeyList"][key]["Assignment"]
print("%02x %d %d" % (a >> 16, (a >> 8) & 255, a & 255))
PY
}
macro_area() {
    sed -n 's/.*"macro" : "\([0-9a-f]*\)".*/\1/p' state.json | head -n 1
}

ready='waitfor device_option_mouse visible true 15000
waitfor No_device_Link visible false 15000
# The page shows before its first read: the key list fills once the mouse has been read.
waitfor keyset_key_list count 11 15000
message 0xC11 1 0
click macro_Op_tab
waitfor macro_btn_starredio visible true 5000'

# 1. Two macros and a second profile; key 3 of the first profile will play macro_1.
cat > setup.script <<SCRIPT
$ready
expect macro_name_list count 0
expect macro_action_layout enabled false
click macro_btn_name_add
click macro_btn_name_add
expect macro_name_list count 2
expect macro_name_list value 1
click device_add_btn
quit
SCRIPT
run setup.script
assign 0 3 0

# 2. Record into macro_1 with measured delays: keys and every mouse button.
cat > record.script <<SCRIPT
$ready
choose macro_name_list 0
expect macro_action_layout enabled true
click macro_btn_starredio
expect macro_btn_stopredio visible true
expect macro_btn_starredio visible false
expect device_select_layout enabled false
expect DeviceProfileItem enabled false
key A down
key A down
wait 150
key A up
key LShift down
key LShift up
button left
button right
button middle
button back
button forward
click macro_btn_stopredio
expect macro_btn_starredio visible true
expect device_select_layout enabled true
expect DeviceProfileItem enabled true
expect macro_action_list count 14
quit
SCRIPT
run record.script
events 0 > ev.txt
test "$(sed -n 1p ev.txt | cut -d, -f1-3)" = "10,4,down"
d=$(sed -n 1p ev.txt | cut -d, -f4)
test "$d" -ge 140 && test "$d" -lt 5000 || { echo "measured delay $d"; exit 1; }
test "$(sed -n 2p ev.txt | cut -d, -f1-3)" = "10,4,up"
test "$(sed -n 3p ev.txt | cut -d, -f1-3)" = "9,2,down"
test "$(cut -d, -f1-3 ev.txt | sed -n '5,14p' | tr '\n' ' ')" = \
    "1,1,down 1,1,up 1,2,down 1,2,up 1,4,down 1,4,up 1,8,down 1,8,up 1,16,down 1,16,up "
test "$(sed -n 14p ev.txt | cut -d, -f4)" = 0
# The stop click added no row; save to device sent macro_1 (key 3 plays it) to the mouse:
# one macro of 14 events, the first a press of A (type 10 | 0x80, usage 4).
area=$(macro_area)
case "$area" in
    aa55*) ;;
    *) echo "macro area: $area" >&2; exit 1 ;;
esac
test "$(echo "$area" | cut -c 9-12)" = 0100
test "$(echo "$area" | cut -c 37-40)" = 0e00
test "$(echo "$area" | cut -c 49-52)" = 8a04

# 3. Fixed delays (70000 is cut to 65535), recording before, after and over the row the menu
# was opened on, moving rows, and a click inserted from the menu.
cat > modes.script <<SCRIPT
$ready
choose macro_name_list 1
expect macro_action_list count 0
click macro_check_time
set macro_fixed_time_edit 70000
click macro_btn_starredio
expect macro_fixed_time_edit text 65535
key B down
key B up
key C down
key C up
click macro_btn_stopredio
expect macro_action_list count 4
rclick macro_action_list/macro_action
click redio_previous_ignore_time
expect macro_btn_stopredio visible true
key D down
key D up
click macro_btn_stopredio
expect macro_action_list count 6
rclick macro_action_list/macro_action
click redio_later_constant_time
key E down
key E up
click macro_btn_stopredio
expect macro_action_list count 8
rclick macro_action_list/macro_action
click macro_action_edit
button right down
click macro_btn_stopredio
expect macro_action_list count 8
choose macro_action_list 3
click macro_btn_up
expect macro_action_list value 2
click macro_btn_downbottom
expect macro_action_list value 7
click macro_btn_downbottom
click macro_btn_save
rclick macro_action_list/macro_action
click back_click
expect macro_action_list count 10
expect macro_action_list value 2
quit
SCRIPT
run modes.script
events 1 > ev.txt
test "$(tr '\n' ' ' < ev.txt)" = "1,2,down,0 1,8,down,65535 1,8,up,65535 10,8,down,65535 \
10,8,up,65535 10,5,down,65535 10,5,up,65535 10,6,down,65535 10,6,up,65535 10,7,up,0 " \
    || { cat ev.txt; exit 1; }

# 4. Limits, rename, import and export.
cat > limits.script <<SCRIPT
$ready
click macro_btn_name_add
expect macro_name_list count 3
quit
SCRIPT
run limits.script
python3 - "$folder" <<'PY'
import json, sys
folder = sys.argv[1]
lib = json.load(open(folder + "/macro.config", encoding="utf-8"))
events = [{"Type": 10, "Button": 4, "Action": "down", "Delay": "70000"}] * 58
json.dump({"Events": events, "Version": 64},
          open(folder + "/" + lib["MacroInfo"][2]["Guid"] + ".mac", "w"))
PY
printf '{"Events": [{"Type": 10, "Button": 4, "Action": "sideways", "Delay": "1"}]}' > broken.mac
cat > limits.script <<SCRIPT
$ready
choose macro_name_list 2
expect macro_action_list count 58
expect macro_action_list/macro_delay text 65535
set mouse_x_left_edit 300
click macro_inset_moveleftkey_btn
expect MessageText text "This macro has 1 actions too many: a macro holds at most 58. Delete some actions, then save again."
click confirm_btn
expect macro_action_list count 59
click macro_btn_save
expect MessageText text "This macro has 1 actions too many: a macro holds at most 58. Delete some actions, then save again."
click confirm_btn
click macro_btn_cancel
expect macro_action_list count 58
set macro_edit_macroname "  宏一 "
click macro_btn_name_edit
expect macro_edit_macroname text ""
set macro_edit_macroname MACRO_2
click macro_btn_name_edit
expect MessageText text "Another macro already has this name. Choose a different name."
click confirm_btn
choose macro_name_list 0
answer $home/out.mac
click macro_btn_export
answer $home/out.mac
click macro_btn_import
expect macro_name_list count 4
expect macro_action_list count 14
answer $home/broken.mac
click macro_btn_import
expect MessageText text "This file is not a macro file and was not imported."
click confirm_btn
expect macro_name_list count 4
quit
SCRIPT
run limits.script
test "$(events 2 | wc -l)" = 58
grep -q '"MacroName" : "宏一"' "$folder/macro.config"
grep -q '"MacroName" : "out"' "$folder/macro.config"
guid=$(python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['MacroInfo'][0]['Guid'])" \
    "$folder/macro.config")
cmp out.mac "$folder/$guid.mac"
test "$(events 3 | wc -l)" = 14

# 5. Delete macro_1 (key 3 of both profiles, key 4 of the second plays macro_2): a "no" to the
# second question changes nothing; yes and yes rewrite both profiles.
assign 1 3 0
assign 1 4 1
cat > delete.script <<SCRIPT
$ready
choose macro_name_list 0
click macro_btn_name_sub
click confirm_btn
expect MessageText text "Keys of this profile play this macro. Delete it anyway? Those keys go back to their default functions."
click cancel_btn
expect macro_name_list count 4
quit
SCRIPT
run delete.script
test "$(assignment 0 3)" = "70 0 1"
test "$(assignment 1 3)" = "70 0 1"
test "$(assignment 1 4)" = "70 1 1"
test -f "$folder/$guid.mac"
cat > delete.script <<SCRIPT
$ready
choose macro_name_list 0
click macro_btn_name_sub
click confirm_btn
click confirm_btn
expect macro_name_list count 3
expect macro_name_list value 0
quit
SCRIPT
run delete.script
test "$(assignment 0 3 | cut -c 1-2)" != 70
test "$(assignment 1 3 | cut -c 1-2)" != 70
test "$(assignment 1 4)" = "70 0 1"
test ! -f "$folder/$guid.mac"

# 6. A library of 50 macros takes no more.
python3 - "$folder" <<'PY'
import json, sys
folder = sys.argv[1]
info = [{"MacroName": "m%d" % i, "Guid": "2024_01_01_00_00_00_%03d" % i} for i in range(50)]
json.dump({"MacroInfo": info}, open(folder + "/macro.config", "w"))
PY
cat > full.script <<SCRIPT
$ready
expect macro_name_list count 50
click macro_btn_name_add
expect MessageText text "There are already 50 macros. Delete one before adding another."
click confirm_btn
expect macro_name_list count 50
quit
SCRIPT
run full.script

# 7. The mouse goes away while recording: the recording ends, the selector and the profile bar
# are free again and the rows recorded so far are kept.
cat > unplug.script <<SCRIPT
$ready
choose macro_name_list 0
click macro_btn_deleteall
click macro_btn_starredio
expect device_select_layout enabled false
key A down
key A up
unplug mouse
wait 500
expect device_select_layout enabled true
plug mouse
waitfor No_device_Link visible false 15000
# The page shows before its first read: the key list fills once the mouse has been read.
waitfor keyset_key_list count 11 15000
click macro_Op_tab
expect macro_btn_starredio visible true
expect macro_btn_stopredio visible false
expect DeviceProfileItem enabled true
expect macro_action_list count 2
quit
SCRIPT
run unplug.script
test "$(events 0 | wc -l)" = 2

# 8. A macro of 65 events (more than the mouse plays) on key 3: the save to device sends nothing
# and says how many events are too many.
python3 - "$folder" <<'PY'
import json, sys
folder = sys.argv[1]
lib = json.load(open(folder + "/macro.config", encoding="utf-8"))
events = [{"Type": 10, "Button": 4, "Action": "down", "Delay": "1"}] * 65
json.dump({"Events": events, "Version": 64},
          open(folder + "/" + lib["MacroInfo"][1]["Guid"] + ".mac", "w"))
PY
assign 0 3 1
before=$(macro_area)
cat > overflow.script <<SCRIPT
$ready
choose macro_name_list 0
click macro_btn_deleteall
# The save to device runs on the mouse's worker: its outcome comes a moment later.
waitfor MessageText visible true 5000
expect MessageText text "The macros do not fit in the device: 1 events too many. Shorten or remove some macros."
click confirm_btn
quit
SCRIPT
run overflow.script
test "$(macro_area)" = "$before"
