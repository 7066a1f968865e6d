#!/usr/bin/env python3
"""Builds the theme's and the design system's bundles: PNG files, and Assets.plist with the colours and the
list of the images."""

import argparse
import hashlib
import os
import plistlib
import re
import shutil
import subprocess
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass
from pathlib import Path
from string import Template
from xml.sax.saxutils import escape

from theme_tables import RESOURCES, read_countries, read_table

FLAG_SIZES = {"small": (30, 20), "large": (210, 140)}
# Follows the corners of a small flag's view, so that a white edge shows on a white background.
FLAG_OUTLINE = ('<rect width="100%" height="100%" rx="13.3%" ry="20%" fill="none" stroke="#000" '
                'stroke-opacity=".16" stroke-width="4.5%"/>')

LIGHT, DARK = 0, 1
AVERAGE_LETTER_WIDTH = 11.5

BADGED_GLYPH = Template("""
<mask id="corner"><rect width="16" height="16" fill="#fff"/><circle cx="12" cy="12" r="5" fill="#000"/></mask>
<g mask="url(#corner)">$base</g>
<g transform="translate(8 8) scale(.5)">$badge</g>
""")


@dataclass(frozen=True)
class Image:
    """SVG documents for the two appearances, and the size in points."""
    light: str
    dark: str
    width: int
    height: int
    is_template: bool = False

    @property
    def scale(self):
        return 4 if self.height <= 64 else 2


def flag(code, width, height, outline=""):
    """The flag that fills a frame of `width` by `height`: its middle, as large as fits, never stretched."""
    source = (RESOURCES / "flags" / f"{code}.svg").read_text(encoding="utf-8")
    inner = re.sub(r"^<\?xml[^>]*>\s*", "", source.strip())
    inner = re.sub(r"<svg\b", '<svg width="100%" height="100%" preserveAspectRatio="xMidYMid slice"', inner, count=1)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">{inner}{outline}</svg>')


def read_colors(table, known):
    """Each name's light and dark value, as RRGGBBAA."""
    colors = {}
    for name, light, dark in read_table(table, 3):
        if light.startswith("="):
            colors[name] = (known | colors)[light[1:]]
        else:
            colors[name] = tuple(value.ljust(8, "F") for value in (light, dark or light))
    return colors


class Artist:
    """Turns a table's artwork columns into an `Image`; see resources/theme/README.md."""

    def __init__(self, colors, glyph_folder):
        self.colors = colors
        self.glyph_folders = [RESOURCES / "glyphs", glyph_folder]

    def draw(self, template, glyph, accent, text, always_dark):
        source = (RESOURCES / "artwork" / f"{template}.svg").read_text(encoding="utf-8")
        size = re.search(r'width="(\d+)" height="(\d+)"', source)
        width, height = int(size[1]) + round(len(text or "") * AVERAGE_LETTER_WIDTH), int(size[2])
        source = Template(source.replace(size[0], f'width="{width}" height="{height}"', 1))
        names = {"accent": accent or "Black", "ink": "TavoroGraphiteTextNorm", "surface": "TavoroGraphiteBackgroundWeak"}

        def variant(appearance):
            colors = {key: "#" + self.colors[name][appearance][:6] for key, name in names.items()}
            return source.substitute(colors, glyph=self.glyph(glyph) if glyph else "", text=escape(text or ""))

        return Image(variant(DARK if always_dark else LIGHT), variant(DARK), width, height, template == "glyph")

    def glyph(self, name):
        """The shapes of a glyph of 16 by 16 units, without a colour."""
        if "+" in name:
            base, badge = name.split("+")
            return BADGED_GLYPH.substitute(base=self.glyph(base), badge=self.glyph(badge))
        for folder in self.glyph_folders:
            if (file := folder / f"{name}.svg").exists():
                return re.search("<svg[^>]*>(.*)</svg>", file.read_text(encoding="utf-8"), re.DOTALL)[1]
        raise SystemExit(f"There is no glyph named {name}.")


def cache_name(svg, image):
    return hashlib.sha256(f"{image.width} {image.height} {image.scale} {svg}".encode()).hexdigest() + ".png"


def rasterise(images, cache):
    """Renders into `cache` what it lacks. Several builds may share it, so a file appears only once it is whole."""
    def render(file, svg, image):
        png = subprocess.run(
            ["rsvg-convert", f"--width={image.width * image.scale}", f"--height={image.height * image.scale}"],
            input=svg.encode(), stdout=subprocess.PIPE, check=True).stdout
        partial = file.with_suffix(f".{os.getpid()}")
        partial.write_bytes(png)
        partial.replace(file)

    cache.mkdir(exist_ok=True)
    jobs = {cache / cache_name(svg, image): (svg, image) for image in images for svg in (image.light, image.dark)}
    with ThreadPoolExecutor(len(os.sched_getaffinity(0))) as pool:
        for future in [pool.submit(render, file, *job) for file, job in jobs.items() if not file.exists()]:
            future.result()


def write_bundle(folder, colors, images, licences, cache):
    shutil.rmtree(folder, ignore_errors=True)
    index = {"colors": {}, "images": {}}
    for name, (light, dark) in colors.items():
        index["colors"][name] = {"light": int(light, 16), "dark": int(dark, 16)}
    for name, image in images.items():
        files = {"light": f"images/{name}.png", "dark": f"images/{name}{'~dark' * (image.dark != image.light)}.png"}
        for file, svg in {files["light"]: image.light, files["dark"]: image.dark}.items():
            (folder / file).parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(cache / cache_name(svg, image), folder / file)
        index["images"][name] = files | {"scale": image.scale, "isTemplate": image.is_template}
    for name, text in licences.items():
        (folder / f"LICENSE.{name}").write_text(text, encoding="utf-8")
    (folder / "Assets.plist").write_bytes(plistlib.dumps(index, fmt=plistlib.FMT_BINARY))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--theme", type=Path, required=True, help="the theme's bundle")
    parser.add_argument("--design", type=Path, required=True, help="the design system's bundle")
    parser.add_argument("--glyphs", type=Path, required=True, help="the folder of Bootstrap Icons")
    parser.add_argument("--glyph-licence", type=Path, help="their licence")
    parser.add_argument("--cache", type=Path, required=True, help="keeps the rendered images")
    arguments = parser.parse_args()

    arguments.cache.mkdir(parents=True, exist_ok=True)
    licences = {"flag-icons": (RESOURCES / "flags" / "LICENSE").read_text(encoding="utf-8")}
    if arguments.glyph_licence and arguments.glyph_licence.exists():
        licences["bootstrap-icons"] = arguments.glyph_licence.read_text(encoding="utf-8")

    def flags(prefix, size):
        width, height = FLAG_SIZES[size]
        outline = FLAG_OUTLINE if size == "small" else ""
        images = {}
        for code, source in read_countries(size):
            svg = flag(source, width, height, outline)
            images[prefix + code] = Image(svg, svg, width, height)
        return images

    design_colors = read_colors("design_colors", {})
    artist = Artist(design_colors, arguments.glyphs)
    design_images = flags("flags-", "small")
    for _, name, dark_name, *artwork in read_table("icons", 7):
        design_images[name] = artist.draw(*artwork, always_dark=False)
        if dark_name:
            design_images[dark_name] = artist.draw(*artwork, always_dark=True)
    theme_images = flags("", "large") | flags("Flags/", "small")
    for name, *artwork in read_table("pictures", 5):
        theme_images[name] = artist.draw(*artwork, always_dark=name.endswith("always-dark"))

    rendered = arguments.cache / "images"
    rasterise([*design_images.values(), *theme_images.values()], rendered)
    write_bundle(arguments.design, design_colors, design_images, licences, rendered)
    write_bundle(arguments.theme, read_colors("theme_colors", design_colors), theme_images, licences, rendered)


if __name__ == "__main__":
    main()
