#!/usr/bin/env python3
"""Draws tick and frame time against the number of objects, engine and bare library side by
side, from the "series" lines of `zeph_compare --only series` (read from standard input), as
an SVG file named by the first argument."""
import sys


def read_series(lines):
    series = {}
    for line in lines:
        parts = line.split()
        if len(parts) == 5 and parts[0] == "series":
            series.setdefault(parts[1], []).append(
                (int(parts[2]), float(parts[3]), float(parts[4])))
    return series


def panel(x0, title, points, unit_label):
    width, height, left, bottom = 420, 300, 60, 40
    top = 30
    max_count = max(p[0] for p in points)
    max_ms = max(max(p[1], p[2]) for p in points) * 1.1
    sx = lambda c: x0 + left + (width - left - 20) * c / max_count
    sy = lambda ms: top + (height - top - bottom) * (1 - ms / max_ms)
    out = [f'<text x="{x0 + width / 2}" y="18" text-anchor="middle" font-size="14">{title}</text>',
           f'<line x1="{sx(0)}" y1="{sy(0)}" x2="{sx(max_count)}" y2="{sy(0)}" stroke="black"/>',
           f'<line x1="{sx(0)}" y1="{sy(0)}" x2="{sx(0)}" y2="{sy(max_ms)}" stroke="black"/>']
    for i in range(5):
        ms = max_ms * i / 4
        out.append(f'<text x="{sx(0) - 6}" y="{sy(ms) + 4}" text-anchor="end" font-size="10">'
                   f'{ms:.1f}</text>')
    # Counts whose labels would run into the one before are marked on the axis only.
    last_label_x = None
    for count, _, _ in points:
        x = sx(count)
        out.append(f'<line x1="{x}" y1="{sy(0)}" x2="{x}" y2="{sy(0) + 3}" stroke="black"/>')
        if last_label_x is None or x - last_label_x >= 30:
            out.append(f'<text x="{x}" y="{sy(0) + 14}" text-anchor="middle" '
                       f'font-size="10">{count}</text>')
            last_label_x = x
    out.append(f'<text x="{x0 + width / 2}" y="{height - 4}" text-anchor="middle" '
               f'font-size="11">{unit_label}</text>')
    out.append(f'<text x="{x0 + 12}" y="{top + 120}" font-size="11" '
               f'transform="rotate(-90 {x0 + 12} {top + 120})">ms (median)</text>')
    for column, colour, name in ((1, "#d9480f", "engine"), (2, "#1971c2", "bare library")):
        path = " ".join(f"{sx(p[0]):.1f},{sy(p[column]):.1f}" for p in points)
        out.append(f'<polyline points="{path}" fill="none" stroke="{colour}" stroke-width="2"/>')
        for p in points:
            out.append(f'<circle cx="{sx(p[0]):.1f}" cy="{sy(p[column]):.1f}" r="3" '
                       f'fill="{colour}"/>')
        y = top + 10 + 16 * column
        out.append(f'<rect x="{x0 + left + 10}" y="{y - 9}" width="10" height="10" '
                   f'fill="{colour}"/>')
        out.append(f'<text x="{x0 + left + 26}" y="{y}" font-size="11">{name}</text>')
    return out


def main():
    series = read_series(sys.stdin)
    if "tick" not in series or "frame" not in series:
        sys.exit("no series lines on standard input")
    body = panel(0, "Tick, boxes in a pile that stays awake", sorted(series["tick"]),
                 "boxes")
    body += panel(440, "Frame, sprites of one texture", sorted(series["frame"]), "sprites")
    svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="880" height="300" '
           'font-family="sans-serif"><rect width="880" height="300" fill="white"/>'
           + "".join(body) + "</svg>\n")
    with open(sys.argv[1], "w") as out:
        out.write(svg)


if __name__ == "__main__":
    main()
