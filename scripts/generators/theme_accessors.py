#!/usr/bin/env python3
"""Writes the headers that name the theme's colours and images. Usage: theme_accessors.py FOLDER"""

import re
import sys
from pathlib import Path

from theme_tables import read_countries, read_table

KEYWORDS = {"do"}


def literal(text):
    return f'"{text}"' if text else "std::nullopt"


def color_entry(name, fallback=None, dark_name=None):
    return f"{{{literal(name)}, {f'0x{fallback}' if fallback else 'std::nullopt'}, {literal(dark_name)}}}"


def member_name(asset_name):
    """ "Flags/MostRecent" gives mostRecent, "EAC" eac and "wrong-country" wrongCountry."""
    first, *others = re.split("[-_ ]", asset_name.split("/")[-1])
    name = first.lower() if first.isupper() else first[0].lower() + first[1:]
    name += "".join(word[0].upper() + word[1:] for word in others)
    return name + "_" if name in KEYWORDS else name


def list_of(element_type, name, elements):
    return [f"inline constexpr std::array<{element_type}, {len(elements)}> {name}{{",
            *(f"    {element}," for element in elements), "};"]


def desktop_palette():
    rows = read_table("desktop_palette", 2)
    return ["theme/tavoro_color.h"], [
        "struct TavoroColorPalettemacOS {",
        *(f"  const TavoroColor {role}{color_entry(name)};" for role, name in rows),
        "};", "",
        "inline constexpr TavoroColorPalettemacOS macOSPalette;", "",
        "using DesktopRole = const TavoroColor TavoroColorPalettemacOS::*;",
        *list_of("DesktopRole", "allDesktopRoles", [f"&TavoroColorPalettemacOS::{role}" for role, _ in rows]),
    ]


def mobile_palettes():
    def default(role, name, fallback, keyring_name):
        entry = color_entry(name, fallback)
        keyring = keyring_name and (
            f"if (currentBrand() == Brand::keyring) return {color_entry(keyring_name, fallback)}; ")
        return f"  virtual TavoroColor {role}() const {{ {keyring or ''}return {entry}; }}"

    def replacement(role, name, dark_name):
        entry = f"ColorPaletteiOS::{name[1:]}()" if name[0] == "=" else color_entry(name, None, dark_name)
        return f"  TavoroColor {role}() const override {{ return {entry}; }}"

    def palette(name, members):
        return [f"struct {name} final : ColorPaletteiOS {{", f"  static const {name} instance;", *members, "};",
                f"inline constexpr {name} {name}::instance;", ""]

    rows = read_table("mobile_palette", 4)
    return ["theme/brand.h", "theme/tavoro_color.h"], [
        "/// The mobile roles, each with its default.",
        "class ColorPaletteiOS {", " public:", *(default(*row) for row in rows), "",
        " protected:", "  ~ColorPaletteiOS() = default;", "};", "",
        *palette("TavoroColorPaletteiOS", []),
        *palette("CofferColorPaletteiOS", [replacement(*row) for row in read_table("coffer_palette", 3)]),
        "using MobileRole = TavoroColor (ColorPaletteiOS::*)() const;",
        *list_of("MobileRole", "allMobileRoles", [f"&ColorPaletteiOS::{row[0]}" for row in rows]),
    ]


def icon_set():
    rows = read_table("icons", 7)
    return ["theme/tavoro_icon.h"], [
        "struct TavoroIconSet {",
        *(f"  const TavoroIcon {member}{{{literal(name)}, {literal(other)}}};" for member, name, other, *_ in rows),
        "",
        "  static TavoroFlagIcon flag(std::string_view countryCode) { return TavoroFlagIcon(countryCode); }",
        "};", "",
        "inline constexpr TavoroIconSet iconSet;", "",
        "using IconKeyPath = const TavoroIcon TavoroIconSet::*;",
        *list_of("IconKeyPath", "allIcons", [f"&TavoroIconSet::{row[0]}" for row in rows]),
    ]


def assets():
    def images(names):
        return [*(f'inline constexpr ImageAsset {member_name(name)}{{"{name}"}};' for name in names),
                *list_of("ImageAsset", "allImages", [member_name(name) for name in names])]

    colors = [row[0] for row in read_table("theme_colors", 3)]
    names = [row[0] for row in read_table("pictures", 5)]
    names += [code for code, _ in read_countries("large")]
    names += [f"Flags/{code}" for code, _ in read_countries("small")]
    symbols = [name for name in names if name.startswith("ics-")]
    flags = [name for name in names if name.startswith("Flags/")]
    return ["theme/asset_types.h"], [
        "namespace Asset {", "",
        *(f'inline constinit const ColorAsset {member_name(name)}{{"{name}"}};' for name in colors),
        *list_of("const ColorAsset*", "allColors", [f"&{member_name(name)}" for name in colors]), "",
        *(f'inline constexpr SymbolAsset {member_name(name)}{{"{name}"}};' for name in symbols), "",
        *images([name for name in names if name not in symbols + flags]), "",
        "namespace Flags {", *images(flags), "}  // namespace Flags", "",
        "}  // namespace Asset",
    ]


def main(folder):
    folder.mkdir(parents=True, exist_ok=True)
    for generate in (assets, desktop_palette, icon_set, mobile_palettes):
        includes, lines = generate()
        text = "\n".join([
            "// Generated from resources/theme by scripts/generators/theme_accessors.py.",
            "#pragma once", "", "#include <array>", "", *(f'#include "{include}"' for include in includes), "",
            "namespace tavoro::theme {", "", *lines, "", "}  // namespace tavoro::theme", ""])
        header = folder / f"{generate.__name__}.h"
        # An untouched header rebuilds nothing.
        if not header.exists() or header.read_text(encoding="utf-8") != text:
            header.write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main(Path(sys.argv[1]))
