#!/usr/bin/env python3
"""Writes the small hand-made level set (Levels 1-9) in the level record's JSON
form to tests/scenarios/Levels/, the scenario scripts' own levels (the game's
content in assets/Levels comes from plexo-levels). Each level's solution is in
docs/levels.md.

    tests/scenarios/make_handmade.py
"""
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


class Level:
    def __init__(self, map_id):
        self.map_id = map_id
        self.cols, self.rows = map_id + 3, map_id + 5
        self.xo, self.yo = (self.cols - 1) / 2.0, (self.rows - 1) / 2.0
        self.pins, self.ropes, self.columns, self.clamps, self.keys, self.locks = [], [], [], [], [], []
        self.moves = None
        self.time = None

    def slot(self, c, r):
        return (c - self.xo, 0.0, r - self.yo)

    def pin(self, c, r, locked=False):
        self.pins.append({"Position": vec(self.slot(c, r)), "IsLocked": locked})
        return len(self.pins) - 1

    def rope(self, a, b, arch=0.0, bend=0.0):
        """Rope from slot a to slot b, 25 points; arch lifts the middle, bend pushes it sideways."""
        ax, _, az = self.slot(*a)
        bx, _, bz = self.slot(*b)
        dx, dz = bx - ax, bz - az
        n = math.hypot(dx, dz) or 1.0
        px, pz = -dz / n, dx / n
        pts = []
        for k in range(25):
            t = k / 24.0
            s = math.sin(math.pi * t)
            pts.append({"position": vec((ax + dx * t + px * bend * s, arch * s, az + dz * t + pz * bend * s))})
        self.ropes.append({"Position": vec((0, 0, 0)), "Particles": pts})
        return len(self.ropes) - 1

    def path(self, corners):
        """A rope along a polyline of slot coordinates (fractions allowed), 25 points evenly spaced."""
        pts = [self.slot(c, r) for c, r in corners]
        lens = [math.dist(a, b) for a, b in zip(pts, pts[1:])]
        total = sum(lens)
        out = []
        for k in range(25):
            d = total * k / 24.0
            i = 0
            while i < len(lens) - 1 and d > lens[i]:
                d -= lens[i]
                i += 1
            t = d / lens[i] if lens[i] else 0.0
            a, b = pts[i], pts[i + 1]
            out.append({"position": vec((a[0] + (b[0] - a[0]) * t, 0.0, a[2] + (b[2] - a[2]) * t))})
        self.ropes.append({"Position": vec((0, 0, 0)), "Particles": out})
        return len(self.ropes) - 1

    def column(self, c, r):
        self.columns.append({"Position": vec(self.slot(c, r))})

    def padlock(self, x, z, key_rope):
        self.clamps.append({"Position": vec((x, 0.0, z)), "Rotation": {"x": 0, "y": 0, "z": 0, "w": 1}})
        self.keys.append({"VoraIndex": key_rope})

    def lock_slot(self, c, r):
        self.locks.append({"Index": (self.rows - 1 - r) * self.cols + c})

    def record(self):
        return {
            "pinsData": self.pins, "ropesData": self.ropes, "columnsData": self.columns,
            "clampsData": self.clamps, "keysData": self.keys, "lockSlotsData": self.locks,
            "goldenRopesData": [], "voraWidthsData": [], "useNearColors": False,
            "useCustomNearColors": False, "customNearColors": [],
            "HasMoveCount": self.moves is not None, "MoveCount": self.moves or 0,
            "HasTimeLimit": self.time is not None, "TimeLimit": self.time or 0,
            "MapId": self.map_id,
        }


def vec(v):
    return {"x": round(v[0], 4), "y": round(v[1], 4), "z": round(v[2], 4)}


def levels():
    out = {}
    # 1: the tutorial. Only pin 2 can be picked; the hand points at the slot
    # (0.5, 0, 1.5) = column 2, row 4, which uncrosses the two ropes.
    l = Level(1)
    l.pin(1, 1); l.pin(1, 4); l.rope((1, 1), (1, 4))
    l.pin(0, 3); l.pin(2, 1); l.rope((0, 3), (2, 1), arch=0.35)
    out[1] = l
    # 2: a pin with three ropes; freeing it collects all three at once.
    l = Level(2)
    hub = (2, 3)
    l.pin(*hub); l.pin(0, 1); l.pin(4, 1); l.pin(2, 6)
    l.rope(hub, (0, 1)); l.rope(hub, (4, 1)); l.rope(hub, (2, 6))
    l.pin(0, 5); l.pin(4, 4); l.rope((0, 5), (4, 4), arch=0.4)
    out[2] = l
    # 3: a padlock; the rope resting on it stays until the key rope is collected.
    l = Level(2)
    l.pin(1, 1); l.pin(1, 5); l.rope((1, 1), (1, 5))          # rope 0 rests against the padlock
    l.pin(3, 1); l.pin(3, 5); l.rope((3, 1), (3, 5))          # rope 1 carries the key
    l.padlock(-1.0 + 0.1 + 0.25 + 0.004, 0.0, 1)  # its box 0.004 from rope 0: touching
    out[3] = l
    # 4: columns and blocked slots: both refuse a dropped pin.
    l = Level(1)
    l.pin(1, 1); l.pin(1, 4); l.rope((1, 1), (1, 4))
    l.pin(0, 3); l.pin(2, 1); l.rope((0, 3), (2, 1), arch=0.35)
    l.column(3, 3); l.column(0, 0)
    l.lock_slot(3, 5); l.lock_slot(0, 5)
    out[4] = l
    # 5: a locked pin: only its partner can move.
    l = Level(1)
    l.pin(1, 1, locked=True); l.pin(1, 4); l.rope((1, 1), (1, 4))
    l.pin(0, 2); l.pin(2, 3); l.rope((0, 2), (2, 3), arch=0.35)
    out[5] = l
    # 6: a move limit of 2 (one move wins it).
    l = Level(1)
    l.pin(1, 1); l.pin(1, 4); l.rope((1, 1), (1, 4))
    l.pin(0, 3); l.pin(2, 1); l.rope((0, 3), (2, 1), arch=0.35)
    l.moves = 2
    out[6] = l
    # 7: a time limit of 20 s.
    l = Level(1)
    l.pin(1, 1); l.pin(1, 4); l.rope((1, 1), (1, 4))
    l.pin(0, 3); l.pin(2, 1); l.rope((0, 3), (2, 1), arch=0.35)
    l.time = 20
    out[7] = l
    # 8: two ropes side by side for the scissors and the shuffle.
    l = Level(1)
    l.pin(0, 1); l.pin(0, 4); l.rope((0, 1), (0, 4))
    l.pin(1, 2); l.pin(3, 2); l.rope((1, 2), (3, 2), arch=0.4)
    l.pin(2, 0); l.pin(2, 5); l.rope((2, 0), (2, 5))
    out[8] = l
    # 9: a rope hooked over a column; pulling its pin away wraps it tight
    # around the column until it is too long and lets go.
    l = Level(1)
    l.pin(0, 1); l.pin(2, 2)
    l.path([(0, 1), (0, 3.6), (2, 3.6), (2, 2)])
    l.column(1, 3)
    l.pin(0, 4); l.pin(3, 2); l.rope((0, 4), (3, 2), arch=0.45)  # lies over it, so it stays
    out[9] = l
    return out


def main():
    for n, lvl in levels().items():
        text = json.dumps(lvl.record(), indent=1) + "\n"
        folder = os.path.join(HERE, "Levels")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "Level %d.json" % n), "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
