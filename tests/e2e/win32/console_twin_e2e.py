#!/usr/bin/env python3
"""hartmann-fit.com, the console-subsystem twin of the program, under wine.

Started from cmd.exe as `wine cmd /c Z:\\...\\hartmann-fit.com` with standard input and output
redirected to files, it opens no console of its own: it runs in the console it was started
from and writes its lines to the redirected output as UTF-8 with CR LF (the program of the
graphical subsystem writes UTF-16LE there), reading each Enter as a line of bytes; its
report, version and usage errors come through the same pipe. Started
in a console window (wineconsole), it writes to and reads from that window. Without
arguments it is the interactive program, driven through its real dialogs with xdotool.

Run it inside tests/wine/wine-session.sh (DISPLAY, WINEPREFIX, wineserver).
"""

import argparse
import json
import os
import subprocess
import sys
import time
import unittest

import win32_dialogs_e2e as dialogs

options = None


def utf8_console_bytes(lines):
    return "".join(line + "\r\n" for line in lines).encode("utf-8")


class Twin(dialogs.Program):
    """One run of hartmann-fit.com from cmd.exe with redirected input and output."""

    def __init__(self, name, stdin_bytes, *arguments, cwd=None):
        super().__init__(name, stdin_bytes, *arguments, program=options.twin, cwd=cwd)

    def finish_without_dialog(self):
        """Waits for the end of a run that must open no dialog; gives status and output."""
        deadline = time.monotonic() + dialogs.WAIT_SECONDS
        while self.process.poll() is None:
            if dialogs.visible_windows("^%s$" % dialogs.CHOOSER_TITLE):
                self.kill()
                raise AssertionError("the program asked for a file instead")
            if time.monotonic() > deadline:
                self.kill()
                raise AssertionError("the program did not end")
            time.sleep(0.1)
        dialogs.starting_process = None
        return self.process.returncode, self.output()


@dialogs.each_test_retried_after_startup_timeout
class ConsoleTwinTest(unittest.TestCase):

    def start(self, name, stdin_bytes, *arguments, cwd=None):
        twin = Twin(name, stdin_bytes, *arguments, cwd=cwd)
        self.addCleanup(twin.kill)
        return twin

    def test_without_arguments_it_is_the_interactive_program_writing_utf8(self):
        expected_lines = dialogs.reference_lines(options.example, 2)
        twin = self.start("twin-n-bk7", b"\r\n")
        dialogs.choose_file(options.example)
        dialogs.dismiss_box(dialogs.RESULT_TITLE)
        dialogs.dismiss_box(dialogs.RESULT_TITLE)
        status, output = twin.finish()
        self.assertEqual(status, 0)
        self.assertEqual(output, utf8_console_bytes(expected_lines))

    def test_in_a_console_it_writes_to_and_reads_from_the_console_it_was_started_from(self):
        # wineconsole opens a console window with cmd in it; the twin runs in that console,
        # with WriteConsoleW and ReadConsoleW, and opens no console of its own.
        console = subprocess.Popen(
            ["wine", "wineconsole", "cmd", "/c", dialogs.windows_path(options.twin)],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        self.addCleanup(lambda: console.poll() is None and os.killpg(console.pid, 9))
        dialogs.starting_process = console
        lines = dialogs.reference_lines(options.example, 2)
        first, second = lines[:10], lines[10:]
        dialogs.choose_file(options.example)
        dialogs.dismiss_box(dialogs.RESULT_TITLE)
        self.assertEqual(dialogs.read_console_screen(11, "hartmann-fit.com"), first + [""])
        window = dialogs.wait_for_window(r"cmd\.exe$")
        dialogs.xdotool("windowfocus", "--sync", window)
        time.sleep(0.3)
        dialogs.xdotool("type", "--delay", "20", "weiter")
        dialogs.xdotool("key", "Return")
        dialogs.dismiss_box(dialogs.RESULT_TITLE)
        self.assertEqual(dialogs.read_console_screen(22, "hartmann-fit.com"), first + ["weiter"] + second + [""])
        # Only the one console window: the twin opened none of its own.
        self.assertEqual(len(dialogs.visible_windows(r"cmd\.exe$|^hartmann-fit")), 1)
        dialogs.xdotool("windowfocus", "--sync", window)
        time.sleep(0.3)
        dialogs.xdotool("key", "ctrl+c")
        try:
            console.wait(timeout=dialogs.WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            raise AssertionError("Ctrl+C did not end the program and its console")

    def test_cancelled_chooser_ends_with_status_1_and_no_output(self):
        twin = self.start("twin-cancel", b"")
        dialogs.cancel_chooser()
        status, output = twin.finish()
        self.assertEqual(status, 1)
        self.assertEqual(output, b"")

    def test_report_of_the_example_is_the_expected_text(self):
        # The lab report of the shipped example in the interactive program's floats, byte for
        # byte the text the reference gives (the same file the native build's test compares
        # with), in UTF-8 through the pipe.
        cases = os.path.dirname(options.report_expected)
        twin = self.start("twin-report-text", b"", "--report", "--precision", "float", "--at",
                          "632.8,d,1000", "--residuals", "../../../examples/n-bk7.csv",
                          cwd=cases)
        status, output = twin.finish_without_dialog()
        self.assertEqual(status, 0)
        with open(options.report_expected, "rb") as stream:
            self.assertEqual(output, stream.read())

    def test_report_writes_utf8_json_and_usage_errors_end_with_status_2(self):
        # The worked example: the model goes through its four pairs exactly, so the fit
        # converges on n0 = 1.5, c = 20, x0 = 100. The file's name is not ASCII, and comes
        # back in the JSON as UTF-8.
        folder = os.path.join(options.work_dir, "bericht")
        os.makedirs(folder, exist_ok=True)
        data = os.path.join(folder, "Prüfglas.csv")
        with open(data, "w", encoding="utf-8", newline="") as stream:
            stream.write(dialogs.WORKED_EXAMPLE)
        twin = self.start("twin-report", b"", "--report", "--format", "json",
                          dialogs.windows_path(data))
        status, output = twin.finish_without_dialog()
        self.assertEqual(status, 0)
        records = [json.loads(line) for line in output.decode("utf-8").splitlines() if line]
        self.assertEqual(len(records), 1)
        record = records[0]
        self.assertTrue(record["file"].endswith("Prüfglas.csv"), record["file"])
        self.assertIs(record["converged"], True)
        for name, value in (("n0", 1.5), ("c", 20.0), ("x0", 100.0)):
            self.assertAlmostEqual(record[name], value, delta=1e-4 * abs(value), msg=name)

        usage = self.start("twin-usage", b"", "--report")
        status, output = usage.finish_without_dialog()
        self.assertEqual(status, 2)
        self.assertEqual(output, b"")

    def test_report_page_written_with_output_replaces_the_file_whole(self):
        # --format html -o: the page goes into a new file beside the one named, which then
        # takes its place (MoveFileExW); nothing else stays in the folder, and standard output
        # stays empty. A folder that does not exist ends with status 1 (the reason goes to
        # standard error, which this run does not keep).
        folder = os.path.join(options.work_dir, "seite")
        os.makedirs(folder, exist_ok=True)
        data = os.path.join(folder, "Prüfglas.csv")
        with open(data, "w", encoding="utf-8", newline="") as stream:
            stream.write(dialogs.WORKED_EXAMPLE)
        page = os.path.join(folder, "Bericht.html")
        with open(page, "w") as stream:
            stream.write("alt\n")
        twin = self.start("twin-page", b"", "--report", "--format", "html", "-o",
                          dialogs.windows_path(page), dialogs.windows_path(data))
        status, output = twin.finish_without_dialog()
        self.assertEqual((status, output), (0, b""))
        with open(page, "rb") as stream:
            html = stream.read()
        self.assertTrue(html.startswith(b"<!DOCTYPE html>\n<html lang=\"de\">"), html[:80])
        self.assertIn("Prüfglas.csv".encode("utf-8"), html)
        self.assertTrue(html.endswith(b"</html>\n"))
        self.assertEqual(sorted(os.listdir(folder)), ["Bericht.html", "Prüfglas.csv"])

        missing = os.path.join(folder, "fehlt", "Bericht.html")
        twin = self.start("twin-page-missing", b"", "--report", "--format", "html", "-o",
                          dialogs.windows_path(missing), dialogs.windows_path(data))
        status, output = twin.finish_without_dialog()
        self.assertEqual((status, output), (1, b""))
        self.assertFalse(os.path.exists(os.path.dirname(missing)))

    def test_pictures_are_svg_and_the_picture_folder_is_made(self):
        # Windows has no PNG or PDF renderer: --plot fit.png is a wrong command line (status 2)
        # and writes nothing; --plot-dir makes its folder and the folder on the way to it
        # (CreateDirectoryW) and writes the SVG picture there.
        folder = os.path.join(options.work_dir, "bilder")
        os.makedirs(folder, exist_ok=True)
        data = os.path.join(folder, "Prüfglas.csv")
        with open(data, "w", encoding="utf-8", newline="") as stream:
            stream.write(dialogs.WORKED_EXAMPLE)
        png = os.path.join(folder, "fit.png")
        twin = self.start("twin-png", b"", "--report", "--plot", dialogs.windows_path(png),
                          dialogs.windows_path(data))
        status, output = twin.finish_without_dialog()
        self.assertEqual((status, output), (2, b""))
        self.assertFalse(os.path.exists(png))

        pictures = os.path.join(folder, "neu", "svg")
        twin = self.start("twin-plot-dir", b"", "--report", "--plot-dir",
                          dialogs.windows_path(pictures), dialogs.windows_path(data))
        status, output = twin.finish_without_dialog()
        self.assertEqual(status, 0)
        self.assertEqual(os.listdir(pictures), ["Prüfglas.svg"])
        with open(os.path.join(pictures, "Prüfglas.svg"), "rb") as stream:
            self.assertIn(b"<svg", stream.read(400))

    def test_version_prints_the_name_and_the_project_version(self):
        twin = self.start("twin-version", b"", "--version")
        status, output = twin.finish_without_dialog()
        self.assertEqual(status, 0)
        self.assertEqual(output.replace(b"\r\n", b"\n"),
                         ("hartmann-fit %s\n" % options.version).encode("utf-8"))


def main():
    global options
    parser = argparse.ArgumentParser()
    parser.add_argument("--twin", required=True, help="hartmann-fit.com")
    parser.add_argument("--console-reader", required=True)
    parser.add_argument("--reference", required=True)
    parser.add_argument("--example", required=True)
    parser.add_argument("--version", required=True, help="the project version")
    parser.add_argument("--report-expected", required=True,
                        help="the expected lab report of the example (tests/e2e/cases)")
    parser.add_argument("--work-dir", required=True)
    options, rest = parser.parse_known_args()
    dialogs.require_wine_session()
    os.makedirs(options.work_dir, exist_ok=True)
    # The dialog helpers read the reference, the example, the console reader and the folder
    # for screenshots from their own options.
    dialogs.options = argparse.Namespace(reference=options.reference, example=options.example,
                                         console_reader=options.console_reader,
                                         work_dir=options.work_dir)
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
