#!/usr/bin/env python3
"""Draws the skin's vector images (device pictures, LED shapes, device tab icons, power icons) as
SVG, and places the key and LED buttons of each device page's picture panel on the drawn parts,
so that drawing and layout cannot disagree. Standard library only. Run from the repository root:
    python3 tools/draw_skin_svg.py
Coordinates are 96-DPI units (the skin's); the renderer rasterises the files at the window's DPI."""
import math
import os
import re

SKIN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "skin")

BODY = "#2F333B"
BODY_DARK = "#262A31"
OUTLINE = "#5B616C"
GROOVE = "#3A3F49"
TEXT = "#B0B4BA"
TEXT_HI = "#E8EAED"
ACCENT = "#3D7BD9"
GOOD = "#2E8B57"
WARN = "#F2C14E"


def svg(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {w} {h}">\n{body}</svg>\n')


def write(rel, text):
    path = os.path.join(SKIN, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def shading(gid):
    # The only gradient: a subtle light-from-above on a device body.
    return (f'<defs><linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="#353A43"/><stop offset="1" stop-color="{BODY_DARK}"/>'
            f'</linearGradient></defs>\n')


def rect(x, y, w, h, rx=0, fill="none", stroke=OUTLINE, sw=1.5, extra=""):
    return (f'<rect x="{x:g}" y="{y:g}" width="{w:g}" height="{h:g}" rx="{rx:g}" fill="{fill}" '
            f'stroke="{stroke}" stroke-width="{sw:g}"{extra}/>\n')


def text(x, y, s, size=7, fill=TEXT, anchor="middle"):
    s = s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    return (f'<text x="{x:g}" y="{y:g}" font-family="Noto Sans" font-size="{size:g}" '
            f'fill="{fill}" text-anchor="{anchor}">{s}</text>\n')


KEY_LOOK = 'hotbkcolor="#553D7BD9" pushedbkcolor="#883D7BD9" borderround="4,4"'
DOT = "lightimage=\"file='common/device_pic/led_dot.svg'\""
BAR = "lightimage=\"file='common/device_pic/led_bar.svg'\""


# Rewrites the picture panel of a page layout: its background picture (at the top left, in its
# own size) and each button's place and look. positions: name -> ((l, t, r, b), attributes).
TOP = 24  # the page margin above each picture


def place(xml_rel, panel_name, picture, positions, top=TOP):
    path = os.path.join(SKIN, xml_rel)
    with open(path, encoding="utf-8") as f:
        doc = f.read()
    start = doc.index(f'<SelectPanel name="{panel_name}"')
    end = doc.index("</SelectPanel>", start)
    part = doc[start:end]
    head_end = part.index(">")
    head = re.sub(r'bkimage="[^"]*"', f'bkimage="{picture}"', part[:head_end])
    part = head + part[head_end:]
    for name, ((l, t, r, b), attrs) in positions.items():
        pattern = re.compile(r'<DeviceKeyButton name="%s" [^>]*/>' % re.escape(name))
        t, b = t + top, b + top
        element = (f'<DeviceKeyButton name="{name}" float="true" '
                   f'pos="{round(l)},{round(t)},{round(r)},{round(b)}" {attrs}/>')
        part, n = pattern.subn(lambda m: element, part)
        if n != 1:
            raise SystemExit(f"{xml_rel}: button {name} not found once in {panel_name}")
    with open(path, "w", encoding="utf-8") as f:
        f.write(doc[:start] + part + doc[end:])


# --- LED shapes (white stencils the LED colour is painted through) ---------------------------

write("common/device_pic/led_dot.svg", svg(16, 16,
      '<circle cx="8" cy="8" r="7.5" fill="#fff" fill-opacity="0.35"/>\n'
      '<circle cx="8" cy="8" r="5" fill="#fff"/>\n'))
write("common/device_pic/led_bar.svg", svg(24, 24, rect(1, 1, 22, 22, 5, "#fff", "none", 0)))

# --- mouse, from above ------------------------------------------------------------------------

MW, MH = 420, 460


def mouse_outline():
    return ("M210 44 C150 44 118 76 113 146 C107 226 103 300 111 362 "
            "C121 424 168 446 210 446 C252 446 299 424 309 362 "
            "C317 300 313 226 307 146 C302 76 270 44 210 44 Z")


def mouse_leds():
    # Fifteen LEDs on the rear light strip, left to right along an arc behind the palm.
    pts = []
    for i in range(15):
        a = math.radians(168 - i * (156 / 14))
        pts.append((210 + 84 * math.cos(a), 352 + 62 * math.sin(a)))
    return pts


def draw_mouse():
    b = shading("body")
    b += f'<path d="{mouse_outline()}" fill="url(#body)" stroke="{OUTLINE}" stroke-width="1.5"/>\n'
    # side buttons on the left flank (forward, back) and the M8 key in front of them
    for y0, h in ((228, 40), (274, 40), (170, 28)):
        b += rect(99, y0, 16, h, 5, BODY, OUTLINE)
    # the main buttons: split down the middle, ending in a curve across the palm
    b += f'<path d="M210 44 L210 204" stroke="{OUTLINE}" stroke-width="1.5"/>\n'
    b += (f'<path d="M113 196 C150 214 270 214 307 196" fill="none" stroke="{OUTLINE}" '
          f'stroke-width="1.5"/>\n')
    # fire key on the left button's outer edge
    b += rect(121, 96, 14, 40, 6, BODY_DARK, OUTLINE)
    # wheel with its grip ridges
    b += rect(199, 76, 22, 56, 10, "#1B1E23", OUTLINE)
    for y in range(86, 126, 6):
        b += f'<path d="M203 {y} H217" stroke="{GROOVE}" stroke-width="1.5"/>\n'
    # DPI + and - behind the wheel, DPI cycle and GM keys on the palm ridge
    b += rect(202, 140, 16, 20, 4, BODY_DARK, OUTLINE) + text(210, 153.5, "+", 9)
    b += rect(202, 164, 16, 20, 4, BODY_DARK, OUTLINE) + text(210, 177, "–", 9)
    b += f'<circle cx="210" cy="236" r="12" fill="{BODY_DARK}" stroke="{OUTLINE}" stroke-width="1.5"/>\n'
    b += text(210, 239, "DPI", 6.5)
    b += rect(196, 262, 28, 16, 5, BODY_DARK, OUTLINE) + text(210, 273, "GM", 7)
    # the rear light strip: a groove the LEDs sit in
    pts = mouse_leds()
    d = "M" + " L".join(f"{x:.1f} {y:.1f}" for x, y in pts)
    b += f'<path d="{d}" fill="none" stroke="{GROOVE}" stroke-width="14" stroke-linecap="round" stroke-linejoin="round"/>\n'
    for x, y in pts:
        b += f'<circle cx="{x:.1f}" cy="{y:.1f}" r="4" fill="#4A505C"/>\n'
    # a logo mark on the palm
    b += f'<path d="M200 316 L210 300 L220 316 Z" fill="none" stroke="{OUTLINE}" stroke-width="1.5"/>\n'
    write("common/device_pic/mouse.svg", svg(MW, MH, b))


def mouse_keys(scale=1.0, dx=0, dy=0):
    keys = {
        "key_0": (140, 60, 198, 190),   # left button
        "key_1": (222, 60, 296, 190),   # right button
        "key_2": (198, 75, 222, 133),   # wheel
        "key_3": (97, 226, 117, 270),   # forward (front side button)
        "key_4": (97, 272, 117, 316),   # back
        "key_5": (200, 138, 220, 162),  # DPI +
        "key_6": (200, 162, 220, 186),  # DPI -
        "key_7": (196, 222, 224, 250),  # DPI cycle
        "key_8": (194, 260, 226, 280),  # GM
        "key_9": (97, 168, 117, 200),   # M8
        "key_10": (119, 94, 137, 138),  # fire key
    }
    lights = {f"light_{i}": (x - 8, y - 8, x + 8, y + 8) for i, (x, y) in enumerate(mouse_leds())}
    out = {}
    for n, (l, t, r, b) in {**keys, **lights}.items():
        out[n] = ((dx + l * scale, dy + t * scale, dx + r * scale, dy + b * scale),
                  DOT if n.startswith("light") else KEY_LOOK)
    return out


draw_mouse()
place("XML/DeviceXml/mousedevice.xml", "mouse_device_key_light",
      f"file='common/device_pic/mouse.svg' dest='0,{TOP},{MW},{TOP + MH}'", mouse_keys())
# The performance tab's small preview: the same picture in 300 units of height.
PS = 300 / MH
PDX = round((300 - MW * PS) / 2)
place("XML/DeviceXml/mousedevice.xml", "mouse_preview_panel",
      f"file='common/device_pic/mouse.svg' dest='{PDX},24,{PDX + round(MW * PS)},324'",
      {f"light_0_{i}": (((l + r) / 2 - 6, (t + b) / 2 - 6, (l + r) / 2 + 6, (t + b) / 2 + 6), DOT)
       for i in range(15)
       for (l, t, r, b) in [mouse_keys(PS, PDX, 24)[f"light_{i}"][0]]}, top=0)

# --- keyboard, full size (104 keys), from the front -------------------------------------------

U = 17.0  # one key unit
KX, KY = 15.0, 40.0  # where the key field starts on the picture
# Rows: (label, width in units) with None as a gap; the order is the key-button order.
KB_ROWS = [
    [("Esc", 1), None, ("F1", 1), ("F2", 1), ("F3", 1), ("F4", 1), (None, 0.5), ("F5", 1), ("F6", 1),
     ("F7", 1), ("F8", 1), (None, 0.5), ("F9", 1), ("F10", 1), ("F11", 1), ("F12", 1), (None, 0.5),
     ("Prt", 1), ("Scr", 1), ("Pau", 1)],
    [("`", 1), ("1", 1), ("2", 1), ("3", 1), ("4", 1), ("5", 1), ("6", 1), ("7", 1), ("8", 1),
     ("9", 1), ("0", 1), ("-", 1), ("=", 1), ("⌫", 2), (None, 0.5), ("Ins", 1), ("Hm", 1), ("PU", 1),
     (None, 0.5), ("Num", 1), ("/", 1), ("*", 1), ("-", 1)],
    [("Tab", 1.5), ("Q", 1), ("W", 1), ("E", 1), ("R", 1), ("T", 1), ("Y", 1), ("U", 1), ("I", 1),
     ("O", 1), ("P", 1), ("[", 1), ("]", 1), ("\\", 1.5), (None, 0.5), ("Del", 1), ("End", 1),
     ("PD", 1), (None, 0.5), ("7", 1), ("8", 1), ("9", 1), ("+", 1, 2)],
    [("Caps", 1.75), ("A", 1), ("S", 1), ("D", 1), ("F", 1), ("G", 1), ("H", 1), ("J", 1), ("K", 1),
     ("L", 1), (";", 1), ("'", 1), ("Enter", 2.25), (None, 4.0), ("4", 1), ("5", 1), ("6", 1)],
    [("Shift", 2.25), ("Z", 1), ("X", 1), ("C", 1), ("V", 1), ("B", 1), ("N", 1), ("M", 1), (",", 1),
     (".", 1), ("/", 1), ("Shift", 2.75), (None, 1.5), ("↑", 1), (None, 1.5), ("1", 1), ("2", 1),
     ("3", 1), ("⏎", 1, 2)],
    [("Ctrl", 1.25), ("Win", 1.25), ("Alt", 1.25), ("", 6.25), ("Alt", 1.25), ("Fn", 1.25),
     ("Menu", 1.25), ("Ctrl", 1.25), (None, 0.5), ("←", 1), ("↓", 1), ("→", 1), (None, 0.5), ("0", 2),
     (".", 1)],
]


def keyboard_keys():
    keys = []
    for r, row in enumerate(KB_ROWS):
        x = 0.0
        y = r + (0.5 if r > 0 else 0)  # a half-unit gap under the function row
        if r == 0:
            row = [row[0], (None, 1)] + row[2:]
        for item in row:
            if item is None:
                continue
            label, w = item[0], item[1]
            if label is None:
                x += w
                continue
            h = item[2] if len(item) > 2 else 1
            # whole pixels at 96 DPI, so that outlines and LED wells stay crisp
            left, top = round(KX + x * U), round(KY + y * U)
            keys.append((label, left, top, round(KX + (x + w) * U) - left,
                         round(KY + (y + h) * U) - top))
            x += w
    return keys


def draw_keyboard():
    keys = keyboard_keys()
    right = max(x + w for _, x, _, w, _ in keys)
    bottom = max(y + h for _, _, y, _, h in keys)
    W, H = 420, int(bottom + 40)
    b = shading("case")
    b += rect(KX - 9, KY - 24, right - KX + 18, bottom - KY + 33, 8, "url(#case)", OUTLINE)
    # indicator LEDs and a logo strip above the number pad
    for i in range(3):
        b += f'<circle cx="{right - 52 + i * 14:.1f}" cy="{KY - 12:.1f}" r="2.5" fill="{GROOVE}"/>\n'
    b += text(KX + 4, KY - 9, "DRAVIK", 8, "#6B7078", "start")
    for label, x, y, w, h in keys:
        b += rect(x + 1, y + 1, w - 2, h - 2, 2.5, "#23262D", OUTLINE, 1)
        size = 6.5 if len(label) <= 1 or label in "⌫⏎↑↓←→" else 4.8
        b += text(x + w / 2, y + h / 2 + 0.5, label, size, TEXT)
        # the LED well at the bottom of each key cap
        b += rect(x + 3, y + h - 6, w - 6, 3, 1, GROOVE, "none", 0)
    write("common/device_pic/keyboard.svg", svg(W, H, b))
    return keys, H


kb_keys, KB_H = draw_keyboard()
assert len(kb_keys) == 104, len(kb_keys)
positions = {}
for i, (_, x, y, w, h) in enumerate(kb_keys):
    positions[f"key_{i}"] = ((x + 1, y + 1, x + w - 1, y + h - 1), KEY_LOOK)
    positions[f"light_{i}"] = ((x + 3, y + h - 6, x + w - 3, y + h - 3), BAR)
place("XML/DeviceXml/keyboarddevice.xml", "device_key_light",
      f"file='common/device_pic/keyboard.svg' dest='0,{TOP},420,{TOP + KB_H}'", positions)

# --- mouse pad with its lit edge --------------------------------------------------------------

PX0, PY0, PX1, PY1 = 24, 60, 396, 300


def pad_segments():
    # light_0 is the hub where the cable enters; 1..14 run clockwise round the edge from the
    # top left: four along the top, three down the right, four along the bottom, three up the left.
    segs = [(330, 38, 380, 50)]
    t = 8  # strip thickness
    def along(a, b, n):
        step = (b - a) / n
        return [(a + i * step + 3, a + (i + 1) * step - 3) for i in range(n)]
    for a, c in along(PX0 + 14, PX1 - 14, 4):
        segs.append((a, PY0 - t / 2, c, PY0 + t / 2))
    for a, c in along(PY0 + 14, PY1 - 14, 3):
        segs.append((PX1 - t / 2, a, PX1 + t / 2, c))
    for a, c in reversed(along(PX0 + 14, PX1 - 14, 4)):
        segs.append((a, PY1 - t / 2, c, PY1 + t / 2))
    for a, c in reversed(along(PY0 + 14, PY1 - 14, 3)):
        segs.append((PX0 - t / 2, a, PX0 + t / 2, c))
    return segs


def draw_pad():
    b = shading("pad")
    b += f'<path d="M355 38 C355 20 370 14 396 10" fill="none" stroke="{OUTLINE}" stroke-width="3"/>\n'
    b += rect(PX0, PY0, PX1 - PX0, PY1 - PY0, 14, "url(#pad)", OUTLINE)
    b += rect(PX0, PY0, PX1 - PX0, PY1 - PY0, 14, "none", GROOVE, 8)
    b += rect(PX0 + 6, PY0 + 6, PX1 - PX0 - 12, PY1 - PY0 - 12, 9, "none", OUTLINE, 1)
    b += rect(326, 34, 58, 20, 6, BODY, OUTLINE) + rect(330, 40, 50, 8, 3, GROOVE, "none", 0)
    b += text((PX0 + PX1) / 2, PY1 - 22, "DRAVIK", 10, "#4A505C")
    write("common/device_pic/mousepad.svg", svg(420, 330, b))


draw_pad()
place("XML/DeviceXml/mousepaddevice.xml", "mousepad_device_light",
      f"file='common/device_pic/mousepad.svg' dest='0,{TOP},420,{TOP + 330}'",
      {f"light_{i}": (s, BAR) for i, s in enumerate(pad_segments())})

# --- headset, two lit ear cups --------------------------------------------------------------

CUPS = ((112, 250), (308, 250))


def headset_leds():
    pts = []
    for cx, cy in CUPS:
        for i in range(6):
            a = math.radians(-90 + i * 60)
            pts.append((cx + 36 * math.cos(a), cy + 36 * math.sin(a)))
    pts.append((210, 64))  # the logo on the headband
    return pts


def draw_headset():
    b = shading("hs")
    # headband: an outer and inner arc closed into one band
    b += (f'<path d="M92 214 C92 90 150 44 210 44 C270 44 328 90 328 214 L310 214 '
          f'C310 104 262 62 210 62 C158 62 110 104 110 214 Z" fill="url(#hs)" stroke="{OUTLINE}" '
          f'stroke-width="1.5"/>\n')
    b += f'<circle cx="210" cy="64" r="9" fill="{GROOVE}"/>\n'
    # microphone boom from the left cup
    b += (f'<path d="M84 290 C70 340 110 372 160 372" fill="none" stroke="{OUTLINE}" '
          f'stroke-width="6" stroke-linecap="round"/>\n')
    b += rect(158, 364, 20, 16, 7, BODY, OUTLINE)
    for cx, cy in CUPS:
        b += rect(cx - 12, cy - 86, 24, 40, 6, BODY, OUTLINE)  # yoke
        b += f'<ellipse cx="{cx}" cy="{cy}" rx="58" ry="70" fill="url(#hs)" stroke="{OUTLINE}" stroke-width="1.5"/>\n'
        b += f'<circle cx="{cx}" cy="{cy}" r="36" fill="none" stroke="{GROOVE}" stroke-width="14"/>\n'
        b += f'<circle cx="{cx}" cy="{cy}" r="22" fill="{BODY_DARK}" stroke="{OUTLINE}" stroke-width="1.5"/>\n'
    for x, y in headset_leds()[:-1]:
        b += f'<circle cx="{x:.1f}" cy="{y:.1f}" r="4" fill="#4A505C"/>\n'
    write("common/device_pic/headset.svg", svg(420, 400, b))


draw_headset()
place("XML/DeviceXml/hs6533device.xml", "hs6533_device_light",
      f"file='common/device_pic/headset.svg' dest='0,{TOP},420,{TOP + 400}'",
      {f"light_{i}": ((x - 9, y - 9, x + 9, y + 9), DOT) for i, (x, y) in enumerate(headset_leds())})

# --- device tab icons: 40x40, one line style, normal / selected / synchronised ---------------

GLYPHS = {
    "ms": '<path d="M20 8 C13 8 12 14 12 20 V25 C12 30 15 33 20 33 C25 33 28 30 28 25 V20 '
          'C28 14 27 8 20 8 Z M20 8 V17 M12 17 H28"/>',
    "kb": '<rect x="6" y="12" width="28" height="17" rx="2.5"/><path d="M10 17h2m4 0h2m4 0h2m4 0h2'
          'M10 21h2m4 0h2m4 0h2m4 0h2M13 25h14"/>',
    "hard_mp": '<rect x="6" y="11" width="28" height="19" rx="3"/><path d="M28 11 V8 H33"/>',
    "soft_mp": '<rect x="6" y="11" width="28" height="19" rx="3"/><path d="M10 26 C16 22 24 30 30 26"/>',
    "hd": '<path d="M10 24 V20 C10 13 14.5 9 20 9 C25.5 9 30 13 30 20 V24"/><rect x="7" y="22" '
          'width="7" height="11" rx="3"/><rect x="26" y="22" width="7" height="11" rx="3"/>',
    "hub": '<rect x="8" y="15" width="24" height="10" rx="3"/><path d="M14 20h2m4 0h2m4 0h0"/>'
           '<path d="M20 15 V9 M17 9 H23"/>',
    "unknow": '<rect x="10" y="9" width="20" height="22" rx="3"/><path d="M17 17 C17 13 23 13 23 17 '
              'C23 20 20 20 20 23 M20 26.5 V27"/>',
}
for kind, glyph in GLYPHS.items():
    for ending, sel, syn in (("normal", False, False), ("selected", True, False),
                             ("synchro_normal", False, True), ("synchro_selected", True, True)):
        col = TEXT_HI if sel else TEXT
        body = ""
        if sel:
            body += rect(0.75, 0.75, 38.5, 38.5, 6, "#2A2E36", ACCENT, 1.5)
        body += (f'<g fill="none" stroke="{col}" stroke-width="1.5" stroke-linecap="round" '
                 f'stroke-linejoin="round">{glyph}</g>\n')
        if syn:  # a link badge: this device follows the synchronised lighting
            body += f'<circle cx="32" cy="8" r="6" fill="{GOOD}"/>\n'
            body += ('<path d="M29.5 8 H34.5 M32.5 6 L34.5 8 L32.5 10" fill="none" stroke="#fff" '
                     'stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"/>\n')
        write(f"common/device_ico/{kind}_device_{ending}.svg", svg(40, 40, body))

# --- power icons ------------------------------------------------------------------------------


def battery(fill, bolt, colour):
    b = rect(2.75, 4.75, 23.5, 12.5, 2.5, "none", TEXT_HI)
    b += rect(26.5, 8.5, 2.5, 5, 1, TEXT_HI, "none", 0)
    if fill > 0:
        b += rect(5, 7, 19 * fill, 8, 1, colour, "none", 0)
    if bolt:
        b += (f'<path d="M16 4.5 L11 11.5 H15 L13 17.5 L19 10 H15 L17 4.5 Z" fill="{WARN}" '
              f'stroke="#15171C" stroke-width="1" stroke-linejoin="round"/>\n')
    return svg(32, 22, b)


write("power/powered.svg", battery(1.0, False, GOOD))
write("power/powering.svg", battery(0.6, True, GOOD))
write("power/power.svg", battery(0.6, False, GOOD))
write("power/wireless.svg", svg(20, 20,
      f'<g fill="none" stroke="{TEXT_HI}" stroke-width="1.5" stroke-linecap="round">'
      '<path d="M3 8 C7.5 3.5 12.5 3.5 17 8"/><path d="M6 11 C8.5 8.5 11.5 8.5 14 11"/></g>'
      f'<circle cx="10" cy="14.5" r="1.8" fill="{TEXT_HI}"/>\n'))
for name, col, empty in (("iphone", TEXT_HI, False), ("samsung", ACCENT, False),
                         ("other", TEXT, False), ("no_device", "#6B7078", True)):
    b = rect(5.75, 1.75, 8.5, 16.5, 2, "none", col)
    b += f'<path d="M9 15.5 H11" stroke="{col}" stroke-width="1.5" stroke-linecap="round"/>\n'
    if empty:
        b += f'<path d="M4 18 L16 2" stroke="{col}" stroke-width="1.5" stroke-linecap="round"/>\n'
    write(f"power/Phone_type_{name}.svg", svg(20, 20, b))

# --- title bar and page icons: 20x20, the same line style ---------------------------------------

ICONS = {
    "settings": '<circle cx="10" cy="10" r="2.8"/><path d="M10 2.5 V4.5 M10 15.5 V17.5 M2.5 10 H4.5 '
                'M15.5 10 H17.5 M4.7 4.7 L6.1 6.1 M13.9 13.9 L15.3 15.3 M4.7 15.3 L6.1 13.9 '
                'M13.9 6.1 L15.3 4.7"/><circle cx="10" cy="10" r="5.5"/>',
    "skin": '<path d="M10 3 C5 3 3 6.5 3 10 C3 14 6 17 10 17 C11.5 17 11.5 15.5 11 14.5 C10.3 13 '
            '11 12 12.5 12 H14.5 C16 12 17 11 17 9.5 C17 5.5 14 3 10 3 Z"/><circle cx="7" cy="8" '
            'r="1"/><circle cx="10.5" cy="6.5" r="1"/><circle cx="13.5" cy="8.5" r="1"/>',
    "light": '<path d="M10 3 C7 3 5 5.2 5 8 C5 10 6.2 11.3 7.2 12.3 V14 H12.8 V12.3 C13.8 11.3 15 10 '
             '15 8 C15 5.2 13 3 10 3 Z M8 17 H12"/>',
    "minimize": '<path d="M5 10.5 H15"/>',
    "close": '<path d="M5.5 5.5 L14.5 14.5 M14.5 5.5 L5.5 14.5"/>',
    "prev": '<path d="M12 5 L7 10 L12 15"/>',
    "next": '<path d="M8 5 L13 10 L8 15"/>',
    "plug": '<path d="M7 3 V7 M13 3 V7 M5 7 H15 V10 C15 13 13 14.5 10 14.5 C7 14.5 5 13 5 10 Z '
            'M10 14.5 V17.5"/>',
}
for name, glyph in ICONS.items():
    for state, col in (("normal", TEXT), ("hot", TEXT_HI)):
        write(f"common/icons/{name}_{state}.svg", svg(20, 20,
              f'<g fill="none" stroke="{col}" stroke-width="1.5" stroke-linecap="round" '
              f'stroke-linejoin="round">{glyph}</g>\n'))

# --- the "no device" page's drawing -----------------------------------------------------------

b = shading("nd")
b += (f'<path d="M70 38 C40 38 34 58 34 84 V104 C34 128 48 142 70 142 C92 142 106 128 106 104 '
      f'V84 C106 58 100 38 70 38 Z" fill="url(#nd)" stroke="{OUTLINE}" stroke-width="1.5"/>\n')
b += f'<path d="M70 38 V74 M34 74 H106" stroke="{OUTLINE}" stroke-width="1.5"/>\n'
b += f'<path d="M70 38 C70 24 80 20 96 20 H128" fill="none" stroke="{OUTLINE}" stroke-width="3" stroke-linecap="round"/>\n'
b += rect(150, 12, 34, 16, 3, BODY, OUTLINE) + rect(184, 15, 16, 10, 1.5, "#4A505C", OUTLINE)
b += (f'<path d="M134 20 H142" stroke="{ACCENT}" stroke-width="2" stroke-dasharray="2 3" '
      f'stroke-linecap="round"/>\n')
b += rect(206, 8, 40, 24, 4, "#1B1E23", OUTLINE)
write("common/device_pic/no_device.svg", svg(260, 160, b))
print("skin art written")
