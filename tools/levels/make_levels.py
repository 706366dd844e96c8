#!/usr/bin/env python3
"""Writes the authored levels: content/Prefabs/Levels/Level_<n>.json (the course) and
content/StaticData/Level_<n>.json (its tuning), from the table below.

The course runs along +Z from the start line (z = 0) to the finish line (z = length);
the doll stands beyond the finish. Snipers stand on posts beside the track and watch
the stretch of track in front of them. Run it from the project root after changing
the table, then check the result with `stampede --validate-content` and a few
`stampede --headless --autoplay win|lose --level N` runs.
"""
import json
import pathlib

import jsonfmt

ROOT = pathlib.Path(__file__).resolve().parents[2] / "content"

# length: finish line z. snipers: (z, side) with side -1 left, +1 right.
# waiting: (x, z) of grey characters. crowds: (z, enemies).
# Waiting characters stand before the first enemy crowd: after a fight the crowd runs
# on to the finish by itself, and a character that joined then would wait for a finger.
def snipers_every(first, last, step, side=1):
    """Snipers from z = first to z = last, `step` apart, on alternating sides."""
    out = []
    z = first
    while z <= last:
        out.append((z, side))
        side = -side
        z += step
    return out


LEVELS = [
    dict(length=100, timer=90, green=(3, 5), red=(2, 3), fog=((0.96, 0.87, 0.72), (0.96, 0.87, 0.72)),
         snipers=snipers_every(25, 85, 30), waiting=[(-1.5, 30), (1.5, 60)], crowds=[]),
    dict(length=120, timer=100, green=(3, 5), red=(2, 3), fog=((0.93, 0.9, 0.8), (0.93, 0.9, 0.82)),
         snipers=snipers_every(20, 110, 30, -1), waiting=[(-2, 20), (2, 40), (0, 52)], crowds=[(70, 3)]),
    dict(length=140, timer=110, green=(2, 4), red=(2, 4), fog=((0.85, 0.9, 0.95), (0.84, 0.9, 0.96)),
         snipers=snipers_every(20, 130, 28), waiting=[(-2, 20), (1.5, 35), (-1, 60)], crowds=[(85, 4)]),
    dict(length=160, timer=120, green=(2, 4), red=(2, 3), fog=((0.98, 0.8, 0.65), (0.98, 0.82, 0.68)),
         snipers=snipers_every(18, 150, 26, -1), waiting=[(2, 18), (-2, 40), (1, 70), (-1.5, 95)],
         crowds=[(115, 5)]),
    dict(length=180, timer=130, green=(2, 4), red=(2, 4), fog=((0.95, 0.7, 0.6), (0.95, 0.72, 0.62)),
         snipers=snipers_every(18, 170, 25), waiting=[(-2, 15), (2, 35), (0, 60), (-2, 80), (2, 95)],
         crowds=[(110, 4), (145, 5)]),
    dict(length=200, timer=140, green=(2, 3), red=(2, 4), fog=((0.72, 0.62, 0.78), (0.7, 0.6, 0.76)),
         snipers=snipers_every(16, 190, 24, -1),
         waiting=[(1.5, 15), (-1.5, 30), (2, 55), (-2, 80), (0, 100), (1, 115)], crowds=[(130, 4), (165, 3)]),
]

# The crowd a level starts with before purchases (LevelLogic's _startPlayersValue in
# the game scene).
START_CROWD = 10


def star_shares(level):
    """Shares of the crowd that set off which must finish for two and for three stars.
    Three stars ask for most of what the course allows: the starting crowd plus every
    waiting character, less one runner for each enemy. A table entry `stars` overrides."""
    if "stars" in level:
        return level["stars"]
    best = (START_CROWD + len(level["waiting"]) - sum(e for _, e in level["crowds"])) / START_CROWD
    three = min(1.0, round(0.8 * best * 20) / 20)
    two = round(0.6 * three * 20) / 20
    return (two, three)


WALLS = ["Materials/WallBlue", "Materials/WallPink", "Materials/WallMint", "Materials/WallLemon"]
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
    # Pastel blocks along both sides, every 8 units.
    z = -12.0
    k = 0
    while z < length + 20:
        for side in (-1, 1):
            h = 0.9 + 0.35 * ((k * 7 + (side + 1) * 3) % 4)
            children.append({"name": f"Wall {k}{'L' if side < 0 else 'R'}",
                             "transform": {"position": [side * (TRACK_HALF + 1.6), h / 2, z]},
                             "components": [renderer("roundedbox", [1.4, h, 6.5], WALLS[(k + (side > 0)) % 4],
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
    (ground, camera) = level["fog"]
    stars = star_shares(level)
    return {
        "fogColorGround": [*ground, 1],
        "fogColorCamera": [*camera, 1],
        "timerDurationSeconds": level["timer"],
        "minGreenTime": level["green"][0], "maxGreenTime": level["green"][1],
        "minRedTime": level["red"][0], "maxRedTime": level["red"][1],
        "twoStarShare": stars[0], "threeStarShare": stars[1],
    }


def main():
    (ROOT / "Prefabs/Levels").mkdir(parents=True, exist_ok=True)
    (ROOT / "StaticData").mkdir(parents=True, exist_ok=True)
    for n, level in enumerate(LEVELS, start=1):
        jsonfmt.write(ROOT / f"Prefabs/Levels/Level_{n}.json", course(n, level))
        jsonfmt.write(ROOT / f"StaticData/Level_{n}.json", data(level))
    print(f"wrote {len(LEVELS)} levels")


if __name__ == "__main__":
    main()
