#!/bin/sh
# --sim-state: the emulated memory is written at exit and read back at the next start.
set -eu
dravik=$1
home=$2
rm -rf "$home" && mkdir -p "$home/run" && cd "$home"
export XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
printf 'quit\n' > quit.script
"$dravik" --headless --demo=mouse,headset --sim-state state.json --script quit.script
grep -q '"kind" : "mouse"' state.json
grep -q '"info" : "aa55' state.json
# Change the mouse's power area by hand; the next run must load and keep it.
sed -i '0,/"power" : "[0-9a-f]*"/s//"power" : "3201"/' state.json
"$dravik" --headless --demo=mouse,headset --sim-state state.json --script quit.script
grep -q '"power" : "3201"' state.json
# A run that attaches only the headset writes the mouse's entry back unchanged.
"$dravik" --headless --demo=headset --sim-state state.json --script quit.script
grep -q '"kind" : "mouse"' state.json
grep -q '"power" : "3201"' state.json
grep -q '"kind" : "headset"' state.json
# Devices attached by a script start from the loaded state too; a real notification report
# (report ID 3, code 0x0401 low byte first) reaches the page's listener.
printf 'plug mouse\nwaitfor device_option_mouse visible true 3000\nwait 200\nnotify mouse 030104\nwait 200\nunplug mouse\nquit\n' > plug.script
DRAVIK_TRACE="$home/trace.txt" "$dravik" --headless --sim-state state.json --script plug.script
grep -q '"power" : "3201"' state.json
grep -qx '接收到自动添加设备的同步信息要求' trace.txt || { echo "code 0x0401 was not seen"; exit 1; }
# A file that is not a device-state document is refused with status 2 and says why.
echo '{"devices": 5}' > bad.json
status=0
"$dravik" --headless --demo --sim-state bad.json --script quit.script 2>err.txt || status=$?
[ "$status" -eq 2 ] || { echo "bad state file: status $status, expected 2"; exit 1; }
grep -q 'is not a device-state document' err.txt
echo ok
