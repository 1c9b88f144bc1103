#!/bin/sh
# The program's own file dialog, as a headless run shows it: export a profile into a sub-folder
# by its name, import it back by choosing it in the file list, and cancel an import.
set -eu
dravik=$1
home=$2
rm -rf "$home" && mkdir -p "$home/run" "$home/files/sub" && cd "$home"
export XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
export HOME="$home/files"
printf 'not a profile' > files/notes.txt
cat > dialog.script <<'SCRIPT'
waitfor device_option_mouse visible true 15000
waitfor No_device_Link visible false 15000
message 0xC11 1 0
click device_export_btn
waitfor filedlg_name visible true 3000
expect filedlg_name text Profile1.json
# Only folders on the left, only profile files on the right (none here yet).
expect filedlg_folders count 2
expect filedlg_files count 0
choose filedlg_folders 1
set filedlg_name saved
click filedlg_ok
waitfor device_profile_combo visible true 3000
# Import: up from sub/ and back, pick the file in the list.
click device_import_btn
waitfor filedlg_files visible true 3000
expect filedlg_files count 0
choose filedlg_folders 1
expect filedlg_files count 1
choose filedlg_files 0
expect filedlg_name text saved.json
click filedlg_ok
waitfor device_profile_combo count 2 3000
expect device_profile_combo count 2
# The file types: all files show the text file too; cancel changes nothing.
click device_import_btn
waitfor filedlg_files visible true 3000
choose filedlg_filter 1
expect filedlg_files count 1
click filedlg_cancel
waitfor device_profile_combo visible true 3000
expect device_profile_combo count 2
quit
SCRIPT
"$dravik" --headless --demo=mouse --script dialog.script
test -f files/sub/saved.json
grep -q '"profilename" : "Profile1"' files/sub/saved.json
echo ok
