#!/bin/sh
# The keyboard page end to end on --demo=keyboard with --sim-state: the settings page and the
# lighting editor change the settings block of the keyboard's active profile (block p at 25 x p
# of the profile space, byte offsets by hand: 1 mode, 2 brightness, 3 4 - speed, 6-8 colour, 19
# W flag, 20 6-key roll-over, 21 Windows-key lock, 22 polling rate); repeat rate and delay stay
# in the profile; a block seeded in the keyboard's memory is what the page shows at the next
# start. The mouse page exists (hidden) beside the keyboard's: the keyboard's controls are named
# inside its page.
set -eu
dravik=$1
home=$2
rm -rf "$home" && mkdir -p "$home/run" && cd "$home"
export XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
profile() { sed -n 's/.*"profile" : "\([0-9a-f]*\)".*/\1/p' state.json | head -n 1; }
byte() { profile | cut -c $(($1 * 2 + 1))-$(($1 * 2 + 2)); }

cat > change.script <<'SCRIPT'
waitfor device_option_keyboard visible true 5000
# The emulated keyboard's own values: polling 3, colour cycle.
waitfor OrvaneKeyboardDevice_page/polling_rate_option_3 selected true 5000
waitfor light_combo_modeSelect value 4 5000
click system_Op_tab
waitfor OrvaneKeyboardDevice_page/polling_rate_option_1 visible true 2000
click OrvaneKeyboardDevice_page/polling_rate_option_1
expect OrvaneKeyboardDevice_page/polling_rate_option_1 selected true
click OrvaneKeyboardDevice_page/wflag_option
click OrvaneKeyboardDevice_page/6flag_option
click OrvaneKeyboardDevice_page/winlockflag_option
click OrvaneKeyboardDevice_page/repeat_delay_check_3
expect OrvaneKeyboardDevice_page/repeat_delay_check_3 selected true
set OrvaneKeyboardDevice_page/repeat_rate_slider 9
click deng_Op_tab
waitfor light_combo_modeSelect visible true 2000
choose light_combo_modeSelect 12
set deng_speed_slider 1
wait 500
quit
SCRIPT
"$dravik" --headless --demo=keyboard --sim-state state.json --script change.script
test "$(byte 1)$(byte 3)" = 0c03
test "$(byte 19)$(byte 20)$(byte 21)$(byte 22)" = 01010101
folder=data/Dravik/keyboard
grep -q '"Repeat" : 9' $folder/*.Json
grep -q '"RepeatDelay" : 3' $folder/*.Json

# Modes 29 and 30 are written as 0xFE.
cat > host.script <<'SCRIPT'
waitfor device_option_keyboard visible true 5000
waitfor light_combo_modeSelect value 12 5000
choose light_combo_modeSelect 30
wait 500
quit
SCRIPT
"$dravik" --headless --demo=keyboard --sim-state state.json --script host.script
test "$(byte 1)" = fe

# Custom groups at 96 DPI: entering the custom mode reads the keyboard's groups first; group 2
# (bank 1 at 512, factory green) takes a clicked key (LED 16) and a drag over Esc (LED 0) in the
# page's colour, every other LED of the bank keeps its colour.
# The keyboard's polling rate is set to 2 behind the program's back (the profile says 1): the
# page showing 2 says the keyboard has been read.
old=$(profile)
new=$(printf '%s' "$old" | sed 's/^\(.\{44\}\)../\102/')
sed -i "s/\"profile\" : \"$old\"/\"profile\" : \"$new\"/" state.json
cat > custom.script <<'SCRIPT'
waitfor device_option_keyboard visible true 5000
waitfor OrvaneKeyboardDevice_page/polling_rate_option_2 selected true 5000
expect light_combo_modeSelect value 30
choose light_combo_modeSelect 20
waitfor light_combo_custommodeSelect visible true 2000
choose light_combo_custommodeSelect 1
set deng_edit_R 18
set deng_edit_G 52
set deng_edit_B 86
wait 300
click OrvaneKeyboardDevice_page/key_21
drag device_key_light 8 60 40 84
wait 500
quit
SCRIPT
DRAVIK_SCREEN=1366x768 "$dravik" --headless --demo=keyboard --sim-state state.json \
    --script custom.script
banks() { sed -n 's/.*"banks" : "\([0-9a-f]*\)".*/\1/p' state.json | head -n 1; }
led() { banks | cut -c $((($1 * 3 + 512) * 2 + 1))-$((($1 * 3 + 512) * 2 + 6)); }
test "$(led 0)$(led 16)" = 123456123456
test "$(led 1)$(led 15)$(led 17)" = 00ff0000ff0000ff00
test "$(byte 1)$(byte 25)" = 1401

# A seeded keyboard: active profile 1 with mode 12, brightness 3, speed 3, colour 10 20 30,
# polling 2 and the Windows-key lock.
block1="000c030100001020300000000000000000000000000102"
cat > state.json <<STATE
{"devices":[{"kind":"keyboard","areas":{"profile":"01$(printf '%048d' 0)${block1}"}}]}
STATE
cat > seeded.script <<'SCRIPT'
waitfor device_option_keyboard visible true 5000
waitfor light_combo_modeSelect value 12 5000
expect deng_speed_slider value 3
expect deng_light_slider value 3
expect deng_edit_R text 16
expect deng_edit_G text 32
expect deng_edit_B text 48
click system_Op_tab
waitfor OrvaneKeyboardDevice_page/polling_rate_option_2 selected true 2000
expect OrvaneKeyboardDevice_page/winlockflag_option selected true
expect OrvaneKeyboardDevice_page/wflag_option selected false
quit
SCRIPT
"$dravik" --headless --demo=keyboard --sim-state state.json --script seeded.script
# The profile bar: a new profile starts from the default document (mode 1, polling 3); choosing
# it rewrites the keyboard's block, choosing the first again brings the seeded values back.
cat > bar.script <<'SCRIPT'
waitfor device_option_keyboard visible true 5000
waitfor light_combo_modeSelect value 12 5000
click device_add_btn
expect device_profile_combo count 2
choose device_profile_combo 1
waitfor light_combo_modeSelect value 1 3000
click system_Op_tab
waitfor OrvaneKeyboardDevice_page/polling_rate_option_3 selected true 2000
wait 300
quit
SCRIPT
"$dravik" --headless --demo=keyboard --sim-state state.json --script bar.script
test "$(byte 0)" = 01
test "$(byte 26)$(byte 47)" = 0103
cat > back.script <<'SCRIPT'
waitfor device_option_keyboard visible true 5000
waitfor light_combo_modeSelect value 1 5000
choose device_profile_combo 0
waitfor light_combo_modeSelect value 12 3000
wait 300
quit
SCRIPT
"$dravik" --headless --demo=keyboard --sim-state state.json --script back.script
test "$(byte 26)$(byte 47)" = 0c02
echo ok
