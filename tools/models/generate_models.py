#!/usr/bin/env python3
"""Writes the game's low-poly models as glTF 2.0 files (content/models/).

Every model is a skinned mesh of boxes, one box per bone, with its clips as
glTF animations; the boxes of one colour make one primitive with a material of
that colour (renderers colour by material, not by vertex). Clip events go in an animation's extras:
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


def quat_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return [aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw,
            aw * bw - ax * bx - ay * by - az * bz]


def quat_axis(deg, ax):
    h = math.radians(deg) / 2
    s = math.sin(h)
    return [ax[0] * s, ax[1] * s, ax[2] * s, math.cos(h)]


def quat_euler(x, y, z):
    """Rotation by z about Z, then x about X, then y about Y (degrees)."""
    return quat_mul(quat_mul(quat_axis(y, (0, 1, 0)), quat_axis(x, (1, 0, 0))),
                    quat_axis(z, (0, 0, 1)))


def quat_conj(q):
    return [-q[0], -q[1], -q[2], q[3]]


def quat_matrix(q):
    x, y, z, w = q
    return [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
            [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
            [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]]


def quat_from_matrix(m):
    """The rotation whose columns are m's columns (m orthonormal, right-handed)."""
    tr = m[0][0] + m[1][1] + m[2][2]
    if tr > 0:
        s = math.sqrt(tr + 1) * 2
        q = [(m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s, s / 4]
    elif m[0][0] > m[1][1] and m[0][0] > m[2][2]:
        s = math.sqrt(1 + m[0][0] - m[1][1] - m[2][2]) * 2
        q = [s / 4, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[2][1] - m[1][2]) / s]
    elif m[1][1] > m[2][2]:
        s = math.sqrt(1 + m[1][1] - m[0][0] - m[2][2]) * 2
        q = [(m[0][1] + m[1][0]) / s, s / 4, (m[1][2] + m[2][1]) / s, (m[0][2] - m[2][0]) / s]
    else:
        s = math.sqrt(1 + m[2][2] - m[0][0] - m[1][1]) * 2
        q = [(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, s / 4, (m[1][0] - m[0][1]) / s]
    n = math.sqrt(sum(c * c for c in q))
    q = [c / n for c in q]
    return q if q[3] >= 0 else [-c for c in q]


def rotate(q, v):
    m = quat_matrix(q)
    return tuple(sum(m[r][c] * v[c] for c in range(3)) for r in range(3))


def add(a, b):
    return tuple(a[i] + b[i] for i in range(3))


def sub(a, b):
    return tuple(a[i] - b[i] for i in range(3))


def scale(a, k):
    return tuple(a[i] * k for i in range(3))


def dot(a, b):
    return sum(a[i] * b[i] for i in range(3))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(a):
    n = math.sqrt(dot(a, a))
    return scale(a, 1 / n)


def frame(x_axis, y_hint):
    """The rotation taking local X to x_axis, with local Y as near y_hint as it can be."""
    x = norm(x_axis)
    y = sub(y_hint, scale(x, dot(y_hint, x)))
    if dot(y, y) < 1e-8:
        y = sub((0, 0, 1), scale(x, x[2]))
    y = norm(y)
    z = cross(x, y)
    return quat_from_matrix([[x[0], y[0], z[0]], [x[1], y[1], z[1]], [x[2], y[2], z[2]]])


def look(forward, up=(0, 1, 0)):
    """The rotation taking local Z to forward, with local Y as near up as it can be."""
    z = norm(forward)
    x = norm(cross(up, z))
    y = cross(z, x)
    return quat_from_matrix([[x[0], y[0], z[0]], [x[1], y[1], z[1]], [x[2], y[2], z[2]]])


class Model:
    def __init__(self, name):
        self.name = name
        self.bones = []  # dicts: name, parent, t, r, size, offset, color
        self.clips = []  # (name, channels, events)
        # Names of the materials of some colours (code finds them by name); the others are
        # named after the model.
        self.material_names = {}

    def bone(self, name, parent=None, t=(0, 0, 0), size=(0, 0, 0), color=(0.5, 0.5, 0.5),
             r=None, offset=(0, 0, 0)):
        """A joint at `t` from its parent, turned by `r` at rest, with a box of `size` centred
        `offset` from the joint in the bone's own axes."""
        self.bones.append({"name": name, "parent": parent, "t": list(t),
                           "r": list(r) if r else [0, 0, 0, 1], "size": size,
                           "offset": offset, "color": color})
        return name

    def index(self, name):
        for i, b in enumerate(self.bones):
            if b["name"] == name:
                return i
        raise KeyError(name)

    def rest(self, name):
        return self.bones[self.index(name)]["r"]

    def world(self, name, pose=None):
        """World position and rotation of a joint; `pose` overrides local rotations by bone."""
        b = self.bones[self.index(name)]
        r = (pose or {}).get(name, b["r"])
        if not b["parent"]:
            return tuple(b["t"]), r
        pp, pr = self.world(b["parent"], pose)
        return add(pp, rotate(pr, b["t"])), quat_mul(pr, r)

    def clip(self, name, length, rotations=None, translations=None, events=None):
        """rotations: {bone: [(time, value), ...]} where a value is Euler degrees turning the
        bone from its rest rotation, or a quaternion (4 values) giving its local rotation;
        translations: {bone: [(time, (x, y, z))]} (offsets from the bone's rest position)."""
        channels = []
        for bone, keys in (rotations or {}).items():
            rest = self.rest(bone)
            values = [list(k[1]) if len(k[1]) == 4 else quat_mul(rest, quat_euler(*k[1]))
                      for k in keys]
            for i in range(1, len(values)):
                if sum(values[i][c] * values[i - 1][c] for c in range(4)) < 0:
                    values[i] = [-c for c in values[i]]
            channels.append((bone, "rotation", [k[0] for k in keys], values))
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

        def put(values, fmt, comps, kind, target=None, minmax=False):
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

        faces = [((1, 0, 0), (0, 1, 0), (0, 0, 1)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
                 ((0, 1, 0), (0, 0, 1), (1, 0, 0)), ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
                 ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (0, 1, 0), (1, 0, 0))]
        # One primitive per colour: the renderer colours a primitive by its material.
        groups = {}
        for bi, b in enumerate(self.bones):
            sx, sy, sz = b["size"]
            if sx <= 0 or sy <= 0 or sz <= 0:
                continue
            g = groups.setdefault(tuple(b["color"]), {"positions": [], "normals": [],
                                                      "joints": [], "weights": [],
                                                      "indices": []})
            origin, rot = self.world(b["name"])
            half = (sx / 2, sy / 2, sz / 2)
            for n, u, v in faces:
                base = len(g["positions"])
                for su, sv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                    local = [b["offset"][i] + (n[i] + u[i] * su + v[i] * sv) * half[i]
                             for i in range(3)]
                    g["positions"].append(list(add(origin, rotate(rot, local))))
                    g["normals"].append(list(rotate(rot, n)))
                    g["joints"].append([bi, 0, 0, 0])
                    g["weights"].append([1.0, 0.0, 0.0, 0.0])
                # Counter-clockwise seen from outside along the face normal.
                c = cross(u, v)
                quad = [0, 1, 2, 0, 2, 3] if dot(c, n) > 0 else [0, 2, 1, 0, 3, 2]
                g["indices"].extend(base + q for q in quad)

        primitives, materials = [], []
        for color, g in groups.items():
            attrs = {"POSITION": put(g["positions"], "f", 3, 5126, 34962, True),
                     "NORMAL": put(g["normals"], "f", 3, 5126, 34962),
                     "JOINTS_0": put(g["joints"], "H", 4, 5123, 34962),
                     "WEIGHTS_0": put(g["weights"], "f", 4, 5126, 34962)}
            idx = put(g["indices"], "I", 1, 5125, 34963)
            primitives.append({"attributes": attrs, "indices": idx, "material": len(materials)})
            materials.append({"name": self.material_names.get(
                                  color, "%s%d" % (self.name, len(materials))),
                              "pbrMetallicRoughness": {
                                  "baseColorFactor": list(color) + [1], "metallicFactor": 0.1,
                                  "roughnessFactor": 0.8}})
        inverse = []
        for b in self.bones:
            p, r = self.world(b["name"])
            m = quat_matrix(quat_conj(r))
            t = [-sum(m[row][c] * p[c] for c in range(3)) for row in range(3)]
            # Column-major, as glTF stores matrices.
            inverse.append([m[0][0], m[1][0], m[2][0], 0, m[0][1], m[1][1], m[2][1], 0,
                            m[0][2], m[1][2], m[2][2], 0, t[0], t[1], t[2], 1])
        ibm = put(inverse, "f", 16, 5126)

        nodes = []
        for b in self.bones:
            node = {"name": b["name"], "translation": b["t"]}
            if any(abs(b["r"][i] - (0, 0, 0, 1)[i]) > 1e-9 for i in range(4)):
                node["rotation"] = b["r"]
            nodes.append(node)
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
                inp = put(times, "f", 1, 5126, None, True)
                out = put(values, "f", 4 if prop == "rotation" else 3, 5126)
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
            "meshes": [{"name": self.name, "primitives": primitives}],
            "materials": materials,
            "skins": [{"name": self.name, "joints": list(range(len(self.bones))),
                       "inverseBindMatrices": ibm, "skeleton": self.index(self.bones[0]["name"])}],
            **({"animations": animations} if animations else {}),
            "accessors": accessors,
            "bufferViews": views,
            "buffers": [{"byteLength": len(data), "uri": "data:application/octet-stream;base64," +
                         base64.b64encode(bytes(data)).decode("ascii")}],
        }
        with open(path, "w", newline="\n") as f:
            json.dump(doc, f, separators=(",", ":"))
            f.write("\n")


SKIN = (0.85, 0.65, 0.5)
UNIFORM = (0.45, 0.46, 0.3)
VEST = (0.25, 0.28, 0.18)
HELMET = (0.33, 0.35, 0.22)
BOOTS = (0.12, 0.1, 0.08)
SLEEVE = (0.3, 0.32, 0.22)
GLOVE = (0.15, 0.14, 0.12)
METAL = (0.2, 0.2, 0.22)
GUNMETAL = (0.17, 0.18, 0.2)
BLACK = (0.05, 0.05, 0.06)
WOOD = (0.45, 0.3, 0.15)
POLYMER = (0.38, 0.33, 0.24)

UP = (0, 1, 0)


def two_bone(start, target, a, b, pole):
    """The middle joint of a chain of lengths a and b from start reaching target, bent toward
    pole (a direction)."""
    to = sub(target, start)
    d = math.sqrt(dot(to, to))
    if d > a + b - 1e-4 or d < abs(a - b) + 1e-4:
        raise ValueError("a hand target out of reach: %.3f for %.3f" % (d, a + b))
    u = scale(to, 1 / d)
    cos_a = (a * a + d * d - b * b) / (2 * a * d)
    p = norm(sub(pole, scale(u, dot(pole, u))))
    return add(start, add(scale(u, a * cos_a), scale(p, a * math.sqrt(1 - cos_a * cos_a))))


class Soldier:
    """The enemy soldier: bones of a humanoid rig carrying a rifle in its right hand."""
    UPPER_ARM, LOWER_ARM = 0.30, 0.28
    CHEST = (0, 1.32, 0)

    def __init__(self):
        self.m = Model("Soldier")

    def arm(self, side, wrist, hand, pole, protraction=0):
        """Local rotations of one arm (chest at rest) that put its wrist at `wrist` (a point
        in the soldier's space) with the hand turned to `hand`."""
        sgn = 1 if side == "Left" else -1
        shoulder = quat_axis(-sgn * protraction, UP)
        s_pos = add(self.CHEST, (0.1 * sgn, 0.16, 0))
        a_pos = add(s_pos, rotate(shoulder, (0.12 * sgn, 0, 0)))
        elbow = two_bone(a_pos, wrist, self.UPPER_ARM, self.LOWER_ARM, pole)
        upper_dir, lower_dir = sub(elbow, a_pos), sub(wrist, elbow)
        bend = scale(cross(upper_dir, lower_dir), sgn)
        if dot(bend, bend) < 1e-8:
            bend = UP
        upper = frame(scale(upper_dir, sgn), bend)
        lower = frame(scale(lower_dir, sgn), bend)
        return {side + "Shoulder": shoulder,
                side + "UpperArm": quat_mul(quat_conj(shoulder), upper),
                side + "LowerArm": quat_mul(quat_conj(upper), lower),
                side + "Hand": quat_mul(quat_conj(lower), hand)}

    def hold(self, grip, barrel, roll=0, reach=0.2, left_wrist=None, left_protraction=20,
             right_protraction=0):
        """Both arms holding the rifle: the right wrist at `grip`, the barrel along `barrel`
        turned `roll` degrees about it, the left wrist `reach` ahead on the handguard (or at
        `left_wrist`)."""
        rifle = quat_mul(quat_axis(roll, norm(barrel)), look(barrel))
        left = left_wrist or add(grip, scale(norm(barrel), reach))
        pose = self.arm("Right", grip, rifle, (-1, -1.2, -0.3), right_protraction)
        pose.update(self.arm("Left", left, rifle, (1, -1, -0.2), left_protraction))
        return pose


def pose_keys(times_poses):
    """Clip rotation keys {bone: [(t, q), ...]} from a list of (time, pose)."""
    keys = {}
    for t, pose in times_poses:
        for bone, q in pose.items():
            keys.setdefault(bone, []).append((t, q))
    return keys


def down(deg, left=0):
    """A barrel direction pitched `deg` below the horizon and turned `left` degrees leftward."""
    p, y = math.radians(deg), math.radians(left)
    return (math.cos(p) * math.sin(y), -math.sin(p), math.cos(p) * math.cos(y))


def soldier():
    rig = Soldier()
    m = rig.m
    # Low ready, the pose every clip starts from: the rifle in both hands before the chest,
    # the muzzle forward and down.
    ready = rig.hold((-0.08, 1.2, 0.22), down(30, 25), reach=0.18)
    # The aim: the rifle level along the soldier's forward axis at the right shoulder.
    aim = rig.hold((-0.08, 1.38, 0.3), (0, 0, 1), reach=0.19)
    m.bone("Hips", None, (0, 1.0, 0), (0.34, 0.16, 0.2), UNIFORM)
    m.bone("Spine", "Hips", (0, 0.12, 0), (0.32, 0.18, 0.2), UNIFORM)
    m.bone("Chest", "Spine", (0, 0.2, 0), (0.38, 0.26, 0.22), VEST)
    m.bone("Neck", "Chest", (0, 0.22, 0), (0.1, 0.08, 0.1), SKIN)
    m.bone("Head", "Neck", (0, 0.12, 0), (0.22, 0.24, 0.24), SKIN)
    m.bone("Helmet", "Head", (0, 0.1, 0), (0.26, 0.09, 0.28), HELMET, offset=(0, 0.01, -0.01))
    for side, x in (("Left", 1), ("Right", -1)):
        m.bone(side + "Shoulder", "Chest", (0.1 * x, 0.16, 0), (0.1, 0.08, 0.1), UNIFORM,
               r=ready[side + "Shoulder"])
        m.bone(side + "UpperArm", side + "Shoulder", (0.12 * x, 0, 0), (0.28, 0.1, 0.1), UNIFORM,
               r=ready[side + "UpperArm"], offset=(0.15 * x, 0, 0))
        m.bone(side + "LowerArm", side + "UpperArm", (rig.UPPER_ARM * x, 0, 0),
               (0.27, 0.08, 0.08), UNIFORM, r=ready[side + "LowerArm"], offset=(0.13 * x, 0, 0))
        m.bone(side + "Hand", side + "LowerArm", (rig.LOWER_ARM * x, 0, 0), (0.07, 0.07, 0.1),
               SKIN, r=ready[side + "Hand"], offset=(0, 0.01, 0.03))
        m.bone(side + "UpperLeg", "Hips", (0.1 * x, -0.08, 0), (0.13, 0.42, 0.13), UNIFORM,
               offset=(0, -0.21, 0))
        m.bone(side + "LowerLeg", side + "UpperLeg", (0, -0.44, 0), (0.11, 0.42, 0.11), UNIFORM,
               offset=(0, -0.2, 0))
        m.bone(side + "Foot", side + "LowerLeg", (0, -0.42, 0.04), (0.11, 0.07, 0.22), BOOTS,
               offset=(0, -0.02, 0.02))
        m.bone(side + "Toes", side + "Foot", (0, -0.02, 0.12), (0.1, 0.05, 0.06), BOOTS,
               offset=(0, -0.005, 0.02))
    # The carried rifle, with the muzzle the enemy code looks for under the right hand; the
    # barrel runs along the muzzle's negative right axis.
    m.bone("Rifle", "RightHand", (0, 0.05, 0.1), (0.05, 0.08, 0.7), GUNMETAL)
    m.bone("RifleMagazine", "Rifle", (0, -0.08, 0.1), (0.035, 0.12, 0.06), BLACK)
    m.bone("RifleStock", "Rifle", (0, -0.02, -0.28), (0.045, 0.1, 0.16), POLYMER)
    # The gun object the enemy code shoots from and takes away at death is a bare mount on
    # the rifle's place; the rifle itself stays in the dead soldier's hand.
    m.bone("RifleMount", "RightHand", (0, 0.05, 0.1))
    m.bone("muzzle", "RifleMount", (0, 0.02, 0.38), r=quat_axis(-90, UP))

    def stride(length, swing, forward, lean=0, bob=0.03):
        half = length / 2
        keys = lambda a: [(0, (a, 0, 0)), (half, (-a, 0, 0)), (length, (a, 0, 0))]
        knee = swing * 1.2
        return {
            "rotations": {"LeftUpperLeg": keys(swing), "RightUpperLeg": keys(-swing),
                          "LeftLowerLeg": [(0, (0, 0, 0)), (half / 2, (knee, 0, 0)),
                                           (half, (0, 0, 0)), (length, (0, 0, 0))],
                          "RightLowerLeg": [(0, (0, 0, 0)), (half, (0, 0, 0)),
                                            (half * 1.5, (knee, 0, 0)), (length, (0, 0, 0))],
                          "LeftFoot": [(0, (-swing / 2, 0, 0)), (half, (swing / 3, 0, 0)),
                                       (length, (-swing / 2, 0, 0))],
                          "RightFoot": [(0, (swing / 3, 0, 0)), (half, (-swing / 2, 0, 0)),
                                        (length, (swing / 3, 0, 0))],
                          "Spine": [(0, (lean, 4, 0)), (half, (lean, -4, 0)),
                                    (length, (lean, 4, 0))]},
            "translations": {"Hips": [(0, (0, 0, 0)), (half / 2, (0, bob, forward / 4)),
                                      (half, (0, 0, forward / 2)),
                                      (half * 1.5, (0, bob, forward * 0.75)),
                                      (length, (0, 0, forward))]},
        }

    m.clip("Idle", 2.0, rotations={"Chest": [(0, (0, 0, 0)), (1, (2, 0, 0)), (2, (0, 0, 0))]})
    m.clip("Walk", 1.0, **stride(1.0, 25, 1.4, lean=3),
           events=[{"time": 0.0, "operation": "FootStep"}, {"time": 0.5, "operation": "FootStep"}])
    m.clip("Run", 0.7, **stride(0.7, 45, 3.5, lean=12, bob=0.06),
           events=[{"time": 0.0, "operation": "FootStep"}, {"time": 0.35, "operation": "FootStep"}])
    back = stride(1.0, -25, -1.2)
    m.clip("WalkBack", 1.0, **back)
    # Side steps: the leading leg opens, the other closes after it.
    for name, dx, lead, trail in (("StrafeLeft", 1.2, "Left", "Right"),
                                  ("StrafeRight", -1.2, "Right", "Left")):
        out = 18 if lead == "Left" else -18
        m.clip(name, 1.0,
               rotations={lead + "UpperLeg": [(0, (0, 0, 0)), (0.25, (-15, 0, out)),
                                              (0.5, (0, 0, 0)), (1, (0, 0, 0))],
                          lead + "LowerLeg": [(0, (0, 0, 0)), (0.25, (30, 0, 0)),
                                              (0.5, (0, 0, 0)), (1, (0, 0, 0))],
                          trail + "UpperLeg": [(0, (0, 0, 0)), (0.5, (0, 0, 0)),
                                               (0.75, (-15, 0, out / 2)), (1, (0, 0, 0))],
                          trail + "LowerLeg": [(0, (0, 0, 0)), (0.5, (0, 0, 0)),
                                               (0.75, (30, 0, 0)), (1, (0, 0, 0))]},
               translations={"Hips": [(0, (0, 0, 0)), (0.25, (dx / 4, 0.02, 0)),
                                      (0.5, (dx / 2, 0, 0)), (0.75, (dx * 0.75, 0.02, 0)),
                                      (1, (dx, 0, 0))]},
               events=[{"time": 0.5, "operation": "FootStep"}])
    # Turning on the spot with small steps. A positive turn about glTF's Y carries +Z (the
    # soldier's front) toward +X (its left), and the mirror on load keeps that a left turn.
    for name, yaw in (("TurnLeft", 90), ("TurnRight", -90)):
        m.clip(name, 1.0,
               rotations={"Hips": [(0, (0, 0, 0)), (0.5, (0, yaw / 2, 0)), (1, (0, yaw, 0))],
                          "LeftUpperLeg": [(0, (0, 0, 0)), (0.25, (-20, 0, 0)), (0.5, (0, 0, 0)),
                                           (1, (0, 0, 0))],
                          "LeftLowerLeg": [(0, (0, 0, 0)), (0.25, (35, 0, 0)), (0.5, (0, 0, 0)),
                                           (1, (0, 0, 0))],
                          "RightUpperLeg": [(0, (0, 0, 0)), (0.5, (0, 0, 0)),
                                            (0.75, (-20, 0, 0)), (1, (0, 0, 0))],
                          "RightLowerLeg": [(0, (0, 0, 0)), (0.5, (0, 0, 0)),
                                            (0.75, (35, 0, 0)), (1, (0, 0, 0))]})
    m.clip("Aim", 1.0, rotations=pose_keys([(0, aim), (1, aim)]))
    # The shot kicks the rifle back into the shoulder and the muzzle up, then it settles.
    kick = rig.hold((-0.08, 1.4, 0.24), down(-7), reach=0.19)
    shoot = pose_keys([(0, aim), (0.05, kick), (0.2, aim)])
    shoot["Chest"] = [(0, (0, 0, 0)), (0.05, (-4, 3, 0)), (0.2, (0, 0, 0))]
    shoot["Head"] = [(0, (0, 0, 0)), (0.05, (-3, 0, 0)), (0.2, (0, 0, 0))]
    m.clip("Shoot", 0.2, rotations=shoot)
    # A magazine change: the rifle comes up and turns, the left hand pulls the magazine, goes
    # to the pouch on the belt, brings a full one and slaps it home.
    tilt = dict(barrel=down(15, 15), roll=-35)
    raised = (-0.06, 1.24, 0.26)
    at_well = rig.hold(raised, left_wrist=(-0.02, 1.16, 0.38), **tilt)
    pouch = rig.hold(raised, left_wrist=(0.16, 0.98, 0.16), **tilt)
    lifted = rig.hold(raised, reach=0.2, **tilt)
    reload = pose_keys([(0, ready), (0.3, lifted), (0.55, at_well), (0.9, pouch),
                        (1.15, pouch), (1.45, at_well), (1.6, at_well), (1.85, lifted),
                        (2.0, ready)])
    reload["Chest"] = [(0, (0, 0, 0)), (0.4, (12, -8, 0)), (1.7, (12, -8, 0)), (2, (0, 0, 0))]
    reload["Head"] = [(0, (0, 0, 0)), (0.4, (18, 0, 0)), (1.7, (18, 0, 0)), (2, (0, 0, 0))]
    m.clip("Reload", 2.0, rotations=reload,
           events=[{"time": 2.0, "operation": "EndReloadWeapon"}])
    # A flinch, added on top of whatever plays: the body snaps back and twists.
    m.clip("Hit", 0.4, rotations={"Spine": [(0, (0, 0, 0)), (0.08, (-22, 12, 0)), (0.4, (0, 0, 0))],
                                  "Chest": [(0, (0, 0, 0)), (0.08, (-10, 6, 4)), (0.4, (0, 0, 0))],
                                  "Head": [(0, (0, 0, 0)), (0.08, (-20, 0, 0)), (0.4, (0, 0, 0))]})
    # Nothing moves: the rest state of a layer added on top, which must add nothing.
    m.clip("Still", 1.0, rotations={"Chest": [(0, (0, 0, 0)), (1, (0, 0, 0))]})
    m.clip("Crouch", 1.0, rotations={"LeftUpperLeg": [(0, (-60, 0, 0)), (1, (-60, 0, 0))],
                                     "RightUpperLeg": [(0, (-60, 0, 0)), (1, (-60, 0, 0))],
                                     "LeftLowerLeg": [(0, (90, 0, 0)), (1, (90, 0, 0))],
                                     "RightLowerLeg": [(0, (90, 0, 0)), (1, (90, 0, 0))]},
           translations={"Hips": [(0, (0, -0.35, 0)), (1, (0, -0.35, 0))]})
    return m


def arms():
    """The player's first-person arms and head: the weapon manager's head animation."""
    m = Model("Arms")
    # One white material: the player's team colours it at set-up.
    sleeves = (1, 1, 1)
    m.material_names = {sleeves: "Arms"}
    m.bone("Head", None, (0, 0, 0))
    for side, x in (("Left", 1), ("Right", -1)):
        m.bone(side + "UpperArm", "Head", (0.2 * x, -0.25, 0.1), (0.09, 0.09, 0.24), sleeves)
        m.bone(side + "LowerArm", side + "UpperArm", (0, 0, 0.24), (0.08, 0.08, 0.24), sleeves)
        m.bone(side + "Hand", side + "LowerArm", (0, 0, 0.2), (0.08, 0.05, 0.1), sleeves)
    still = {"Head": [(0, (0, 0, 0)), (1, (0, 0, 0))]}
    m.clip("Idle", 1.0, rotations=still)
    m.clip("Insert", 0.5, rotations={"Head": [(0, (0, 0, 0)), (0.2, (3, 0, 0)), (0.5, (0, 0, 0))]})
    m.clip("Reload", 1.0, rotations={"Head": [(0, (0, 0, 0)), (0.5, (4, -3, 0)), (1, (0, 0, 0))]})
    m.clip("Throw", 0.6, rotations={"RightUpperArm": [(0, (0, 0, 0)), (0.2, (-80, 0, 0)), (0.6, (0, 0, 0))]})
    m.clip("shake-small", 0.3, rotations={"Head": [(0, (0, 0, 0)), (0.1, (-1.5, 0.8, 0)), (0.3, (0, 0, 0))]})
    return m


def sleeve(m, side, hand, elbow):
    """A forearm in its sleeve, from the hand at `hand` (a point in the model) back to the
    elbow at `elbow`, out of sight below the view."""
    to = sub(elbow, hand)
    length = math.sqrt(dot(to, to))
    m.bone(side + "Forearm", side + "Hand", (0, 0, 0), (0.075, 0.075, length), SLEEVE,
           r=look(to), offset=(0, 0, length / 2 + 0.03))


def firearm(name, body, front, per_shell, clips, stock=POLYMER):
    """A weapon in the player's hands: Weapon > Body, the receiver, with its barrel, stock,
    grip, magazine, moving part (Action) and the muzzle; `body` is (width, height, overall
    length) and the barrel ends at `front`."""
    draw, hide, fire, aim_fire, reload = clips
    w, h, length = body
    rear = front - length
    pistol = length < 0.3
    receiver = length * (0.55 if pistol else 0.36)
    zc = rear + (receiver / 2 if pistol else length * 0.3 + receiver / 2)
    m = Model(name)
    m.bone("Weapon", None, (0, 0, 0))
    m.bone("Body", "Weapon", (0, 0, zc), (w, h, receiver), GUNMETAL)
    barrel = front - (zc + receiver / 2)
    m.bone("Barrel", "Body", (0, h * 0.15, receiver / 2 + barrel / 2), (w * 0.4, w * 0.4, barrel),
           BLACK)
    if not pistol:
        m.bone("Handguard", "Body", (0, 0, receiver / 2 + barrel * 0.3),
               (w * 1.1, h * 0.75, barrel * 0.55), stock)
        m.bone("Stock", "Body", (0, -h * 0.15, -receiver / 2 - length * 0.15),
               (w * 0.9, h * 1.3, length * 0.3), stock)
        m.bone("Sight", "Body", (0, h * 0.65, -receiver * 0.2), (w * 0.5, h * 0.3, w * 0.8), BLACK)
    grip_z = -receiver * (0.3 if pistol else 0.25)
    m.bone("Grip", "Body", (0, -h * 1.0, grip_z), (w * 0.8, h * 1.2, w * 1.1), stock,
           r=quat_euler(-15, 0, 0))
    m.bone("Magazine", "Body", (0, -h * 1.0, grip_z if pistol else receiver * 0.25),
           (w * 0.7, h * (1.1 if pistol else 1.5), w * 1.2), BLACK)
    m.bone("Action", "Body", (0, h * 0.6, 0), (w * 0.9, h * 0.3, receiver * 0.8),
           (0.3, 0.31, 0.33))
    m.bone("muzzle", "Body", (0, h * 0.15, front - zc))
    left = (0.0, -h * 0.75, zc + (receiver * 0.35 if pistol else receiver / 2 + barrel * 0.3))
    right = (0.0, -h * 1.3, zc + grip_z)
    if pistol:
        left = (0.035, -h * 1.2, zc + grip_z + 0.01)
    m.bone("LeftHand", "Weapon", left, (0.07, 0.05, 0.1), SKIN)
    m.bone("RightHand", "Weapon", right, (0.07, 0.06, 0.09), SKIN)
    sleeve(m, "Left", left, (0.24, -0.32, left[2] - 0.3))
    sleeve(m, "Right", right, (-0.14, -0.34, right[2] - 0.28))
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
    m.bone("Handle", "Weapon", (0, 0, 0), (0.03, 0.03, 0.12), BLACK)
    m.bone("Guard", "Handle", (0, 0, 0.065), (0.02, 0.06, 0.01), GUNMETAL)
    m.bone("Blade", "Handle", (0, 0, 0.13), (0.01, 0.035, 0.16), (0.62, 0.64, 0.66))
    m.bone("RightHand", "Weapon", (0, -0.02, -0.02), (0.07, 0.05, 0.1), SKIN)
    sleeve(m, "Right", (0, -0.02, -0.02), (-0.12, -0.3, -0.3))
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
    m.bone("Lever", "Body", (-0.035, 0.02, 0), (0.01, 0.07, 0.02), GUNMETAL)
    m.bone("RightHand", "Weapon", (0, -0.05, 0), (0.08, 0.05, 0.1), SKIN)
    sleeve(m, "Right", (0, -0.05, 0), (-0.12, -0.32, -0.28))
    m.clip("Idle", 1.0, rotations={"Weapon": [(0, (0, 0, 0)), (1, (0, 0, 0))]})
    m.clip("Draw", 0.6, rotations={"Weapon": [(0, (60, 0, 0)), (0.6, (0, 0, 0))]})
    m.clip("Hide", 0.4, rotations={"Weapon": [(0, (0, 0, 0)), (0.4, (60, 0, 0))]})
    m.clip("Fire", 1.0, rotations={"Weapon": [(0, (0, 0, 0)), (0.4, (-90, 0, 0)), (0.6, (40, 0, 0)), (1.0, (60, 0, 0))]},
           events=[{"time": 0.55, "operation": "ThrowProjectile"}])
    return m


WHITE = (0.9, 0.9, 0.88)
CROSS_RED = (0.78, 0.08, 0.08)
CRATE = (0.3, 0.35, 0.18)
CRATE_LID = (0.23, 0.27, 0.14)
STENCIL = (0.92, 0.75, 0.12)
BRASS = (0.8, 0.6, 0.22)
COPPER = (0.62, 0.3, 0.14)


def medical_kit():
    """A first-aid case standing on the ground: white, a red cross on its faces and lid."""
    m = Model("MedicalKit")
    m.bone("Kit", None, (0, 0, 0))
    w, h, d = 0.56, 0.32, 0.36
    m.bone("Case", "Kit", (0, h / 2, 0), (w, h, d), WHITE)
    m.bone("Seam", "Case", (0, 0.06, 0), (w + 0.01, 0.02, d + 0.01), (0.6, 0.6, 0.6))
    arm, bar, t = 0.08, 0.22, 0.01
    for name, z in (("Front", d / 2), ("Back", -d / 2)):
        m.bone(name + "CrossUp", "Case", (0, 0, z), (arm, bar, t), CROSS_RED)
        m.bone(name + "CrossAcross", "Case", (0, 0, z), (bar, arm, t), CROSS_RED)
    m.bone("TopCrossAlong", "Case", (0, h / 2, 0), (arm, t, bar), CROSS_RED)
    m.bone("TopCrossAcross", "Case", (0, h / 2, 0), (bar, t, arm), CROSS_RED)
    for name, x in (("Left", 1), ("Right", -1)):
        m.bone(name + "CrossUp", "Case", (x * w / 2, 0, 0), (t, bar * 0.8, arm * 0.8), CROSS_RED)
        m.bone(name + "CrossAcross", "Case", (x * w / 2, 0, 0), (t, arm * 0.8, bar * 0.8),
               CROSS_RED)
    m.bone("Handle", "Case", (0, h / 2 + 0.05, 0), (0.22, 0.03, 0.04), BLACK)
    for name, x in (("HandlePostLeft", 0.1), ("HandlePostRight", -0.1)):
        m.bone(name, "Case", (x, h / 2 + 0.025, 0), (0.03, 0.05, 0.03), BLACK)
    return m


def ammo_crate():
    """A wooden-framed military ammunition crate: olive, a yellow stencil band and cartridges
    on its long faces, metal latches and side handles."""
    m = Model("AmmoCrate")
    m.bone("Crate", None, (0, 0, 0))
    w, h, d = 0.74, 0.34, 0.42
    m.bone("Body", "Crate", (0, h / 2, 0), (w, h, d), CRATE)
    m.bone("Lid", "Body", (0, h / 2 + 0.03, 0), (w + 0.02, 0.06, d + 0.02), CRATE_LID)
    t = 0.01
    for name, z in (("Front", d / 2), ("Back", -d / 2)):
        m.bone(name + "Band", "Body", (0, -0.1, z), (w * 0.8, 0.045, t), STENCIL)
        for i, x in enumerate((-0.09, 0, 0.09)):
            m.bone("%sRound%d" % (name, i), "Body", (x, 0.02, z), (0.04, 0.11, t), BRASS)
            m.bone("%sTip%d" % (name, i), "Body", (x, 0.1, z), (0.026, 0.05, t), COPPER)
        for side, x in (("Left", 0.27), ("Right", -0.27)):
            m.bone(name + "Latch" + side, "Body", (x, h / 2 - 0.01, z),
                   (0.06, 0.08, 0.025), GUNMETAL)
    for side, x in (("Left", 1), ("Right", -1)):
        m.bone("Handle" + side, "Body", (x * (w / 2 + 0.015), 0.04, 0), (0.03, 0.04, 0.18),
               GUNMETAL)
    return m


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "content", "models")
    os.makedirs(out, exist_ok=True)
    models = {
        "soldier.gltf": soldier(),
        "arms.gltf": arms(),
        # body (width, height, length), barrel end; per-shell opening, insert, closing;
        # draw, hide, fire, aimed fire, reload
        "assault_rifle.gltf": firearm("AssaultRifle", (0.05, 0.075, 0.72), 0.45, None,
                                      (0.8, 0.5, 0.12, 0.12, 2.0)),
        "pistol.gltf": firearm("Pistol", (0.035, 0.06, 0.2), 0.2, None,
                               (0.5, 0.4, 0.15, 0.15, 1.4)),
        "burst_rifle.gltf": firearm("BurstRifle", (0.05, 0.075, 0.68), 0.42, None,
                                    (0.8, 0.5, 0.1, 0.1, 2.2)),
        "pump_shotgun.gltf": firearm("PumpShotgun", (0.055, 0.075, 0.8), 0.5, (0.5, 0.6, 0.7),
                                     (0.9, 0.5, 0.8, 0.8, 0), stock=WOOD),
        "sniper_rifle.gltf": firearm("SniperRifle", (0.05, 0.075, 0.95), 0.6, (0.6, 0.7, 0.8),
                                     (1.0, 0.6, 1.2, 1.2, 0), stock=WOOD),
        "launcher.gltf": firearm("Launcher", (0.11, 0.11, 0.8), 0.5, None,
                                 (1.0, 0.6, 0.9, 0.9, 2.6), stock=(0.3, 0.33, 0.22)),
        "knife.gltf": knife(),
        "grenade.gltf": grenade(),
        "medical_kit.gltf": medical_kit(),
        "ammo_crate.gltf": ammo_crate(),
    }
    for name, model in models.items():
        model.write(os.path.join(out, name))
        print("wrote", os.path.join(out, name))


if __name__ == "__main__":
    main()
