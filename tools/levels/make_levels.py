#!/usr/bin/env python3
"""Writes the authored levels from the table LEVELS below:
content/Prefabs/Levels/Level_<n>.json (the course), content/StaticData/Level_<n>.json
(its tuning and star thresholds), the wall colours (content/Materials/Wall*.json) and
the game scene's count of authored levels; levels past the table are removed.

The course runs along +Z from the start line (z = 0) to the finish line (z = length);
the doll stands beyond the finish. Snipers stand on posts beside the track and watch
30 units of track in front of them. After changing the table run it (optionally with a
content folder to write into instead of the project's), check the result with
`stampede --validate-content`, and measure the curve with tools/levels/measure.
"""
import json
import pathlib
import sys

import jsonfmt

ROOT = pathlib.Path(__file__).resolve().parents[2] / "content"

# Sniper layouts, as lists of (z, side) with side -1 left, +1 right.
def alternate(first, last, step, side=1):
    """Snipers from z = first to z = last, `step` apart, on alternating sides."""
    out = []
    z = first
    while z <= last:
        out.append((z, side))
        side = -side
        z += step
    return out


def one_side(first, last, step, side):
    """Snipers `step` apart, all on one side of the track."""
    return [(z, side) for z in range(first, last + 1, step)]


def pairs(first, last, step):
    """Two snipers facing each other, `step` apart: their watch zones overlap."""
    return [(z, side) for z in range(first, last + 1, step) for side in (-1, 1)]


def line(count, first, last):
    """`count` waiting characters spread evenly from z = first to z = last, zig-zagging
    across the track so the crowd has to sweep for them."""
    xs = (-2, 1.5, 0, 2, -1.5, 1, -0.5, 2.5)
    if count == 1:
        return [(xs[0], first)]
    return [(xs[i % len(xs)], round(first + (last - first) * i / (count - 1), 1)) for i in range(count)]


# Themes: the fog colours of the ground and of the camera, and the four wall colours the
# blocks along the track cycle through.
THEMES = {
    "sand": ((0.96, 0.87, 0.72), (0.96, 0.87, 0.72), ("Blue", "Pink", "Mint", "Lemon")),
    "linen": ((0.93, 0.9, 0.8), (0.93, 0.9, 0.82), ("Sky", "Coral", "Sage", "Lemon")),
    "sky": ((0.85, 0.9, 0.95), (0.84, 0.9, 0.96), ("Blue", "Cream", "Sky", "Lilac")),
    "peach": ((0.98, 0.8, 0.65), (0.98, 0.82, 0.68), ("Coral", "Lemon", "Peach", "Teal")),
    "mint": ((0.8, 0.93, 0.85), (0.78, 0.93, 0.86), ("Mint", "Sky", "Cream", "Sage")),
    "rose": ((0.97, 0.8, 0.84), (0.97, 0.82, 0.86), ("Pink", "Lilac", "Cream", "Plum")),
    "coral": ((0.95, 0.7, 0.6), (0.95, 0.72, 0.62), ("Coral", "Teal", "Lemon", "Pink")),
    "lemon": ((0.97, 0.94, 0.7), (0.97, 0.95, 0.74), ("Lemon", "Sage", "Peach", "Sky")),
    "ice": ((0.8, 0.9, 0.97), (0.8, 0.9, 0.98), ("Sky", "Slate", "Cream", "Blue")),
    "lilac": ((0.84, 0.77, 0.93), (0.83, 0.76, 0.93), ("Lilac", "Mint", "Pink", "Cream")),
    "sunset": ((0.98, 0.66, 0.52), (0.97, 0.7, 0.56), ("Plum", "Peach", "Coral", "Lemon")),
    "sage": ((0.8, 0.87, 0.72), (0.8, 0.88, 0.74), ("Sage", "Teal", "Lemon", "Cream")),
    "dusk": ((0.72, 0.62, 0.78), (0.7, 0.6, 0.76), ("Plum", "Lilac", "Sky", "Pink")),
    "storm": ((0.62, 0.66, 0.74), (0.6, 0.65, 0.74), ("Slate", "Teal", "Sky", "Lilac")),
}

WALL_COLOURS = {
    "Blue": (0.62, 0.78, 0.95), "Pink": (0.97, 0.71, 0.73), "Mint": (0.67, 0.89, 0.77),
    "Lemon": (0.98, 0.9, 0.58), "Sky": (0.6, 0.86, 0.97), "Coral": (0.96, 0.6, 0.55),
    "Sage": (0.72, 0.83, 0.6), "Cream": (0.98, 0.94, 0.83), "Lilac": (0.79, 0.7, 0.94),
    "Peach": (0.99, 0.78, 0.6), "Teal": (0.45, 0.77, 0.76), "Plum": (0.72, 0.52, 0.74),
    "Slate": (0.58, 0.63, 0.75),
}


def L(length, timer, green, red, theme, snipers, waiting, crowds):
    """One level. length: z of the finish line; timer: seconds; green, red: the light's
    phase ranges in whole seconds; snipers: (z, side); waiting: (x, z) of grey
    characters; crowds: (z, enemies), at most 10 enemies a crowd."""
    return dict(length=length, timer=timer, green=green, red=red, theme=theme, snipers=snipers,
                waiting=waiting, crowds=crowds)


# Waiting characters stand before the first enemy crowd: after a fight the crowd runs
# on to the finish by itself, and a character that joined then would wait for a finger.
LEVELS = [
    # 1-3: the rules, one at a time.
    L(100, 90, (3, 5), (2, 3), "sand", alternate(25, 85, 30), line(2, 30, 60), []),
    L(120, 100, (3, 5), (2, 3), "linen", alternate(20, 110, 27, -1), line(3, 20, 52), [(75, 5)]),
    L(130, 100, (3, 5), (2, 3), "sky", alternate(25, 115, 30), line(3, 20, 60), [(85, 3)]),
    # 4-30: the first enemy crowd ends the stretch the snipers watch; from there the crowd
    # fights and runs home by itself. Harder levels have longer watched stretches, shorter
    # greens, more snipers and larger crowds to beat.
    L(147, 90, (3, 5), (2, 3), "peach", alternate(22, 78, 28, -1) + pairs(117, 127, 30), line(4, 15, 77),
      [(92, 7)]),
    L(147, 90, (3, 5), (2, 3), "mint", one_side(22, 78, 28, 1) + alternate(112, 137, 25, -1), line(5, 15, 77),
      [(92, 8)]),
    L(150, 90, (3, 5), (2, 3), "rose", pairs(30, 80, 50) + pairs(120, 130, 30), line(5, 15, 80),
      [(95, 6)]),
    L(167, 90, (3, 4), (2, 3), "coral", alternate(22, 78, 28, 1) + alternate(112, 157, 25, 1), line(5, 15, 77),
      [(92, 4), (132, 3)]),
    L(195, 105, (3, 5), (2, 4), "lemon", alternate(22, 106, 28, -1) + pairs(145, 175, 30), line(6, 15, 105),
      [(120, 4), (160, 4)]),
    L(147, 90, (3, 4), (2, 4), "ice", one_side(22, 78, 28, 1) + alternate(112, 137, 25, -1), line(6, 15, 77),
      [(92, 9)]),
    L(195, 105, (3, 5), (2, 4), "lilac", one_side(22, 106, 28, -1) + pairs(145, 175, 30), line(6, 15, 105),
      [(120, 4), (160, 4)]),
    L(167, 90, (2, 4), (2, 4), "sunset", alternate(22, 78, 28, 1) + alternate(112, 157, 25, 1), line(6, 15, 77),
      [(92, 4), (132, 4)]),
    L(175, 105, (3, 4), (2, 4), "sage", alternate(22, 106, 28, -1) + pairs(145, 155, 30), line(7, 15, 105),
      [(120, 8)]),
    L(223, 120, (3, 5), (2, 4), "dusk", alternate(22, 134, 28, 1) + alternate(168, 213, 25, -1), line(7, 15, 133),
      [(148, 5), (188, 4)]),
    L(170, 90, (2, 4), (2, 4), "storm", pairs(30, 80, 50) + pairs(120, 150, 30), line(7, 15, 80),
      [(95, 4), (135, 4)]),
    L(175, 105, (3, 4), (2, 4), "sand", one_side(22, 106, 28, 1) + alternate(140, 165, 25, 1), line(7, 15, 105),
      [(120, 8)]),
    L(223, 120, (3, 5), (2, 4), "linen", one_side(22, 134, 28, -1) + pairs(173, 203, 30), line(8, 15, 133),
      [(148, 5), (188, 5)]),
    L(195, 105, (2, 4), (2, 4), "sky", alternate(22, 106, 28, 1) + alternate(140, 185, 25, -1), line(8, 15, 105),
      [(120, 4), (160, 4)]),
    L(203, 120, (3, 4), (3, 4), "peach", alternate(22, 134, 28, -1) + pairs(173, 183, 30), line(8, 15, 133),
      [(148, 7)]),
    L(195, 105, (2, 4), (3, 4), "mint", one_side(22, 106, 28, 1) + alternate(140, 185, 25, 1), line(8, 15, 105),
      [(120, 4), (160, 4)]),
    L(223, 120, (3, 5), (3, 4), "rose", alternate(22, 134, 28, -1) + pairs(36, 36, 1) + pairs(173, 203, 30), line(8, 15, 133),
      [(148, 3), (188, 3)]),
    L(175, 105, (2, 4), (3, 4), "coral", alternate(22, 106, 28, 1) + alternate(140, 165, 25, -1), line(8, 15, 105),
      [(120, 8)]),
    L(223, 120, (3, 4), (3, 4), "lemon", one_side(22, 134, 28, -1) + pairs(173, 203, 30), line(8, 15, 133),
      [(148, 4), (188, 4)]),
    L(223, 120, (2, 4), (3, 4), "ice", alternate(22, 134, 28, 1) + alternate(168, 213, 25, 1), line(8, 15, 133),
      [(148, 3), (188, 2)]),
    L(203, 120, (3, 4), (3, 4), "lilac", alternate(22, 134, 28, -1) + pairs(36, 36, 1) + pairs(173, 183, 30), line(8, 15, 133),
      [(148, 5)]),
    L(223, 120, (2, 4), (3, 4), "sunset", one_side(22, 134, 28, 1) + alternate(168, 213, 25, -1), line(8, 15, 133),
      [(148, 2), (188, 2)]),
    L(223, 120, (2, 4), (3, 5), "sage", alternate(22, 134, 28, -1) + pairs(173, 203, 30), line(8, 15, 133),
      [(148, 4), (188, 3)]),
    L(231, 135, (3, 4), (3, 5), "dusk", alternate(22, 162, 28, 1) + alternate(196, 221, 25, 1), line(8, 15, 161),
      [(176, 7)]),
    L(220, 120, (2, 4), (3, 5), "storm", pairs(30, 130, 50) + pairs(170, 200, 30), line(8, 15, 130),
      [(145, 3), (185, 3)]),
    L(223, 120, (3, 4), (3, 5), "sand", alternate(22, 134, 28, 1) + pairs(36, 36, 1) + alternate(168, 213, 25, -1), line(8, 15, 133),
      [(148, 3), (188, 3)]),
    L(231, 135, (3, 5), (3, 5), "linen", alternate(22, 162, 28, -1) + pairs(201, 211, 30), line(8, 15, 161),
      [(176, 8)]),
]

# The crowd a level starts with before purchases (LevelLogic's _startPlayersValue in
# the game scene).
START_CROWD = 10


def star_shares(level):
    """Shares of the crowd that set off which must finish for two and for three stars.
    The most a course allows is the starting crowd plus every waiting character, less
    one runner for each enemy; the snipers take some of that from everyone. Three stars
    ask for half of it (a careful run), two stars for a quarter (a typical win at the
    measured curve). A table entry `stars` overrides."""
    if "stars" in level:
        return level["stars"]
    best = (START_CROWD + len(level["waiting"]) - sum(e for _, e in level["crowds"])) / START_CROWD
    three = min(1.0, max(0.1, round(0.5 * best * 20) / 20))
    two = max(0.05, round(0.5 * three * 20) / 20)
    return (two, three)


TRACK_HALF = 4.5


def renderer(mesh, size, material, **extra):
    r = {"type": "MeshRenderer", "mesh": mesh, "size": size, "material": {"asset": material}}
    r.update(extra)
    return r


def course(n, level):
    length = level["length"]
    span = length + 80  # ground from behind the start to well past the doll
    centre = span / 2 - 25
    children = [
        {"name": "Start", "transform": {"position": [0, 0, 0]}},
        {"name": "End", "transform": {"position": [0, 0, length]}},
        {"name": "Ground", "transform": {"position": [0, 0, centre]},
         "components": [renderer("plane", [120, 1, span + 200], "Materials/Ground"),
                        # The floor the fallen lie on: a slab whose top is the ground.
                        {"type": "BoxCollider", "center": [0, -0.5, 0], "size": [120, 1, span + 200]}]},
        {"name": "Track", "transform": {"position": [0, 0.005, centre]},
         "components": [renderer("plane", [2 * TRACK_HALF, 1, span], "Materials/Track")]},
        {"name": "Start Line", "transform": {"position": [0, 0.012, 0.6]},
         "components": [renderer("plane", [2 * TRACK_HALF, 1, 0.25], "Materials/LaneLine")]},
    ]
    for i, x in enumerate((-2.25, 2.25)):
        children.append({"name": f"Lane Line {i + 1}", "transform": {"position": [x, 0.01, centre]},
                         "components": [renderer("plane", [0.08, 1, span], "Materials/LaneLine")]})
    # Pastel blocks along both sides, every 8 units, in the theme's colours.
    walls = [f"Materials/Wall{name}" for name in THEMES[level["theme"]][2]]
    z = -12.0
    k = 0
    while z < length + 20:
        for side in (-1, 1):
            h = 0.9 + 0.35 * ((k * 7 + (side + 1) * 3) % 4)
            children.append({"name": f"Wall {k}{'L' if side < 0 else 'R'}",
                             "transform": {"position": [side * (TRACK_HALF + 1.6), h / 2, z]},
                             "components": [renderer("roundedbox", [1.4, h, 6.5], walls[(k + (side > 0)) % 4],
                                                     cornerRadius=0.25, shadow=False)]})
        z += 8
        k += 1
    children.append({"prefab": "Prefabs/Finish", "name": "Finish", "transform": {"position": [0, 0, length]}})
    children.append({"prefab": "Prefabs/Doll", "name": "Doll", "transform": {"position": [0, 0, length + 18], "scale": [1.6, 1.6, 1.6]}})
    snipers = []
    for i, (sz, side) in enumerate(level["snipers"]):
        name = f"Sniper {i + 1}"
        snipers.append({"ref": f"{name}:SniperInspect"})
        # The sniper faces the track; its watch zone lies in front of it, across the track.
        children.append({"prefab": "Prefabs/Enemys/Sniper", "name": name,
                         "transform": {"position": [side * (TRACK_HALF + 3.5), 0, sz],
                                       "rotation": [0, -90 * side, 0]}})
    for i, (x, wz) in enumerate(level["waiting"]):
        children.append({"prefab": "Prefabs/Players/Waiting", "name": f"Waiting {i + 1}",
                         "transform": {"position": [x, 0, wz]}})
    for i, (cz, enemies) in enumerate(level["crowds"]):
        children.append({"prefab": "Prefabs/Enemys/EnemyCrowd", "name": f"Enemy Crowd {i + 1}",
                         "transform": {"position": [0, 0, cz]},
                         "overrides": {".:CrowdController": {"_enemySpawnAmount": enemies}}})
    return {
        "name": f"Level_{n}",
        "components": [{"type": "Level", "_startPoint": {"ref": "Start"}, "_endPoint": {"ref": "End"},
                        "_snipers": snipers}],
        "children": children,
    }


def data(level):
    (ground, camera, _) = THEMES[level["theme"]]
    stars = star_shares(level)
    return {
        "fogColorGround": [*ground, 1],
        "fogColorCamera": [*camera, 1],
        "timerDurationSeconds": level["timer"],
        "minGreenTime": level["green"][0], "maxGreenTime": level["green"][1],
        "minRedTime": level["red"][0], "maxRedTime": level["red"][1],
        "twoStarShare": stars[0], "threeStarShare": stars[1],
    }


def write(root, levels):
    """Writes the levels, their wall colours and the game scene's count of authored
    levels into the content folder `root`; levels numbered past the table are removed."""
    (root / "Prefabs/Levels").mkdir(parents=True, exist_ok=True)
    (root / "StaticData").mkdir(parents=True, exist_ok=True)
    for name, colour in WALL_COLOURS.items():
        jsonfmt.write(root / f"Materials/Wall{name}.json", {"name": "Pastel fence block", "_Color": list(colour)})
    for n, level in enumerate(levels, start=1):
        jsonfmt.write(root / f"Prefabs/Levels/Level_{n}.json", course(n, level))
        jsonfmt.write(root / f"StaticData/Level_{n}.json", data(level))
    for folder in ("Prefabs/Levels", "StaticData"):
        for stale in (root / folder).glob("Level_*.json"):
            if int(stale.stem.split("_")[1]) > len(levels):
                stale.unlink()
    scene_path = root / "Scenes/Game.json"
    scene = json.loads(scene_path.read_text(encoding="utf-8"))
    for obj in scene["objects"]:
        for component in obj.get("components", []):
            if component.get("type") == "LevelController":
                component["_numberLevels"] = len(levels)
    jsonfmt.write(scene_path, scene)


def main():
    # A content folder to write into may be named (a copy to try changes in); the
    # default is the project's own content.
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT
    write(root, LEVELS)
    print(f"wrote {len(LEVELS)} levels to {root}")


if __name__ == "__main__":
    main()
