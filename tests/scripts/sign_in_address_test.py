#!/usr/bin/python3
"""What ./scripts/run says about the sign-in address a build holds: always the address, and a
warning when the build keeps one that differs from the default while this run gave none."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(sys.argv.pop(1)) if len(sys.argv) > 1 else None
DEFAULT = "https://auth.nuvel.com/"
LOOPBACK = "http://127.0.0.1:8000/"


def run(cache_address, arguments, default=DEFAULT):
    with tempfile.TemporaryDirectory() as build:
        cache = pathlib.Path(build, "CMakeCache.txt")
        cache.write_text(
            "# This is the CMakeCache file.\n"
            f"NUVEL_REMOTE_URL:STRING={cache_address}\n"
            "NUVEL_ALLOWED_PROVIDER_ORIGINS:STRING=\n"
            f"NUVEL_DEFAULT_REMOTE_URL:INTERNAL={default}\n")
        return subprocess.run([str(SCRIPT), build, *arguments], capture_output=True, text=True, timeout=30)


class SignInAddress(unittest.TestCase):
    def test_says_the_address_and_warns_only_about_one_kept_from_an_earlier_run(self):
        cases = [
            ("the default, nothing given", DEFAULT, [], False),
            ("a loopback address kept from earlier", LOOPBACK, [], True),
            ("a loopback address kept, other settings given", LOOPBACK, ["-DNUVEL_DOMAIN=example.org"], True),
            ("a loopback address given now", LOOPBACK, [f"-DNUVEL_REMOTE_URL={LOOPBACK}"], False),
            ("given with its type", LOOPBACK, [f"-DNUVEL_REMOTE_URL:STRING={LOOPBACK}"], False),
            ("given as two words", LOOPBACK, ["-D", f"NUVEL_REMOTE_URL={LOOPBACK}"], False),
            ("a similar name is not the address", LOOPBACK, [f"-DNUVEL_REMOTE_URL_X={LOOPBACK}"], True),
        ]
        for what, address, arguments, warns in cases:
            with self.subTest(what):
                result = run(address, arguments)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, f"Nuvel Auth signs in at {address}\n")
                self.assertEqual("warning:" in result.stderr, warns, result.stderr)
                if warns:
                    self.assertIn(address, result.stderr)
                    self.assertIn(f"-DNUVEL_REMOTE_URL={DEFAULT}", result.stderr)

    def test_an_unconfigured_build_is_an_error_naming_the_cache(self):
        result = subprocess.run([str(SCRIPT), "/nonexistent-build"], capture_output=True, text=True, timeout=30)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("/nonexistent-build/CMakeCache.txt", result.stderr)


if __name__ == "__main__":
    unittest.main()
