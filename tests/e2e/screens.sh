#!/bin/sh
# The review of the look: takes a screenshot of every page and window of --demo in Chinese and
# English at 96 and 144 DPI into OUT (build/screens/ by default), the mouse's pages also with the
# main window at its smallest size, and has each screenshot reviewed (DRAVIK_LOOK_REVIEW): a text
# without glyphs or cut off by its control, an image that did not load, or a control that has no
# room or that its window cuts where no scrolling reaches fails the run and is listed. Open the
# PNGs to judge the rest.
#   screens.sh PROGRAM HOME [OUT]
set -u
dravik=$1 home=$2
out=${3:-$(dirname "$dravik")/../screens}
rm -rf "$home" && mkdir -p "$home" "$out" || exit 1
out=$(cd "$out" && pwd)
home=$(cd "$home" && pwd)
dravik=$(cd "$(dirname "$dravik")" && pwd)/$(basename "$dravik")
review="$home/review.txt"
: > "$review"
status=0
sysfs=""

# run NAME SCRIPT-BODY [ARGS]: one start of the program in a fresh home.
run() {
    name=$1 body=$2
    shift 2
    dir="$home/$lang-$dpi-$name"
    mkdir -p "$dir/run" && cd "$dir" || exit 1
    {
        echo "waitfor root visible true 3000"
        [ "$lang" = en ] && echo "message 0xC11 1 0"
        echo "wait 600"
        printf '%s\n' "$body"
        echo "quit"
    } > script.txt
    if ! XDG_RUNTIME_DIR="$dir/run" XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" \
        XDG_CACHE_HOME="$dir/cache" DRAVIK_SCREEN=$screen DRAVIK_LOOK_REVIEW="$review" \
        DRAVIK_SYSFS_ROOT="$sysfs" \
        "$dravik" --headless "$@" --script script.txt 2> stderr.txt; then
        echo "screens: $lang $dpi $name: the script failed:" >&2
        cat stderr.txt >&2
        status=1
    fi
}

for lang in cn en; do
    for dpi in 96 144; do
        if [ "$dpi" = 96 ]; then screen=1366x768; else screen=1920x1080; fi
        shot() { echo "screenshot $out/$lang-$dpi-$1.png"; }
        run pages "waitfor device_option_HD visible true 5000
waitfor device_option_MousePad visible true 5000
waitfor device_option_keyboard visible true 5000
click device_option_mouse/device_select
click deng_Op_tab
$(shot mouse-main)
click key_Op_tab
click key_3
choose keyset_function_combo 2
$(shot mouse-keys)
choose keyset_function_combo 6
$(shot mouse-keys-keyboard)
click otherset_Op_tab
waitfor shootdate_save_btn visible true 2000
$(shot mouse-recoil)
click system_Op_tab
click mouse_device_seting_option_1
$(shot mouse-performance)
click Ripple_option_1
$(shot mouse-performance-end)
click mouse_device_seting_option_2
$(shot mouse-power)
click cursor_Op_tab
$(shot mouse-pointer)
click device_option_keyboard/device_select
click deng_Op_tab
$(shot keyboard)
click system_Op_tab
waitfor OrvaneKeyboardDevice_page/repeat_rate_slider visible true 2000
$(shot keyboard-settings)
click device_option_MousePad/device_select
$(shot mousepad)
click device_option_HD/device_select
$(shot headset)" --demo
        # At 96 DPI also on a screen only as high as the smallest window, which the main window
        # then takes (a 144 DPI screen is higher than that window by its definition).
        if [ "$dpi" = 96 ]; then
            screen=1366x560
            run small "waitfor device_option_mouse visible true 5000
waitfor device_option_HD visible true 5000
waitfor device_option_MousePad visible true 5000
click device_option_mouse/device_select
waitfor No_device_Link visible false 5000
click deng_Op_tab
$(shot small-mouse-main)
click system_Op_tab
click mouse_device_seting_option_1
$(shot small-mouse-performance)
click Ripple_option_1
$(shot small-mouse-performance-end)
click mouse_device_seting_option_2
$(shot small-mouse-power)
click cursor_Op_tab
$(shot small-mouse-pointer)
waitfor device_option_keyboard visible true 5000
click device_option_keyboard/device_name
expect device_option_keyboard/device_select selected true
$(shot small-keyboard)
click device_option_MousePad/device_name
$(shot small-mousepad)
click device_option_HD/device_name
$(shot small-headset)" --demo
            screen=1366x768
        fi
        run settings "waitfor device_option_keyboard visible true 5000
click setbtn
waitfor device_update_list_info visible true 3000
wait 300
$(shot settings)" --demo
        run palette "waitfor device_option_mouse visible true 5000
click system_Op_tab
click mouse_device_seting_option_1
waitfor DPI_color_option_1 visible true 2000
click DPI_color_option_1
waitfor okbtn visible true 3000
$(shot palette)" --demo=mouse
        run macros "waitfor device_option_mouse visible true 5000
waitfor No_device_Link visible false 5000
click macro_Op_tab
waitfor macro_btn_starredio visible true 2000
click macro_btn_name_add
click macro_btn_starredio
key A down
key A up
button left
$(shot macro-recording)
click macro_btn_stopredio
choose macro_action_list 1
$(shot macro-editor)
rclick macro_action_list/macro_action
waitfor back_click visible true 2000
$(shot macro-row-menu)" --demo=mouse
        run skin "click skinbtn
waitfor skin_root visible true 3000
$(shot skin)"
        run menu "message 0x401 0 517
waitfor exit visible true 3000
$(shot tray-menu)
click about_menu
wait 500
$(shot about)"
        run nodevice "expect No_device_Link visible true
expect nodevice_udev_layout visible false
$(shot no-device)"
        # A supported mouse that sysfs lists but whose node cannot be opened (no udev rules).
        fake="$home/fake-root"
        if [ ! -d "$fake" ]; then
            hid="$fake/sys/devices/virtual/hid/0003:320F:226E.0001"
            mkdir -p "$hid/hidraw/hidraw0" "$fake/sys/class/hidraw" "$fake/dev"
            printf 'DRIVER=hid-generic\nHID_ID=0003:0000320F:0000226E\nHID_NAME=Mouse\n' > "$hid/uevent"
            # a boot mouse: 5 buttons, padding, X and Y
            printf '\005\001\011\002\241\001\011\001\241\000\005\011\031\001\051\005\025\000\045\001\225\005\165\001\201\002\225\001\165\003\201\001\005\001\011\060\011\061\025\201\045\177\165\010\225\002\201\006\300\300' > "$hid/report_descriptor"
            ln -s ../../../0003:320F:226E.0001 "$hid/hidraw/hidraw0/device"
            ln -s ../../devices/virtual/hid/0003:320F:226E.0001/hidraw/hidraw0 "$fake/sys/class/hidraw/hidraw0"
        fi
        sysfs=$fake
        run udev "expect No_device_Link visible true
expect nodevice_udev_layout visible true
$(shot no-device-udev)"
        sysfs=""
    done
done

if [ -s "$review" ]; then
    echo "screens: the review found problems:" >&2
    cat "$review" >&2
    status=1
fi
[ "$status" = 0 ] && echo "screens: $(ls "$out"/*.png | wc -l) screenshots in $out, review clean"
exit $status
