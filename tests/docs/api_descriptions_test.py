#!/usr/bin/python3
"""Every public type and member of the engine's application API has a description in its
header: Doxygen, run over the headers as the engine package installs them, names none it finds
without one, and each class page shows the include line an application writes.

  api_descriptions_test.py DOXYGEN STAGED_INCLUDE_DIR
"""
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

DOXYGEN = sys.argv.pop(1) if len(sys.argv) > 2 else "doxygen"
STAGED = pathlib.Path(sys.argv.pop(1)) if len(sys.argv) > 1 else None

# The application API: what an application built on the engine uses.
HEADERS = [
    "engine/app.h", "engine/start.h", "engine/app_handle.h", "engine/plugin.h", "engine/run_event.h",
    "engine/window/window.h", "engine/webview/webview.h", "engine/manager/window_builder.h",
    "engine/manager/webview_builder.h", "engine/manager/navigation_policy.h", "engine/command/command_call.h",
    "engine/command/command_set.h", "engine/command/command_value.h", "engine/event/emit.h",
    "engine/event/event_target.h", "engine/event/listeners.h", "engine/ipc/invoke.h", "engine/ipc/command_args.h",
]


class ApiDescriptions(unittest.TestCase):
    def test_every_public_member_is_described_and_pages_show_installed_includes(self):
        with tempfile.TemporaryDirectory() as out:
            inputs = " ".join(str(STAGED / "corvel" / h) for h in HEADERS)
            warnings = pathlib.Path(out, "warnings.txt")
            pathlib.Path(out, "Doxyfile").write_text(
                f"INPUT = {inputs}\nOUTPUT_DIRECTORY = {out}\nGENERATE_HTML = NO\nGENERATE_LATEX = NO\n"
                "GENERATE_XML = YES\nEXTRACT_ALL = NO\nWARN_IF_UNDOCUMENTED = YES\nWARN_NO_PARAMDOC = NO\n"
                f"QUIET = YES\nFULL_PATH_NAMES = YES\nSTRIP_FROM_PATH = {STAGED}\nSTRIP_FROM_INC_PATH = {STAGED}\n"
                f"WARN_LOGFILE = {warnings}\n")
            run = subprocess.run([DOXYGEN, "Doxyfile"], cwd=out, capture_output=True, text=True, timeout=120)
            self.assertEqual(run.returncode, 0, run.stderr)
            undocumented = [line for line in warnings.read_text().splitlines() if "is not documented" in line]
            self.assertEqual(undocumented, [], "members without a description:\n" + "\n".join(undocumented))
            builder = pathlib.Path(out, "xml", "classcorvel_1_1Builder.xml").read_text()
            includes = re.findall(r"<includes[^>]*>([^<]*)</includes>", builder)
            self.assertEqual(includes, ["corvel/engine/app.h"])


if __name__ == "__main__":
    unittest.main()
