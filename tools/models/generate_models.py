#!/usr/bin/env python3
"""Writes the game's low-poly models as glTF 2.0 files (content/models/).

Every model is a skinned mesh of boxes, one box per bone, with its clips as
glTF animations. Clip events go in an animation's extras:
    "extras": {"events": [{"time": 0.4, "operation": "ThrowProjectile"}]}
The files use glTF's own axes (right-handed, +Y up, the model faces +Z, so
+X is the model's left); the engine mirrors them on load. An artist's models
made in any 3D editor can replace these files as long as bone names, clip
names and events stay the same.

Usage: generate_models.py [output folder]   (default: content/models beside this tool)
"""

import base64
import json
import math
import os
import struct
import sys


def quat_euler(x, y, z):
    """Rotation by z about Z, then x about X, then y about Y (degrees)."""
    def axis(deg, ax):
        h = math.radians(deg) / 2
        s = math.sin(h)
        return [ax[0] * s, ax[1] * s, ax[2] * s, math.cos(h)]

    def mul(a, b):
        ax, ay, az, aw = a
        bx, by, bz, bw = b
        return [aw * bx + ax * bw + ay * bz - az * by,
                aw * by - ax * bz + ay * bw + az * bx,
                aw * bz + ax * by - ay * bx + az * bw,
                aw * bw - ax * bx - ay * by - az * bz]

    return mul(mul(axis(y, (0, 1, 0)), axis(x, (1, 0, 0))), axis(z, (0, 0, 1)))


class Model:
    def __init__(self, name):
        self.name = name
        self.bones = []  # dicts: name, parent, t, size, color
        self.clips = []  # (name, channels, events)

    def bone(self, name, parent=None, t=(0, 0, 0), size=(0, 0, 0), color=(0.5, 0.5, 0.5)):
        self.bones.append({"name": name, "parent": parent, "t": list(t), "size": size,
                           "color": color})
        return name

    def index(self, name):
        for i, b in enumerate(self.bones):
            if b["name"] == name:
                return i
        raise KeyError(name)

    def world(self, name):
        b = self.bones[self.index(name)]
        p = self.world(b["parent"]) if b["parent"] else (0, 0, 0)
        return tuple(p[i] + b["t"][i] for i in range(3))

    def clip(self, name, length, rotations=None, translations=None, events=None):
        """rotations: {bone: [(time, (ex, ey, ez)), ...]}; translations: {bone: [(time, (x, y, z))]}
        (translations are offsets from the bone's rest position)."""
        channels = []
        for bone, keys in (rotations or {}).items():
            channels.append((bone, "rotation", [k[0] for k in keys],
                             [quat_euler(*k[1]) for k in keys]))
        for bone, keys in (translations or {}).items():
            rest = self.bones[self.index(bone)]["t"]
            channels.append((bone, "translation", [k[0] for k in keys],
                             [[rest[i] + k[1][i] for i in range(3)] for k in keys]))
        for ch in channels:
            if ch[2][-1] > length + 1e-6 or ch[2][0] < 0:
                raise ValueError(f"{self.name}/{name}: keys outside the clip")
        # Every clip ends exactly at its length, so lengths read back as given.
        end_keys = [ch for ch in channels if abs(ch[2][-1] - length) < 1e-6]
        if channels and not end_keys:
            bone, path, times, values = channels[0]
            channels[0] = (bone, path, times + [length], values + [values[-1]])
        self.clips.append((name, channels, events or []))

    def write(self, path):
        data = bytearray()
        views, accessors = [], []

        def add(values, fmt, comps, kind, target=None, minmax=False):
            while len(data) % 4:
                data.append(0)
            offset = len(data)
            flat = [v for item in values for v in (item if isinstance(item, (list, tuple)) else [item])]
            data.extend(struct.pack("<" + fmt * len(flat), *flat))
            view = {"buffer": 0, "byteOffset": offset, "byteLength": len(data) - offset}
            if target:
                view["target"] = target
            views.append(view)
            acc = {"bufferView": len(views) - 1, "componentType": kind,
                   "count": len(values), "type": {1: "SCALAR", 2: "VEC2", 3: "VEC3", 4: "VEC4",
                                                  16: "MAT4"}[comps]}
            if minmax:
                cols = [[item[c] for item in values] for c in range(comps)] if comps > 1 else [values]
                acc["min"] = [min(c) for c in cols]
                acc["max"] = [max(c) for c in cols]
            accessors.append(acc)
            return len(accessors) - 1

        positions, normals, joints, weights, colors, indices = [], [], [], [], [], []
        faces = [((1, 0, 0), (0, 1, 0), (0, 0, 1)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
                 ((0, 1, 0), (0, 0, 1), (1, 0, 0)), ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
                 ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (0, 1, 0), (1, 0, 0))]
        for bi, b in enumerate(self.bones):
            sx, sy, sz = b["size"]
            if sx <= 0 or sy <= 0 or sz <= 0:
                continue
            cx, cy, cz = self.world(b["name"])
            half = (sx / 2, sy / 2, sz / 2)
            for n, u, v in faces:
                base = len(positions)
                for su, sv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                    centre = (cx, cy, cz)
                    positions.append([centre[i] + (n[i] + u[i] * su + v[i] * sv) * half[i]
                                      for i in range(3)])
                    normals.append(list(n))
                    joints.append([bi, 0, 0, 0])
                    weights.append([1.0, 0.0, 0.0, 0.0])
                    colors.append(list(b["color"]) + [1.0])
                # Counter-clockwise seen from outside along the face normal.
                cross = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]]
                dot = sum(cross[i] * n[i] for i in range(3))
                quad = [0, 1, 2, 0, 2, 3] if dot > 0 else [0, 2, 1, 0, 3, 2]
                indices.extend(base + q for q in quad)

        pos = add(positions, "f", 3, 5126, 34962, True)
        nrm = add(normals, "f", 3, 5126, 34962)
        col = add(colors, "f", 4, 5126, 34962)
        jnt = add(joints, "H", 4, 5123, 34962)
        wgt = add(weights, "f", 4, 5126, 34962)
        idx = add(indices, "I", 1, 5125, 34963)
        inverse = []
        for b in self.bones:
            w = self.world(b["name"])
            inverse.append([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -w[0], -w[1], -w[2], 1])
        ibm = add(inverse, "f", 16, 5126)

        nodes = []
        for b in self.bones:
            nodes.append({"name": b["name"], "translation": b["t"]})
        for i, b in enumerate(self.bones):
            if b["parent"]:
                nodes[self.index(b["parent"])].setdefault("children", []).append(i)
        mesh_node = len(nodes)
        nodes.append({"name": self.name + "Mesh", "mesh": 0, "skin": 0})
        roots = [i for i, b in enumerate(self.bones) if not b["parent"]] + [mesh_node]

        animations = []
        for name, channels, events in self.clips:
            samplers, chans = [], []
            for bone, prop, times, values in channels:
                inp = add(times, "f", 1, 5126, None, True)
                out = add(values, "f", 4 if prop == "rotation" else 3, 5126)
                samplers.append({"input": inp, "output": out, "interpolation": "LINEAR"})
                chans.append({"sampler": len(samplers) - 1,
                              "target": {"node": self.index(bone), "path": prop}})
            anim = {"name": name, "samplers": samplers, "channels": chans}
            if events:
                anim["extras"] = {"events": events}
            animations.append(anim)

        doc = {
            "asset": {"version": "2.0", "generator": "tools/models/generate_models.py"},
            "scene": 0,
            "scenes": [{"name": self.name, "nodes": roots}],
            "nodes": nodes,
            "meshes": [{"name": self.name, "primitives": [{
                "attributes": {"POSITION": pos, "NORMAL": nrm, "COLOR_0": col,
                               "JOINTS_0": jnt, "WEIGHTS_0": wgt},
                "indices": idx, "material": 0}]}],
            "materials": [{"name": self.name, "pbrMetallicRoughness": {
                "baseColorFactor": [1, 1, 1, 1], "metallicFactor": 0.1,
                "roughnessFactor": 0.8}}],
            "skins": [{"name": self.name, "joints": list(range(len(self.bones))),
                       "inverseBindMatrices": ibm, "skeleton": self.index(self.bones[0]["name"])}],
            "animations": animations,
            "accessors": accessors,
            "bufferViews": views,
            "buffers": [{"byteLength": len(data), "uri": "data:application/octet-stream;base64," +
                         base64.b64encode(bytes(data)).decode("ascii")}],
        }
        with open(path, "w", newline="\n") as f:
            json.dump(doc, f, separators=(",", ":"))
            f.write("\n")


SKIN = (0.85, 0.65, 0.5)
CLOTH = (0.3, 0.35, 0.25)
METAL = (0.2, 0.2, 0.22)
WOOD = (0.45, 0.3, 0.15)


def soldier():
    m = Model("Soldier")
    m.bone("Hips", None, (0, 1.0, 0), (0.34, 0.16, 0.2), CLOTH)
    m.bone("Spine", "Hips", (0, 0.12, 0), (0.32, 0.18, 0.2), CLOTH)
    m.bone("Chest", "Spine", (0, 0.2, 0), (0.38, 0.26, 0.22), CLOTH)
    m.bone("Neck", "Chest", (0, 0.22, 0), (0.1, 0.08, 0.1), SKIN)
    m.bone("Head", "Neck", (0, 0.12, 0), (0.22, 0.24, 0.24), SKIN)
    for side, x in (("Left", 1), ("Right", -1)):
        m.bone(side + "Shoulder", "Chest", (0.1 * x, 0.16, 0), (0.1, 0.08, 0.1), CLOTH)
        m.bone(side + "UpperArm", side + "Shoulder", (0.12 * x, 0, 0), (0.24, 0.09, 0.09), CLOTH)
        m.bone(side + "LowerArm", side + "UpperArm", (0.26 * x, 0, 0), (0.24, 0.08, 0.08), CLOTH)
        m.bone(side + "Hand", side + "LowerArm", (0.24 * x, 0, 0), (0.08, 0.06, 0.1), SKIN)
        m.bone(side + "UpperLeg", "Hips", (0.1 * x, -0.08, 0), (0.13, 0.42, 0.13), CLOTH)
        m.bone(side + "LowerLeg", side + "UpperLeg", (0, -0.44, 0), (0.11, 0.42, 0.11), CLOTH)
        m.bone(side + "Foot", side + "LowerLeg", (0, -0.42, 0.04), (0.1, 0.06, 0.22), METAL)
        m.bone(side + "Toes", side + "Foot", (0, -0.02, 0.12), (0.1, 0.04, 0.06), METAL)
    # The carried rifle, with the muzzle the enemy code looks for under the right hand.
    m.bone("Rifle", "RightHand", (0, 0, 0.1), (0.05, 0.08, 0.7), METAL)
    m.bone("muzzle", "Rifle", (0, 0.02, 0.38))

    def stride(length, swing, forward):
        half = length / 2
        keys = lambda a: [(0, (a, 0, 0)), (half, (-a, 0, 0)), (length, (a, 0, 0))]
        return {
            "rotations": {"LeftUpperLeg": keys(swing), "RightUpperLeg": keys(-swing),
                          "LeftLowerLeg": [(0, (0, 0, 0)), (half / 2, (swing, 0, 0)),
                                           (half, (0, 0, 0)), (length, (0, 0, 0))],
                          "RightLowerLeg": [(0, (0, 0, 0)), (half, (0, 0, 0)),
                                            (half * 1.5, (swing, 0, 0)), (length, (0, 0, 0))],
                          "LeftUpperArm": keys(-swing / 2), "RightUpperArm": keys(swing / 2)},
            "translations": {"Hips": [(0, (0, 0, 0)), (half / 2, (0, 0.03, forward / 4)),
                                      (half, (0, 0, forward / 2)),
                                      (half * 1.5, (0, 0.03, forward * 0.75)),
                                      (length, (0, 0, forward))]},
        }

    m.clip("Idle", 2.0, rotations={"Chest": [(0, (0, 0, 0)), (1, (2, 0, 0)), (2, (0, 0, 0))]})
    m.clip("Walk", 1.0, **stride(1.0, 25, 1.4),
           events=[{"time": 0.0, "operation": "FootStep"}, {"time": 0.5, "operation": "FootStep"}])
    m.clip("Run", 0.7, **stride(0.7, 45, 3.5),
           events=[{"time": 0.0, "operation": "FootStep"}, {"time": 0.35, "operation": "FootStep"}])
    back = stride(1.0, -25, -1.2)
    m.clip("WalkBack", 1.0, **back)
    for name, dx in (("StrafeLeft", 1.2), ("StrafeRight", -1.2)):
        m.clip(name, 1.0, rotations={"LeftUpperLeg": [(0, (0, 0, 20)), (0.5, (0, 0, -5)), (1, (0, 0, 20))],
                                     "RightUpperLeg": [(0, (0, 0, 5)), (0.5, (0, 0, -20)), (1, (0, 0, 5))]},
               translations={"Hips": [(0, (0, 0, 0)), (1, (dx, 0, 0))]})
    for name, yaw in (("TurnLeft", -90), ("TurnRight", 90)):
        m.clip(name, 1.0, rotations={"Hips": [(0, (0, 0, 0)), (0.5, (0, yaw / 2, 0)), (1, (0, yaw, 0))]})
    m.clip("Aim", 1.0, rotations={"RightUpperArm": [(0, (0, -70, 0)), (1, (0, -70, 0))],
                                  "LeftUpperArm": [(0, (0, 60, 0)), (1, (0, 60, 0))],
                                  "RightLowerArm": [(0, (0, -20, 0)), (1, (0, -20, 0))]})
    m.clip("Shoot", 0.2, rotations={"Chest": [(0, (0, 0, 0)), (0.05, (-4, 0, 0)), (0.2, (0, 0, 0))]})
    m.clip("Reload", 2.0, rotations={"LeftLowerArm": [(0, (0, 0, 0)), (1, (0, 60, 0)), (2, (0, 0, 0))]},
           events=[{"time": 2.0, "operation": "EndReloadWeapon"}])
    m.clip("Hit", 0.4, rotations={"Spine": [(0, (0, 0, 0)), (0.1, (-15, 0, 0)), (0.4, (0, 0, 0))]})
    m.clip("Crouch", 1.0, rotations={"LeftUpperLeg": [(0, (-60, 0, 0)), (1, (-60, 0, 0))],
                                     "RightUpperLeg": [(0, (-60, 0, 0)), (1, (-60, 0, 0))],
                                     "LeftLowerLeg": [(0, (90, 0, 0)), (1, (90, 0, 0))],
                                     "RightLowerLeg": [(0, (90, 0, 0)), (1, (90, 0, 0))]},
           translations={"Hips": [(0, (0, -0.35, 0)), (1, (0, -0.35, 0))]})
    return m


def arms():
    """The player's first-person arms and head: the weapon manager's head animation."""
    m = Model("Arms")
    m.bone("Head", None, (0, 0, 0))
    for side, x in (("Left", 1), ("Right", -1)):
        m.bone(side + "UpperArm", "Head", (0.2 * x, -0.25, 0.1), (0.09, 0.09, 0.24), CLOTH)
        m.bone(side + "LowerArm", side + "UpperArm", (0, 0, 0.24), (0.08, 0.08, 0.24), CLOTH)
        m.bone(side + "Hand", side + "LowerArm", (0, 0, 0.2), (0.08, 0.05, 0.1), SKIN)
    still = {"Head": [(0, (0, 0, 0)), (1, (0, 0, 0))]}
    m.clip("Idle", 1.0, rotations=still)
    m.clip("Insert", 0.5, rotations={"Head": [(0, (0, 0, 0)), (0.2, (3, 0, 0)), (0.5, (0, 0, 0))]})
    m.clip("Reload", 1.0, rotations={"Head": [(0, (0, 0, 0)), (0.5, (4, -3, 0)), (1, (0, 0, 0))]})
    m.clip("Throw", 0.6, rotations={"RightUpperArm": [(0, (0, 0, 0)), (0.2, (-80, 0, 0)), (0.6, (0, 0, 0))]})
    m.clip("shake-small", 0.3, rotations={"Head": [(0, (0, 0, 0)), (0.1, (-1.5, 0.8, 0)), (0.3, (0, 0, 0))]})
    return m


def firearm(name, body, per_shell, clips):
    """A weapon with its arms: Weapon > Body (with a magazine, a moving part and the muzzle)."""
    draw, hide, fire, aim_fire, reload = clips
    m = Model(name)
    m.bone("Weapon", None, (0, 0, 0))
    m.bone("Body", "Weapon", (0, 0, 0), body, METAL)
    m.bone("Grip", "Body", (0, -body[1] * 0.8, -body[2] * 0.2), (body[0] * 0.8, body[1], body[0]), WOOD)
    m.bone("Magazine", "Body", (0, -body[1] * 0.9, body[2] * 0.1), (body[0] * 0.7, body[1] * 1.2, body[0] * 1.2), METAL)
    m.bone("Action", "Body", (0, body[1] * 0.6, 0), (body[0] * 0.9, body[1] * 0.3, body[2] * 0.3), METAL)
    m.bone("muzzle", "Body", (0, 0, body[2] / 2))
    m.bone("LeftHand", "Weapon", (0.04, -0.06, body[2] * 0.3), (0.07, 0.05, 0.1), SKIN)
    m.bone("RightHand", "Weapon", (-0.03, -0.08, -body[2] * 0.15), (0.07, 0.05, 0.1), SKIN)
    up = lambda t, a: [(0, (a, 0, 0)), (t, (0, 0, 0))]
    m.clip("Idle", 1.0, rotations={"Weapon": [(0, (0, 0, 0)), (1, (0, 0, 0))]})
    m.clip("Draw", draw, rotations={"Weapon": up(draw, 60)},
           translations={"Weapon": [(0, (0, -0.3, 0)), (draw, (0, 0, 0))]})
    m.clip("Hide", hide, rotations={"Weapon": [(0, (0, 0, 0)), (hide, (60, 0, 0))]},
           translations={"Weapon": [(0, (0, 0, 0)), (hide, (0, -0.3, 0))]})
    kick = lambda t, a, z: {"rotations": {"Weapon": [(0, (0, 0, 0)), (t * 0.25, (-a, 0, 0)), (t, (0, 0, 0))]},
                            "translations": {"Action": [(0, (0, 0, 0)), (t * 0.25, (0, 0, -z)), (t, (0, 0, 0))]}}
    m.clip("Fire", fire, **kick(fire, 4, 0.05))
    m.clip("Fire2", fire, **kick(fire, 5, 0.05))
    m.clip("Fire3", fire, **kick(fire, 3, 0.05))
    m.clip("AimFire", aim_fire, **kick(aim_fire, 1.5, 0.05))
    m.clip("Run", 0.8, rotations={"Weapon": [(0, (10, -30, 0)), (0.4, (12, -32, 3)), (0.8, (10, -30, 0))]})
    if reload:
        m.clip("Reload", reload,
               translations={"Magazine": [(0, (0, 0, 0)), (reload * 0.3, (0, -0.25, 0)),
                                          (reload * 0.6, (0, -0.25, 0)), (reload * 0.8, (0, 0, 0)),
                                          (reload, (0, 0, 0))],
                             "LeftHand": [(0, (0, 0, 0)), (reload * 0.3, (0, -0.2, -0.1)),
                                          (reload * 0.8, (0, 0, 0)), (reload, (0, 0, 0))]},
               events=[{"time": round(reload * 0.25, 3), "operation": "ReloadSound", "argument": 0},
                       {"time": round(reload * 0.75, 3), "operation": "ReloadSound", "argument": 1},
                       {"time": round(reload * 0.95, 3), "operation": "ReloadSound", "argument": 2}])
    if per_shell:
        start, insert, after = per_shell
        m.clip("StartReload", start, rotations={"Weapon": [(0, (0, 0, 0)), (start, (-10, 0, 20))]})
        m.clip("Insert", insert,
               rotations={"Weapon": [(0, (-10, 0, 20)), (insert, (-10, 0, 20))]},
               translations={"LeftHand": [(0, (0, -0.1, 0)), (insert * 0.5, (0, 0, 0.05)),
                                          (insert, (0, -0.1, 0))]})
        m.clip("AfterReload", after, rotations={"Weapon": [(0, (-10, 0, 20)), (after, (0, 0, 0))]},
               translations={"Action": [(0, (0, 0, 0)), (after * 0.5, (0, 0, -0.08)), (after, (0, 0, 0))]})
    return m


def knife():
    m = Model("Knife")
    m.bone("Weapon", None, (0, 0, 0))
    m.bone("Handle", "Weapon", (0, 0, 0), (0.03, 0.03, 0.12), WOOD)
    m.bone("Blade", "Handle", (0, 0, 0.13), (0.01, 0.035, 0.16), METAL)
    m.bone("RightHand", "Weapon", (0, -0.02, -0.02), (0.07, 0.05, 0.1), SKIN)
    m.clip("Idle", 1.0, rotations={"Weapon": [(0, (0, 0, 0)), (1, (0, 0, 0))]})
    m.clip("Draw", 0.5, rotations={"Weapon": [(0, (60, 0, 0)), (0.5, (0, 0, 0))]})
    m.clip("Hide", 0.4, rotations={"Weapon": [(0, (0, 0, 0)), (0.4, (60, 0, 0))]})
    m.clip("Fire", 0.6, rotations={"Weapon": [(0, (0, 0, 0)), (0.2, (-20, 60, -30)), (0.6, (0, 0, 0))]})
    m.clip("QuickFire", 0.35, rotations={"Weapon": [(0, (0, 0, 0)), (0.12, (-10, 40, 0)), (0.35, (0, 0, 0))]})
    return m


def grenade():
    m = Model("Grenade")
    m.bone("Weapon", None, (0, 0, 0))
    m.bone("Body", "Weapon", (0, 0, 0), (0.07, 0.09, 0.07), (0.25, 0.3, 0.2))
    m.bone("Pin", "Body", (0.03, 0.05, 0), (0.02, 0.02, 0.02), METAL)
    m.bone("RightHand", "Weapon", (0, -0.05, 0), (0.08, 0.05, 0.1), SKIN)
    m.clip("Idle", 1.0, rotations={"Weapon": [(0, (0, 0, 0)), (1, (0, 0, 0))]})
    m.clip("Draw", 0.6, rotations={"Weapon": [(0, (60, 0, 0)), (0.6, (0, 0, 0))]})
    m.clip("Hide", 0.4, rotations={"Weapon": [(0, (0, 0, 0)), (0.4, (60, 0, 0))]})
    m.clip("Fire", 1.0, rotations={"Weapon": [(0, (0, 0, 0)), (0.4, (-90, 0, 0)), (0.6, (40, 0, 0)), (1.0, (60, 0, 0))]},
           events=[{"time": 0.55, "operation": "ThrowProjectile"}])
    return m


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "content", "models")
    os.makedirs(out, exist_ok=True)
    models = {
        "soldier.gltf": soldier(),
        "arms.gltf": arms(),
        # body size; per-shell opening, insert, closing; draw, hide, fire, aimed fire, reload
        "assault_rifle.gltf": firearm("AssaultRifle", (0.06, 0.1, 0.75), None, (0.8, 0.5, 0.12, 0.12, 2.0)),
        "pistol.gltf": firearm("Pistol", (0.04, 0.08, 0.2), None, (0.5, 0.4, 0.15, 0.15, 1.4)),
        "burst_rifle.gltf": firearm("BurstRifle", (0.06, 0.1, 0.7), None, (0.8, 0.5, 0.1, 0.1, 2.2)),
        "pump_shotgun.gltf": firearm("PumpShotgun", (0.07, 0.09, 0.85), (0.5, 0.6, 0.7), (0.9, 0.5, 0.8, 0.8, 0)),
        "sniper_rifle.gltf": firearm("SniperRifle", (0.06, 0.1, 1.1), (0.6, 0.7, 0.8), (1.0, 0.6, 1.2, 1.2, 0)),
        "launcher.gltf": firearm("Launcher", (0.12, 0.12, 0.9), None, (1.0, 0.6, 0.9, 0.9, 2.6)),
        "knife.gltf": knife(),
        "grenade.gltf": grenade(),
    }
    for name, model in models.items():
        model.write(os.path.join(out, name))
        print("wrote", os.path.join(out, name))


if __name__ == "__main__":
    main()
