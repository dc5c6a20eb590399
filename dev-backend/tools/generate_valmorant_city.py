#!/usr/bin/env python3
"""Generates the fictional Valmorant City: its barangay boundaries and the backend's barangay seed.

Writes assets/geojson/valmorant_city_barangays.geojson, dev-backend/seed/barangays.json and the
backend's own copy of the boundaries (dev-backend/seed/barangay_boundaries.geojson, for its map tiles) from a
fixed random seed, so running it again gives the same files. The city is a Voronoi partition of an
elliptic area with wavy shared borders; a few outer cells are left out to give the city an uneven
outline, two barangays own a detached part (MultiPolygon) and one lies as an enclave inside another
(a polygon with a hole). Standard library only.

Usage: python3 dev-backend/tools/generate_valmorant_city.py   (from the project root)
"""

import json
import math
import random
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
GEOJSON_PATH = ROOT / "assets/geojson/valmorant_city_barangays.geojson"
SEED_PATH = ROOT / "dev-backend/seed/barangays.json"
BACKEND_BOUNDARIES_PATH = ROOT / "dev-backend/seed/barangay_boundaries.geojson"

CITY_NAME = "Valmorant City"
CENTRE_LAT, CENTRE_LON = 14.196, 121.143
KM_PER_DEG_LAT = 110.57
KM_PER_DEG_LON = 111.32 * math.cos(math.radians(CENTRE_LAT))
RADIUS_X_KM, RADIUS_Y_KM = 9.0, 8.0
SITE_COUNT = 36
DROPPED_CELLS = 5          # outer cells left out of the city
WIGGLE = 0.11              # border displacement as a share of the edge length
WIGGLE_DEPTH = 3           # 2^depth segments per border

OTHER_NAMES = [
    "San Isidro", "Santa Cruz", "Santo Niño", "Bagong Silang", "Malinta", "Dalig", "Tibag",
    "Balibago", "Maligaya", "Mabini", "Rizal", "Sampaguita", "Lawa", "Ilog Bato", "Pinagsama",
    "Maharlika", "Bucal", "Tagumpay", "Masagana", "Kalayaan", "Mataas na Lupa", "Bulihan",
    "San Antonio", "Hacienda Valmor", "Punta Aurora", "Looban", "Talisay",
]
ENCLAVE_NAME = "Camp Aguila"


def area(ring):
    return 0.5 * sum(ring[i][0] * ring[(i + 1) % len(ring)][1] - ring[(i + 1) % len(ring)][0] * ring[i][1]
                     for i in range(len(ring)))


def clip(poly, a, b, c):
    """Keeps the part of a convex polygon where a*x + b*y <= c."""
    out = []
    for i, p in enumerate(poly):
        q = poly[(i + 1) % len(poly)]
        fp, fq = a * p[0] + b * p[1] - c, a * q[0] + b * q[1] - c
        if fp <= 0:
            out.append(p)
        if (fp < 0 < fq) or (fq < 0 < fp):
            t = fp / (fp - fq)
            out.append((p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1])))
    return out


def segments_cross(p1, p2, p3, p4):
    def orient(a, b, c):
        return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
    d1, d2 = orient(p3, p4, p1), orient(p3, p4, p2)
    d3, d4 = orient(p1, p2, p3), orient(p1, p2, p4)
    return d1 * d2 < 0 and d3 * d4 < 0


def inside(point, ring):
    x, y = point
    hit = False
    for i, a in enumerate(ring):
        b = ring[(i + 1) % len(ring)]
        if (a[1] > y) != (b[1] > y) and x < a[0] + (y - a[1]) * (b[0] - a[0]) / (b[1] - a[1]):
            hit = not hit
    return hit


def distance_to_segment(p, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    t = max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / (dx * dx + dy * dy)))
    return math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy)


def main():
    rng = random.Random(20240611)

    # The area the city is cut from: a convex ellipse.
    region = [(RADIUS_X_KM * math.cos(2 * math.pi * k / 28), RADIUS_Y_KM * math.sin(2 * math.pi * k / 28))
              for k in range(28)]

    # Evenly spread sites (best-candidate sampling).
    sites = []
    while len(sites) < SITE_COUNT:
        best, best_d = None, -1.0
        for _ in range(40):
            r, t = math.sqrt(rng.random()) * 0.93, rng.random() * 2 * math.pi
            cand = (r * RADIUS_X_KM * math.cos(t), r * RADIUS_Y_KM * math.sin(t))
            d = min((math.dist(cand, s) for s in sites), default=1e9)
            if d > best_d:
                best, best_d = cand, d
        sites.append(best)

    cells = []
    for i, s in enumerate(sites):
        poly = region
        for j, o in enumerate(sites):
            if i != j:
                a, b = o[0] - s[0], o[1] - s[1]
                poly = clip(poly, a, b, a * (s[0] + o[0]) / 2 + b * (s[1] + o[1]) / 2)
        cells.append(poly)

    # One id per corner, shared by every cell that meets there.
    corners = []

    def corner_id(p):
        for k, q in enumerate(corners):
            if math.dist(p, q) < 1e-7:
                return k
        corners.append(p)
        return len(corners) - 1

    cell_ids = []
    for poly in cells:
        ids = [corner_id(p) for p in poly]
        ids = [v for k, v in enumerate(ids) if v != ids[k - 1]]
        cell_ids.append(ids)

    def edges_of(ids):
        return [tuple(sorted((ids[k], ids[(k + 1) % len(ids)]))) for k in range(len(ids))]

    owners = {}
    for c, ids in enumerate(cell_ids):
        for e in edges_of(ids):
            owners.setdefault(e, set()).add(c)

    def neighbours(c):
        return {o for e in edges_of(cell_ids[c]) for o in owners[e] if o != c}

    def on_region_boundary(c):
        return any(len(owners[e]) == 1 for e in edges_of(cell_ids[c]))

    # Leave out a few outer cells, spread around the rim, so the outline is uneven.
    outer = sorted((c for c in range(len(cells)) if on_region_boundary(c)),
                   key=lambda c: math.atan2(sites[c][1], sites[c][0]))
    step = len(outer) / DROPPED_CELLS
    dropped = {outer[int(k * step + 1)] for k in range(DROPPED_CELLS)}
    kept = [c for c in range(len(cells)) if c not in dropped]

    # Wavy borders: each edge gets one displaced polyline, shared by both cells along it.
    amplitude = {}

    def polyline(e):
        a, b = corners[e[0]], corners[e[1]]
        local = random.Random(f"{e[0]}-{e[1]}")
        amp = amplitude.get(e, WIGGLE)
        pts = [a, b]
        for _ in range(WIGGLE_DEPTH):
            nxt = [pts[0]]
            for p, q in zip(pts, pts[1:]):
                length = math.dist(p, q)
                off = (local.random() * 2 - 1) * amp * length
                nx, ny = -(q[1] - p[1]) / length, (q[0] - p[0]) / length
                nxt += [((p[0] + q[0]) / 2 + nx * off, (p[1] + q[1]) / 2 + ny * off), q]
            pts = nxt
        return pts

    used_edges = sorted({e for c in kept for e in edges_of(cell_ids[c])})
    for _ in range(20):
        lines = {e: polyline(e) for e in used_edges}
        segs = [(e, p, q) for e, pts in lines.items() for p, q in zip(pts, pts[1:])]
        bad = set()
        for i, (e1, p1, q1) in enumerate(segs):
            for e2, p2, q2 in segs[i + 1:]:
                if segments_cross(p1, q1, p2, q2):
                    bad.update((e1, e2))
        if not bad:
            break
        for e in bad:
            amplitude[e] = amplitude.get(e, WIGGLE) / 2
    else:
        raise SystemExit("borders still cross")

    def ring_of(c):
        ids = cell_ids[c]
        ring = []
        for k in range(len(ids)):
            u, v = ids[k], ids[(k + 1) % len(ids)]
            pts = lines[(min(u, v), max(u, v))]
            ring += (pts if u < v else pts[::-1])[:-1]
        return ring

    rings = {c: ring_of(c) for c in kept}

    # The enclave: a small ring inside one central cell, halfway towards its farthest corner.
    def enclave_for(c):
        s = sites[c]
        far = max(rings[c], key=lambda p: math.dist(p, s))
        centre = ((s[0] + far[0]) / 2, (s[1] + far[1]) / 2)
        ring = rings[c]
        room = min(distance_to_segment(centre, ring[k], ring[(k + 1) % len(ring)]) for k in range(len(ring)))
        radius = min(0.75, room * 0.6, math.dist(s, centre) * 0.6)
        shape = random.Random("enclave")
        return [(centre[0] + radius * (0.8 + 0.3 * shape.random()) * math.cos(2 * math.pi * k / 11),
                 centre[1] + radius * (0.8 + 0.3 * shape.random()) * math.sin(2 * math.pi * k / 11))
                for k in range(11)], radius

    inner = sorted((c for c in kept if not on_region_boundary(c)), key=lambda c: -abs(area(rings[c])))
    host = None
    for c in inner:
        ring, radius = enclave_for(c)
        if radius >= 0.45 and all(inside(p, rings[c]) for p in ring):
            host, enclave = c, ring
            break
    assert host is not None

    # Two barangays with a detached part: nearby cells that do not touch.
    pairs = sorted(((a, b) for a in kept for b in kept
                    if a < b and b not in neighbours(a) and host not in (a, b)),
                   key=lambda ab: math.dist(sites[ab[0]], sites[ab[1]]))
    detached = []
    taken = set()
    for a, b in pairs:
        if a in dropped or b in dropped or a in taken or b in taken:
            continue
        # Keep them close: separated by exactly one cell in between.
        if not (neighbours(a) & neighbours(b)):
            continue
        detached.append((a, b))
        taken.update((a, b))
        if len(detached) == 2:
            break
    assert len(detached) == 2

    # Barangays: (cells, label point), ordered outward from the centre.
    partner = {b: a for a, b in detached}
    groups = []
    for c in kept:
        if c in partner:
            continue
        parts = [c] + [b for a, b in detached if a == c]
        groups.append({"cells": parts, "label": sites[c], "enclave": False})
    groups.append({"cells": [], "label": tuple(sum(p[i] for p in enclave) / len(enclave) for i in range(2)),
                   "enclave": True})
    groups.sort(key=lambda g: math.hypot(*g["label"]))

    names = iter(OTHER_NAMES)
    first_two = sorted(groups[:2], key=lambda g: -g["label"][1])
    first_two[0]["name"], first_two[1]["name"] = "Poblacion Norte", "Poblacion Sur"
    for g in groups:
        if g["enclave"]:
            g["name"] = ENCLAVE_NAME
        elif "name" not in g:
            g["name"] = next(names)
    assert next(names, None) is None and len(groups) == 30

    def to_lon_lat(p):
        return [round(CENTRE_LON + p[0] / KM_PER_DEG_LON, 6), round(CENTRE_LAT + p[1] / KM_PER_DEG_LAT, 6)]

    def closed(ring, ccw=True):
        if (area(ring) > 0) != ccw:
            ring = ring[::-1]
        pts = [to_lon_lat(p) for p in ring]
        return pts + [pts[0]]

    features, seed = [], []
    for number, g in enumerate(groups, start=1):
        code = f"VLM-{number:03d}"
        if g["enclave"]:
            geometry = {"type": "Polygon", "coordinates": [closed(enclave)]}
        elif len(g["cells"]) > 1:
            geometry = {"type": "MultiPolygon", "coordinates": [[closed(rings[c])] for c in g["cells"]]}
        else:
            c = g["cells"][0]
            coordinates = [closed(rings[c])]
            if c == host:
                coordinates.append(closed(enclave, ccw=False))
            geometry = {"type": "Polygon", "coordinates": coordinates}
        lon, lat = to_lon_lat(g["label"])
        features.append({
            "type": "Feature",
            "id": number,
            "properties": {"id": number, "code": code, "name": g["name"], "barangay": g["name"],
                           "city": CITY_NAME},
            "geometry": geometry,
        })
        seed.append({"id": number, "code": code, "name": g["name"], "latitude": lat, "longitude": lon})

    collection = {"type": "FeatureCollection", "name": "valmorant_city_barangays", "features": features}
    GEOJSON_PATH.parent.mkdir(parents=True, exist_ok=True)
    geojson_text = json.dumps(collection, ensure_ascii=False, separators=(",", ":")) + "\n"
    GEOJSON_PATH.write_text(geojson_text, encoding="utf-8")
    # The stand-in backend never reads the application's assets: it keeps its own copy.
    BACKEND_BOUNDARIES_PATH.write_text(geojson_text, encoding="utf-8")
    SEED_PATH.parent.mkdir(parents=True, exist_ok=True)
    SEED_PATH.write_text(json.dumps(seed, ensure_ascii=False, indent=2) + "\n", encoding="utf-8")
    print(f"{len(features)} barangays; {GEOJSON_PATH.stat().st_size} bytes of GeoJSON")


if __name__ == "__main__":
    main()
