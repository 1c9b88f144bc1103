#!/usr/bin/env python3
"""Writes the four factory recoil patterns data/DefaultData/ShootData_<g>.Shoot.

Each pattern has 30 bullets; a bullet is six events: left button down (10 ms), left button up,
a horizontal move (5 ms), a vertical move (the bullet's delay), then a horizontal and a vertical
move of 0. "Button" of a move is its distance; "Action" "down" moves left or up, "up" moves right
or down. The values below are the pull that counters each gun's kick: a gun that climbs is
countered by pulling down ("up" on the vertical move).

Run from the repository root: python3 tools/make_shoot_patterns.py
"""
import json

# (name, description, bullets) with bullets as (dx, dy, delay): dx < 0 left, dy > 0 down.
def rifle():
    out = []
    for b in range(30):
        dy = 4 if b < 3 else 7 if b < 15 else 5
        dx = -1 if b >= 5 and b % 2 else 0
        out.append((dx, dy, 95))
    return out

def smg():
    out = []
    for b in range(30):
        dy = 4 if b < 5 else 3
        dx = 0 if b < 7 else -2 if b < 14 else 2 if b < 21 else -1
        out.append((dx, dy, 60))
    return out

def lmg():
    out = []
    for b in range(30):
        dy = 9 if b < 10 else 8 if b < 20 else 6
        dx = 2 if b >= 4 else 0
        out.append((dx, dy, 75))
    return out

def marksman():
    return [((1 if b % 2 else -1) if b else 0, 18, 250) for b in range(30)]

PATTERNS = [
    ("Rifle", "Steady climb with a light drift to the right: each bullet pulls the pointer down "
     "4 to 7 counts and, from the sixth bullet on, every other bullet 1 count left; 95 ms apart.",
     rifle()),
    ("Submachine gun", "Fast shots with a small climb that swings left and right: 3 to 4 counts "
     "down per bullet; bullets 8-14 pull 2 left, 15-21 2 right, 22-30 1 left; 60 ms apart.",
     smg()),
    ("Light machine gun", "Strong climb drifting to the left: 9, then 8, then 6 counts down per "
     "bullet and, from the fifth bullet on, 2 counts right; 75 ms apart.", lmg()),
    ("Marksman rifle", "Slow shots with a heavy kick: 18 counts down per bullet with a 1-count "
     "sway left and right; 250 ms apart.", marksman()),
]

def event(etype, button, down, delay):
    return {"Action": "down" if down else "up", "Button": button, "Delay": delay, "Type": etype}

def bullet_events(dx, dy, delay):
    left, up = dx < 0, dy < 0
    return [
        event(1, 1, True, 10),
        event(1, 1, False, 0),
        event(4, abs(dx), left, 5),
        event(5, abs(dy), up, delay),
        event(4, 0, left, 0),
        event(5, 0, up, 0),
    ]

def main():
    for slot, (name, description, bullets) in enumerate(PATTERNS):
        assert len(bullets) == 30
        events = [e for b in bullets for e in bullet_events(*b)]
        document = {"Description": description, "Events": events, "Name": name}
        text = json.dumps(document, indent=3, sort_keys=True, ensure_ascii=False)
        with open(f"data/DefaultData/ShootData_{slot}.Shoot", "w", newline="\r\n",
                  encoding="utf-8") as f:
            f.write(text + "\n")

if __name__ == "__main__":
    main()
