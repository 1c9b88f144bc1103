#!/bin/sh
# The installed program: `cmake --install` into a private prefix lays out the program, its data,
# the desktop entry, icons, metadata, manual page and udev rules, and the audio companion with its
# autostart entry; the installed binary finds its data in the prefix; the desktop files pass
# Debian's validators; --list names the devices.
set -eu
build=$1
home=$2
rm -rf "$home" && mkdir -p "$home/run" && cd "$home"
export XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
prefix="$home/prefix"
cmake --install "$build" --prefix "$prefix" >install.log
for f in bin/dravik bin/dravik-audio etc/xdg/autostart/dev.dravik.DravikAudio.desktop \
         share/dravik/skin/res.xml share/dravik/DefaultData/mouse.Json \
         share/applications/dev.dravik.Dravik.desktop \
         share/icons/hicolor/scalable/apps/dev.dravik.Dravik.svg \
         share/icons/hicolor/48x48/apps/dev.dravik.Dravik.png \
         share/icons/hicolor/128x128/apps/dev.dravik.Dravik.png \
         share/metainfo/dev.dravik.Dravik.metainfo.xml share/man/man1/dravik.1 \
         lib/udev/rules.d/70-dravik.rules; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
grep -q 'TAG+="uaccess"' "$prefix/lib/udev/rules.d/70-dravik.rules"
desktop-file-validate "$prefix/share/applications/dev.dravik.Dravik.desktop"
desktop-file-validate "$prefix/etc/xdg/autostart/dev.dravik.DravikAudio.desktop"
"$prefix/bin/dravik-audio" --version | grep -q '^dravik-audio '
appstreamcli validate --no-net "$prefix/share/metainfo/dev.dravik.Dravik.metainfo.xml"

# Nothing of the build beside the installed binary: the skin and the defaults come from the prefix.
[ ! -e "$prefix/bin/skin" ]
cat > run.script <<'SCRIPT'
expect title text Dravik
waitfor device_option_mouse visible true 5000
expect nodevice_text_label text "未检测到设备，请连接设备"
quit
SCRIPT
"$prefix/bin/dravik" --headless --demo --script run.script

# --list prints one line per emulated device and opens no window.
"$prefix/bin/dravik" --demo --list >list.txt
cat >expected.txt <<'LIST'
mouse	Mouse	cable
keyboard	Keyboard	cable
MousePad	Mouse pad	cable
HD	Headset	cable
LIST
cut -f1-3 list.txt | diff expected.txt -
[ "$(cut -f4 list.txt | grep -c '^V[0-9a-f]\{4\}$')" -eq 4 ]
"$prefix/bin/dravik" --demo=mouse-receiver --list | cut -f1,3 | grep -qx 'mouse	receiver'
echo ok
