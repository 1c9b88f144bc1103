#!/bin/sh
# The mouse page end to end: --demo=mouse with --sim-state, change a DPI stage, the polling rate,
# the lift-off distance, linear correction and ripple control on the page, and find each change
# in the emulated mouse's settings block written at exit (block 0 at the start of the profile
# space; byte offsets by hand: 11 polling rate, 82 lift-off, 83 linear correction, 84 ripple,
# stage i at 14 + 9 i with its X code in bytes 2-3). The last two rows lie below the window's
# edge: the script's clicks scroll them into view first, as a user does.
set -eu
dravik=$1
home=$2
rm -rf "$home" && mkdir -p "$home/run" && cd "$home"
export XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
cat > change.script <<'SCRIPT'
waitfor device_option_mouse visible true 5000
# The emulated mouse's own values: polling option 3, lift-off as the profile has it.
waitfor polling_rate_option_3 selected true 5000
click system_Op_tab
click mouse_device_seting_option_1
waitfor DPI_slider_1 visible true 2000
# Code 20 of the emulated sensor (0x3104) is 50 x 20 + 300 DPI.
set DPI_slider_1 20
expect DPI_edit_1 text 1300
click polling_rate_option_1
expect polling_rate_option_1 selected true
click Silent_Altitude_option_1
expect Silent_Altitude_option_1 selected true
expect Ripple_option_1 shown false
# PageDown scrolls the page down to its last row, PageUp back to the top.
key PageDown
expect Ripple_option_1 shown true
key PageUp
expect Ripple_option_1 shown false
expect polling_rate_option_1 shown true
click Linear_Calibration_option_1
expect Linear_Calibration_option_1 selected true
click Ripple_option_1
expect Ripple_option_1 selected true
expect Ripple_option_1 shown true
quit
SCRIPT
"$dravik" --headless --demo=mouse --sim-state state.json --script change.script
profile=$(sed -n 's/.*"profile" : "\([0-9a-f]*\)".*/\1/p' state.json | head -n 1)
byte() { printf '%s' "$profile" | cut -c $(($1 * 2 + 1))-$(($1 * 2 + 2)); }
test "$(byte 11)" = 01
test "$(byte 82)" = 01
test "$(byte 83)" = 01
test "$(byte 84)" = 01
test "$(byte 25)$(byte 26)" = 1400
# The next start reads the changed block back: the page shows it.
cat > check.script <<'SCRIPT'
waitfor device_option_mouse visible true 5000
waitfor polling_rate_option_1 selected true 5000
expect DPI_edit_1 text 1300
expect Silent_Altitude_option_1 selected true
expect Linear_Calibration_option_1 selected true
expect Ripple_option_1 selected true
# Unplugged and plugged again: the profile and the page keep every value.
unplug mouse
waitfor device_option_mouse visible false 3000
plug mouse
waitfor device_option_mouse visible true 5000
wait 800
expect polling_rate_option_1 selected true
expect DPI_edit_1 text 1300
expect Silent_Altitude_option_1 selected true
quit
SCRIPT
"$dravik" --headless --demo=mouse --sim-state state.json --script check.script
grep -q '"SilentAltitude" : 1' data/Dravik/mouse/*.Json
grep -q '"StageDPIX" : 20' data/Dravik/mouse/*.Json
echo ok
