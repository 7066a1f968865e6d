"""The build must stop at a catalogue row that would show wrongly. The argument is the generator."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

GENERATOR = sys.argv.pop(1)
GREETING = 'row = { values = ["name"], text = "Hello %@" }'

# The English catalogue, a translation, and the complaint.
FAULTS = [
    ('row = "Hello %@"', "", "do not match"),
    ('row = { values = ["a", "b"], text = "%1$@ %1$@" }', "", "do not match"),
    ('row = { counts = ["days"], text = "%@" }', "", "do not match"),
    ('row = "50% off"', "", "starts no placeholder"),
    ('row = { counts = ["days"], text = "%#@DAYS@" }', "", "have variants"),
    ('row = { counts = ["days"], text = "%#@DAYS@", DAYS = { one = "a day" } }', "", '"other"'),
    ('row = { counts = ["days"], text = "%#@DAYS@", DAYS = { other = "%@" } }', "", "other than the count"),
    ('row = { counts = ["days"], text = "%#@DAYS@", DAYS = { other = "%s" } }', "", "other than the count"),
    ('row = { counts = ["days"], text = "%#@DZIEŃ@", "DZIEŃ" = { other = "%d" } }', "", "starts no placeholder"),
    (GREETING, 'row = "Witaj %2$@"', "do not match"),
    (GREETING, 'wor = "Witaj %@"', "no such key"),
]


class GeneratorTest(unittest.TestCase):
    def test_refuses_faulty_rows(self):
        for english, polish, complaint in FAULTS:
            with self.subTest(english=english, polish=polish), tempfile.TemporaryDirectory() as folder:
                files = [Path(folder, language, "Localizable.toml") for language in ("en.lproj", "pl.lproj")]
                for file, text in zip(files, (english, polish)):
                    file.parent.mkdir()
                    file.write_text(text, "utf-8")
                command = [sys.executable, GENERATOR, "--bundle", folder, *files]
                run = subprocess.run(command, capture_output=True, text=True)
                self.assertEqual(run.returncode, 1)
                self.assertIn(complaint, run.stderr)


unittest.main()
