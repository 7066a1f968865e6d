"""Reads the tables in resources/theme."""

import shlex
from pathlib import Path

RESOURCES = Path(__file__).resolve().parents[2] / "resources" / "theme"


def read_table(name, columns):
    """The rows of <name>.txt, each of `columns` values; None where there is none."""
    rows = []
    for line in (RESOURCES / f"{name}.txt").read_text(encoding="utf-8").splitlines():
        values = [None if value == "-" else value for value in shlex.split(line, comments=True)]
        if len(values) > columns:
            raise SystemExit(f"{name}.txt: more than {columns} columns in: {line}")
        if values:
            rows.append(values + [None] * (columns - len(values)))
    return rows


def read_countries(size):
    """The codes that have an image of `size` ("small" or "large"), each with the name of its file in flags/."""
    return [(code, source or code.lower())
            for code, sizes, source in read_table("countries", 3) if sizes in (size, "both")]
