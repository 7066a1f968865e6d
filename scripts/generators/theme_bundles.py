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
import tarfile
import tempfile
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass
from pathlib import Path
from string import Template
from xml.sax.saxutils import escape

from theme_tables import RESOURCES, read_countries, read_table

FLAG_ICONS_VERSION = "7.6.0"
FLAG_ICONS_SHA256 = "99d6feb80562dcaa83700ef184094d7c7b6587cc216b3fab1546cb1643e611a9"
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


def fetch_flag_icons(cache):
    """The files of the npm package, by their paths in it. Downloaded once into `cache`."""
    archive = cache / f"flag-icons-{FLAG_ICONS_VERSION}.tgz"

    def is_intact(file):
        return file.exists() and hashlib.sha256(file.read_bytes()).hexdigest() == FLAG_ICONS_SHA256

    if not is_intact(archive):
        if not shutil.which("npm"):
            raise SystemExit(f"npm is needed to download the flags, unless {archive} is there.")
        with tempfile.TemporaryDirectory(dir=cache) as folder:
            packing = subprocess.run(["npm", "pack", "--loglevel=error", "--ignore-scripts",
                                      f"flag-icons@{FLAG_ICONS_VERSION}"], cwd=folder, stdout=subprocess.DEVNULL)
            if packing.returncode != 0:
                raise SystemExit(f"npm could not download flag-icons {FLAG_ICONS_VERSION} (see above); "
                                 f"the build needs it, or {archive}.")
            download = Path(folder, archive.name)
            if not is_intact(download):
                raise SystemExit(f"The download of {archive.name} does not have the expected checksum.")
            download.replace(archive)
    with tarfile.open(archive) as tar:
        return {member.name.removeprefix("package/"): tar.extractfile(member).read().decode()
                for member in tar if member.isfile()}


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
    parser.add_argument("--cache", type=Path, required=True, help="keeps the download and the rendered images")
    arguments = parser.parse_args()

    arguments.cache.mkdir(parents=True, exist_ok=True)
    flag_icons = fetch_flag_icons(arguments.cache)
    licences = {"flag-icons": flag_icons["LICENSE"]}
    if arguments.glyph_licence and arguments.glyph_licence.exists():
        licences["bootstrap-icons"] = arguments.glyph_licence.read_text(encoding="utf-8")

    def flags(prefix, size):
        sources = {code: flag_icons[f"flags/4x3/{source}.svg"] for code, source in read_countries(size)}
        if size == "small":
            sources = {code: f"{FLAG_OUTLINE}</svg>".join(svg.rsplit("</svg>", 1)) for code, svg in sources.items()}
        return {prefix + code: Image(svg, svg, *FLAG_SIZES[size]) for code, svg in sources.items()}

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
