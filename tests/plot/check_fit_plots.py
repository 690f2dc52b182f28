#!/usr/bin/env python3
"""Writes the fit pictures of a few cases, parses each as XML, checks what it must show and
renders it to PNG with rsvg-convert (the PNGs stay next to the SVGs for a person to look at)."""

import argparse
import re
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

SVG = "{http://www.w3.org/2000/svg}"
NUMBER = re.compile(r"-?\d+(?:\.\d+)?")
# Attributes that hold numbers only (and the letters of path commands, rotate, url(#...)).
NUMERIC = {"x", "y", "cx", "cy", "r", "rx", "width", "height", "d", "font-size",
           "stroke-width", "transform", "fill-opacity", "stroke-dasharray", "viewBox"}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def circles(root, clip):
    """The circles of the group clipped to one panel (hf-upper or hf-lower)."""
    return [c for g in root.iter(SVG + "g") if g.get("clip-path") == "url(#%s)" % clip
            for c in g.iter(SVG + "circle")]


def curve_paths(root):
    return [p for p in root.iter(SVG + "path") if p.get("stroke") == "#d62728"
            and p.get("clip-path") == "url(#hf-upper)"]


def path_xs(d):
    numbers = [float(v) for v in NUMBER.findall(d)]
    return numbers[0::2]


def texts(root):
    return ["".join(t.itertext()) for t in root.iter(SVG + "text")]


def png_size(path):
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def check_common(name, path, root):
    check(root.tag == SVG + "svg", f"{name}: root is not an svg element")
    check(root.get("version") == "1.1", f"{name}: not SVG 1.1")
    check((root.get("width"), root.get("height"), root.get("viewBox")) ==
          ("800", "600", "0 0 800 600"), f"{name}: not 800 x 600")
    for element in root.iter():
        for key, value in element.attrib.items():
            if key not in NUMERIC:
                continue
            check(not re.search(r"nan|inf|e[+-]?\d", value, re.IGNORECASE),
                  f"{name}: {element.tag} {key}={value[:60]!r} is not a plain number")
            for number in NUMBER.findall(value):
                check(-1e5 <= float(number) <= 1e5, f"{name}: {key} holds {number}")
    # Strict UTF-8 throughout (ElementTree has read it; this also covers the bytes as written).
    path.read_bytes().decode("utf-8", errors="strict")


def check_case(name, root):
    upper, lower = circles(root, "hf-upper"), circles(root, "hf-lower")
    curves = curve_paths(root)
    words = texts(root)
    joined = "\n".join(words)
    if name in ("n-bk7", "n-bk7-um"):
        check(len(upper) == 16 and len(lower) == 16, f"{name}: {len(upper)}/{len(lower)} points")
        check(len(curves) == 1, f"{name}: {len(curves)} curve pieces")
        check(any(w.startswith("n0 = 1.49896") for w in words), f"{name}: no n0 line")
        check(("x / nm" if name == "n-bk7" else "x / \u00b5m") in words, f"{name}: x label")
        check("n" in words and "n \u2212 fit" in words, f"{name}: axis names")
    elif name == "nan-lines":
        # 11 lines: 450,NaN  +Infinity,1.52  650,1e39  -Infinity,-Infinity cannot be drawn;
        # the program's fit of them is NaN.
        check(len(upper) == 7 and len(lower) == 0, f"{name}: {len(upper)}/{len(lower)} points")
        check(not curves, f"{name}: a curve without a fit")
        check("nicht gezeigt: 4 Paare mit NaN oder \u00b1\u221e" in words, f"{name}: note")
        check("keine Anpassung (Parameter nicht endlich)" in words, f"{name}: no-fit message")
    elif name == "nan-lines-fitted":
        check(len(upper) == 7 and len(lower) == 7, f"{name}: {len(upper)}/{len(lower)} points")
        check(len(curves) == 1, f"{name}: {len(curves)} curve pieces")
    elif name == "pole-inside":
        check(len(upper) == 41 and len(lower) == 41, f"{name}: {len(upper)}/{len(lower)} points")
        check(len(curves) == 2, f"{name}: {len(curves)} curve pieces, not one each side")
        marker = [p for p in root.iter(SVG + "path") if p.get("stroke-dasharray")]
        check(len(marker) == 1, f"{name}: no line at x0")
        if marker and len(curves) == 2:
            pole = path_xs(marker[0].get("d"))[0]
            left, right = path_xs(curves[0].get("d")), path_xs(curves[1].get("d"))
            check(max(left) <= pole <= min(right), f"{name}: a curve piece crosses x0")
    elif name in ("one-pair", "same-x"):
        count = 1 if name == "one-pair" else 4
        check(len(upper) == count and not lower and not curves, f"{name}: points or curve")
    elif name == "no-pairs":
        check(not upper and not lower and not curves, f"{name}: marks without pairs")
        check("keine Paare" in words, f"{name}: no message")
    elif name == "zero-residuals":
        check(len(lower) == 3, f"{name}: residuals")
        ys = {c.get("cy") for c in lower}
        check(len(ys) == 1, f"{name}: zero residuals at different heights {ys}")
    elif name == "odd-name":
        title = root.find(SVG + "title").text
        expected = "<a href=\"x\">&amp;'\ufffd\ufffd\ufffd(\ufffd .csv"
        check(title == expected, f"{name}: title {title!r}")
        check(expected in joined, f"{name}: shown title")
        check("n0 <= \"1\" & '2'" in words and "\ufffd" in words, f"{name}: parameter lines")
    elif name == "large":
        check(not upper and not lower, f"{name}: {len(upper)} single points drawn")
        check(len(curves) >= 1, f"{name}: no curve")
        check(any("je Pixelspalte" in w for w in words), f"{name}: binning not said")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--writer", required=True)
    parser.add_argument("--example", required=True)
    parser.add_argument("--large-pairs", type=int, default=10_000_000)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    renderer = shutil.which("rsvg-convert")
    if renderer is None:
        print("rsvg-convert not found (Debian: librsvg2-bin)", file=sys.stderr)
        return 1
    out = Path(args.out)
    if out.exists():
        shutil.rmtree(out)
    out.mkdir(parents=True)
    run = subprocess.run([args.writer, str(out), args.example, str(args.large_pairs)],
                         capture_output=True, text=True, timeout=280)
    sys.stdout.write(run.stdout)
    sys.stderr.write(run.stderr)
    if run.returncode != 0:
        print(f"write_fit_plots failed with status {run.returncode}", file=sys.stderr)
        return 1
    expected = {"n-bk7", "n-bk7-um", "nan-lines", "nan-lines-fitted", "pole-inside", "one-pair",
                "same-x", "no-pairs", "zero-residuals", "huge-range", "tiny-range", "odd-name",
                "long-texts", "large"}
    written = {p.stem for p in out.glob("*.svg")}
    check(written == expected, f"pictures written: {sorted(written)}")
    for path in sorted(out.glob("*.svg")):
        name = path.stem
        size = path.stat().st_size
        # Every point of a small file is drawn; a large one is binned to a few columns' worth.
        check(1000 < size < (3_000_000 if name == "large" else 200_000),
              f"{name}: {size} bytes")
        try:
            root = ET.parse(path).getroot()
        except ET.ParseError as error:
            check(False, f"{name}: not well-formed XML: {error}")
            continue
        check_common(name, path, root)
        check_case(name, root)
        png = path.with_suffix(".png")
        render = subprocess.run([renderer, "-o", str(png), str(path)], capture_output=True,
                                text=True, timeout=120)
        check(render.returncode == 0 and not render.stderr.strip(),
              f"{name}: rsvg-convert: {render.stderr.strip()}")
        if render.returncode == 0:
            check(png_size(png) == (800, 600), f"{name}: PNG is {png_size(png)}")
            # A blank 800 x 600 picture packs into a few kilobytes.
            check(png.stat().st_size > (4000 if name == "no-pairs" else 12000),
                  f"{name}: PNG of only {png.stat().st_size} bytes")
    seconds = re.search(r"in ([0-9.]+) s", run.stdout)
    check(seconds is not None, "no time for the large picture")
    if seconds:
        # About 0.1 s on a desktop machine for 10^7 pairs; far more means something went
        # quadratic, not a slow machine.
        check(float(seconds.group(1)) < 0.2 * max(args.large_pairs / 1e6, 1.0),
              f"large picture took {seconds.group(1)} s")
    for failure in failures:
        print("FAIL", failure)
    print(f"{len(written)} pictures in {out}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
