#!/bin/sh
# The settings window against the emulated devices: one row per connected device with its
# firmware version and one for the program, opened from the settings button, message 0xC15 and
# the tray menu; the language chosen there switches the program and is kept; the first opening
# writes today's date to "updatetime.config" and later openings keep it.
set -eu
dravik=$1
home=$2
rm -rf "$home" && mkdir -p "$home/run" && cd "$home"
export XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
    XDG_CACHE_HOME="$home/cache"
version=$("$dravik" --version | awk '{print $2}')
cat > settings.script <<EOF
waitfor root visible true 3000
waitfor device_option_keyboard visible true 3000
# The main window sizes itself for its DPI once after start.
wait 600
click setbtn
waitfor device_update_list_info count 3 3000
expect update_row_0/check_name_select text MS
expect update_row_0/OldRev text V0130
expect update_row_0/update_status_text text 已安装
expect update_row_0/updateRev visible false
expect update_row_0/check_name_select enabled false
expect update_row_1/check_name_select text KB
expect update_row_1/OldRev text V0130
expect update_row_2/check_name_select text AP
expect update_row_2/OldRev text "V$version"
expect Language_combox_info value 0
screenshot settings_cn.png
choose Language_combox_info 1
expect Language_combox_info text English
expect update_row_0/update_status_text text Installed
expect nodevice_text_label text "No device found. Please connect a device."
screenshot settings_en.png
click closebtn
# A device whose link is closed gives no row.
unplug keyboard
waitfor device_option_keyboard visible false 3000
message 0xC15 0 0
waitfor device_update_list_info count 2 3000
expect update_row_1/check_name_select text AP
click laterbtn
message 0x401 0 517
waitfor setwnd_menu visible true 1000
click setwnd_menu
waitfor device_update_list_info count 2 3000
expect Language_combox_info value 1
click closebtn
quit
EOF
"$dravik" --headless --demo=mouse,keyboard --script settings.script
today=$(date +%Y-%-m-%-d)
grep -q "\"value\" : \"$today\"" data/Dravik/updatetime.config
grep -q '1033' config/Dravik/registry.json
grep -q "\"DisplayVersion\"" config/Dravik/registry.json
# A later opening keeps the stored date.
printf '{"updatelasttime": {"value": "2024-2-29"}}' > data/Dravik/updatetime.config
printf 'waitfor root visible true 3000\nmessage 0xC15 0 0\nwaitfor device_update_list_info count 1 3000\nexpect update_row_0/check_name_select text AP\nclick laterbtn\nquit\n' > again.script
"$dravik" --headless --script again.script
grep -q '"2024-2-29"' data/Dravik/updatetime.config
echo ok
