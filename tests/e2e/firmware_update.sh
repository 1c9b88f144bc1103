#!/bin/sh
# An old firmware report (0xD04) offers the updater: accepting starts Update/dravik-fw-updater
# with "On the upgrade" in its own folder; declining ends the program through its orderly exit
# with status 0.
set -eu
dravik=$1
home=$2
rm -rf "$home" && mkdir -p "$home/run" && cd "$home"
export XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
    XDG_CACHE_HOME="$home/cache" DRAVIK_UPDATER_LOG="$home/updater.log"
bin=$(dirname "$dravik")
cat > accept.script <<'EOF'
waitfor root visible true 3000
waitfor device_option_mouse visible true 3000
wait 600
message 0xD04 0 294
message 0xD04 0 293
waitfor confirm_btn visible true 2000
expect MessageTitle text 固件更新
screenshot update_prompt.png
click confirm_btn
wait 300
quit
EOF
"$dravik" --headless --demo=mouse --script accept.script
test "$(cat updater.log)" = "args: [On] [the] [upgrade]
cwd: $(cd "$bin/Update" && pwd -P)"

cat > decline.script <<'EOF'
waitfor root visible true 3000
waitfor device_option_mouse visible true 3000
wait 600
message 0xD04 0 100
waitfor cancel_btn visible true 2000
click cancel_btn
EOF
status=0
DRAVIK_TRACE="$home/trace.txt" "$dravik" --headless --demo=mouse --sim-state "$home/sim.json" \
    --script decline.script || status=$?
test "$status" -eq 0
grep -q "firmware update declined" trace.txt
# The orderly way out: the window's threads were stopped and the device state was written.
grep -q "退出测试" trace.txt
test -s sim.json
echo ok
