#!/usr/bin/env python3
"""The Windows installer and ZIP as a user meets them, under wine.

    installer_e2e.py --installer build/win64/hartmann-fit-VERSION-win64.exe
                     --zip build/win64/hartmann-fit-VERSION-win64.zip --version VERSION
                     --reference ... --example ... --work-dir DIR

The installer runs silently (/S) into a fresh wine prefix: the programs, the licence, the
README and the example data land in C:\\Program Files\\hartmann-fit, the Start menu gets a
shortcut whose target is the installed hartmann-fit.exe and an uninstaller. The program is
started from that shortcut (its console window bears the title hartmann-fit, its file
dialog appears and is cancelled); the installed hartmann-fit.com runs from cmd on the
installed example data, and answers --version. Then the
uninstaller runs silently and every file and shortcut is gone. Screenshots stay in DIR.

Run it inside tests/wine/wine-session.sh.
"""

import argparse
import glob
import os
import re
import shlex
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

import win32_dialogs_e2e as dialogs

options = None
INSTALL_DIR = "C:\\Program Files\\hartmann-fit"
INSTALLED_FILES = ["bin/hartmann-fit.exe", "bin/hartmann-fit.com", "LICENSE.txt", "README.md",
                   "docs/report.md", "examples/n-bk7.csv", "Uninstall.exe"]


def unix_path(windows):
    """The file of the wine prefix that a C:\\ path names."""
    assert windows[:3].upper() == "C:\\", windows
    return os.path.join(os.environ["WINEPREFIX"], "drive_c", *windows[3:].split("\\"))


def shortcut_target(lnk_path):
    """The C:\\ path a .lnk file points to (its local base path, ANSI or UTF-16)."""
    with open(lnk_path, "rb") as stream:
        data = stream.read()
    for text in (data.decode("latin-1"), data.decode("utf-16-le", "replace"),
                 data[1:].decode("utf-16-le", "replace")):
        found = re.search(r"[Cc]:\\[^\x00\ufffd]*?\.exe", text)
        if found:
            return found.group(0)
    return None


def version_strings(path):
    """The StringFileInfo texts of an executable's version resource, by name."""
    raw = subprocess.run(["wrestool", "-x", "--raw", "--type=16", path], capture_output=True,
                         check=True, timeout=60).stdout
    text = raw.decode("utf-16-le", "replace")
    names = ["CompanyName", "FileDescription", "FileVersion", "LegalCopyright",
             "OriginalFilename", "ProductName", "ProductVersion"]
    values = {}
    for name in names:
        found = re.search(name + r"\x00+([^\x00]+)", text)
        if found:
            values[name] = found.group(1)
    return values


REPORT_PROGID = "hartmann-fit.Bericht"


def registry_text(key):
    """What `reg query` prints for the key under HKEY_CLASSES_ROOT; empty when it is not
    there."""
    # Into a file, not a pipe: wine's helper processes would hold a pipe open.
    with tempfile.TemporaryFile() as output:
        done = subprocess.run(["wine", "reg", "query", "HKCR\\" + key], stdin=subprocess.DEVNULL,
                              stdout=output, stderr=subprocess.DEVNULL, timeout=60)
        output.seek(0)
        text = output.read().decode("utf-8", "replace")
    return text if done.returncode == 0 else ""


def registry_value(key):
    """The default value of the key under HKEY_CLASSES_ROOT, None when there is none."""
    found = re.search(r"^\s+\(Default\)\s+REG_SZ\s+(.*?)\r?$", registry_text(key), re.MULTILINE)
    return found.group(1) if found else None


def run_detached(arguments, seconds):
    done = subprocess.run(arguments, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=seconds)
    return done.returncode


def wait_for(condition, what, seconds=dialogs.WAIT_SECONDS):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("%s within %d s" % (what, seconds))
        time.sleep(0.2)


class InstallerTest(unittest.TestCase):

    def test_zip_holds_the_programs_the_licence_and_the_example(self):
        top = "hartmann-fit-%s-win64/" % options.version
        with zipfile.ZipFile(options.zip) as archive:
            names = set(archive.namelist())
        for name in INSTALLED_FILES[:-1]:
            self.assertIn(top + name, names)

    def test_install_start_from_the_start_menu_run_and_uninstall(self):
        # wine would copy the Start-menu entries to the desktop of the machine's user.
        os.environ["WINEDLLOVERRIDES"] = os.environ.get("WINEDLLOVERRIDES", "") + \
            ";winemenubuilder.exe=d"
        install_dir = unix_path(INSTALL_DIR)
        self.assertFalse(os.path.exists(install_dir))
        self.assertEqual(run_detached(["wine", options.installer, "/S"], 300), 0,
                         "the silent installation failed")

        for name in INSTALLED_FILES:
            self.assertTrue(os.path.isfile(os.path.join(install_dir, *name.split("/"))),
                            "not installed: " + name)
        for program in ("hartmann-fit.exe", "hartmann-fit.com"):
            with self.subTest(resources=program):
                strings = version_strings(os.path.join(install_dir, "bin", program))
                self.assertEqual(strings.get("ProductName"), "hartmann-fit")
                self.assertEqual(strings.get("ProductVersion"), options.version)
                self.assertEqual(strings.get("OriginalFilename"), program)
                self.assertIn("MIT", strings.get("LegalCopyright", ""))

        shortcuts = glob.glob(os.path.join(os.environ["WINEPREFIX"], "drive_c", "**",
                                           "Start Menu", "Programs", "hartmann-fit", "*.lnk"),
                              recursive=True)
        names = sorted(os.path.basename(path) for path in shortcuts)
        self.assertEqual(names, ["Hartmann-Fit Bericht.lnk", "Uninstall.lnk", "hartmann-fit.lnk"])
        report_lnk = [path for path in shortcuts if path.endswith("Bericht.lnk")][0]
        self.assertEqual(shortcut_target(report_lnk), INSTALL_DIR + "\\bin\\hartmann-fit.exe")
        with open(report_lnk, "rb") as stream:
            self.assertIn("--desktop-report".encode("utf-16-le"), stream.read(),
                          "the Start-menu entry Hartmann-Fit Bericht runs --desktop-report")
        program_lnk = [path for path in shortcuts if path.endswith("hartmann-fit.lnk")][0]
        target = shortcut_target(program_lnk)
        self.assertEqual(target, INSTALL_DIR + "\\bin\\hartmann-fit.exe")
        self.assertTrue(os.path.isfile(unix_path(target)))

        # Started from its shortcut the program opens its console, titled hartmann-fit, and
        # its file dialog; cancelled, it ends.
        windows_lnk = "C:\\" + os.path.relpath(
            program_lnk, os.path.join(os.environ["WINEPREFIX"], "drive_c")).replace("/", "\\")
        started = subprocess.Popen(["wine", "start", windows_lnk], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True)
        self.addCleanup(lambda: started.poll() is None and os.killpg(started.pid, 9))
        dialogs.wait_for_window("^%s$" % dialogs.CHOOSER_TITLE)
        dialogs.wait_for_window("^hartmann-fit$")
        time.sleep(0.5)
        dialogs.screenshot("started-from-start-menu.png")
        dialogs.cancel_chooser()
        wait_for(lambda: not dialogs.visible_windows("^hartmann-fit$"),
                 "the console window did not close")

        # The installed console twin on the installed example data, from cmd.
        example = unix_path(INSTALL_DIR + "\\examples\\n-bk7.csv")
        expected = "".join(line + "\r\n" for line in dialogs.reference_lines(example, 1))
        output_path = os.path.join(options.work_dir, "installed-twin.out")
        with open(output_path, "wb") as stdout:
            twin = subprocess.Popen(["wine", "cmd", "/c", INSTALL_DIR + "\\bin\\hartmann-fit.com"],
                                    stdin=subprocess.DEVNULL, stdout=stdout,
                                    stderr=subprocess.DEVNULL, start_new_session=True)
        self.addCleanup(lambda: twin.poll() is None and os.killpg(twin.pid, 9))
        chooser = dialogs.wait_for_window("^%s$" % dialogs.CHOOSER_TITLE)
        dialogs.xdotool("windowfocus", "--sync", chooser)
        time.sleep(0.3)
        dialogs.xdotool("type", "--delay", "15", INSTALL_DIR + "\\examples\\n-bk7.csv")
        time.sleep(0.3)
        dialogs.xdotool("key", "Return")
        dialogs.dismiss_box(dialogs.RESULT_TITLE)
        self.assertEqual(twin.wait(timeout=dialogs.WAIT_SECONDS), 0)
        with open(output_path, "rb") as stream:
            self.assertEqual(stream.read().decode("utf-8"), expected)

        self.check_version(INSTALL_DIR + "\\bin\\hartmann-fit.com")
        self.check_help_names_the_report_document(INSTALL_DIR + "\\bin\\hartmann-fit.com")
        self.check_report_from_open_with()

        uninstaller = INSTALL_DIR + "\\Uninstall.exe"
        self.assertEqual(run_detached(["wine", uninstaller, "/S"], 300), 0)
        # The uninstaller runs on as a copy of itself and removes the folder when it is done.
        wait_for(lambda: not os.path.exists(install_dir), "the installed folder stays")
        wait_for(lambda: not any(os.path.exists(path) for path in shortcuts),
                 "the Start-menu entries stay")
        self.assertIsNone(registry_value(REPORT_PROGID + "\\shell\\open\\command"),
                          "the report's file type stays registered")
        for extension in (".csv", ".txt"):
            self.assertNotIn(REPORT_PROGID, registry_text(extension + "\\OpenWithProgids"),
                             "the report stays in Open with of " + extension)

    def check_report_from_open_with(self):
        """Open with "Hartmann-Fit Bericht" on a CSV file: the registered command on the
        installed example writes the page into %LOCALAPPDATA%\\hartmann-fit and hands it to
        the viewer; without a program for HTML files it says so in a box."""
        command = registry_value(REPORT_PROGID + "\\shell\\open\\command")
        self.assertEqual(command, '"%s\\bin\\hartmann-fit.exe" --desktop-report "%%1"'
                         % INSTALL_DIR)
        for extension in (".csv", ".txt"):
            self.assertIn(REPORT_PROGID, registry_text(extension + "\\OpenWithProgids"),
                          "Hartmann-Fit Bericht in Open with of " + extension)
        program, rest = re.fullmatch(r'"([^"]+)" (.*)', command).groups()
        example = INSTALL_DIR + "\\examples\\n-bk7.csv"
        words = ["wine", program] + [example if word == "%1" else word
                                     for word in shlex.split(rest)]
        local = glob.glob(os.path.join(os.environ["WINEPREFIX"], "drive_c", "users", "*",
                                       "AppData", "Local"))[0]
        page = os.path.join(local, "hartmann-fit", "n-bk7.html")

        # A fresh prefix has no program for .html files: the box says so, the page is there.
        started = subprocess.Popen(words, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        self.addCleanup(lambda: started.poll() is None and os.killpg(started.pid, 9))
        box = dialogs.wait_for_window("^Hartmann-Fit Bericht$")
        time.sleep(0.5)
        dialogs.screenshot("report-without-viewer.png")
        dialogs.press(box, "Return")
        self.assertEqual(started.wait(timeout=dialogs.WAIT_SECONDS), 1)
        self.check_page(page)

        # With wine's browser for HTML files, and a recording stand-in as its browser.
        record = os.path.join(options.work_dir, "viewer.txt")
        if os.path.exists(record):
            os.remove(record)  # of an earlier run in the same folder
        viewer = os.path.join(options.work_dir, "record-viewer.sh")
        with open(viewer, "w") as stream:
            stream.write('#!/bin/sh\nprintf "%%s\\n" "$@" >> "%s"\n' % record)
        os.chmod(viewer, 0o755)
        for key, name, value in (("HKCR\\.html", None, "htmlfile"),
                                 ("HKCU\\Software\\Wine\\WineBrowser", "Browsers", viewer)):
            chosen = ["/v", name] if name else ["/ve"]
            self.assertEqual(run_detached(["wine", "reg", "add", key] + chosen +
                                          ["/d", value, "/f"], 60), 0)
        os.remove(page)
        self.assertEqual(run_detached(words, dialogs.WAIT_SECONDS), 0)
        wait_for(lambda: os.path.exists(record), "the viewer was not asked to open the page")
        with open(record) as stream:
            opened = stream.read().splitlines()
        self.assertEqual(len(opened), 1, opened)
        self.assertTrue(opened[0].startswith("file://") and
                        opened[0].endswith("/AppData/Local/hartmann-fit/n-bk7.html"), opened)
        self.check_page(page)

    def check_page(self, page):
        with open(page, encoding="utf-8") as stream:
            html = stream.read()
        self.assertIn('lang="de"', html)
        self.assertIn("n-bk7.csv", html)

    def check_help_names_the_report_document(self, twin_path):
        output_path = os.path.join(options.work_dir, "installed-help.out")
        with open(output_path, "wb") as stdout:
            twin = subprocess.Popen(["wine", "cmd", "/c", twin_path, "--help"],
                                    stdin=subprocess.DEVNULL, stdout=stdout,
                                    stderr=subprocess.DEVNULL, start_new_session=True)
        self.addCleanup(lambda: twin.poll() is None and os.killpg(twin.pid, 9))
        self.assertEqual(twin.wait(timeout=dialogs.WAIT_SECONDS), 0)
        with open(output_path, "rb") as stream:
            text = stream.read().decode("utf-8")
        self.assertIn("erklärt %s\\docs\\report.md." % INSTALL_DIR, text)
        source = os.path.join(os.path.dirname(__file__), "..", "..", "..", "docs", "report.md")
        with open(source, "rb") as original, open(
                unix_path(INSTALL_DIR + "\\docs\\report.md"), "rb") as installed:
            self.assertEqual(installed.read(), original.read())

    def check_version(self, twin_path):
        output_path = os.path.join(options.work_dir, "installed-version.out")
        with open(output_path, "wb") as stdout:
            twin = subprocess.Popen(["wine", "cmd", "/c", twin_path, "--version"],
                                    stdin=subprocess.DEVNULL, stdout=stdout,
                                    stderr=subprocess.DEVNULL, start_new_session=True)
        self.addCleanup(lambda: twin.poll() is None and os.killpg(twin.pid, 9))
        self.assertEqual(twin.wait(timeout=dialogs.WAIT_SECONDS), 0)
        with open(output_path, "rb") as stream:
            self.assertEqual(stream.read().replace(b"\r\n", b"\n"),
                             ("hartmann-fit %s\n" % options.version).encode("utf-8"))


def main():
    global options
    parser = argparse.ArgumentParser()
    parser.add_argument("--installer", required=True)
    parser.add_argument("--zip", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--reference", required=True)
    parser.add_argument("--work-dir", required=True)
    options, rest = parser.parse_known_args()
    dialogs.require_wine_session("wrestool")
    options.installer = os.path.abspath(options.installer)
    os.makedirs(options.work_dir, exist_ok=True)
    dialogs.options = argparse.Namespace(reference=options.reference, work_dir=options.work_dir)
    unittest.main(argv=[sys.argv[0], "-v", *rest])


if __name__ == "__main__":
    main()
