#!/usr/bin/env python3
"""Drives the GTK build of hartmann-fit through its real dialogs under a virtual X server.

    drive_gtk_dialogs.py CASE --program PATH --out DIR --source DIR

Starts Xvfb on a random display, runs the program there with a scratch home and no session
bus, picks files through the real GTK chooser with xdotool, takes a screenshot of every box
and presses Return on it, feeds the Enters on standard input one at a time, and compares the
whole standard output and the exit status with what a user must see.

A case whose X server, program or first window does not come up within its start-up time is
started once more, and the log says so; any other failure fails the case at once.

Exit status 0 when the case passes, 1 when it fails, 77 when Xvfb, xdotool or ImageMagick's
import are missing (CTest counts that as skipped; with HARTMANN_FIT_GUI_REQUIRED=1 it is a
failure instead).
"""

import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

CHOOSER_TITLE = 'Bitte Datei zum Laden auswählen'
RESULT_TITLE = 'Ergebnis'
ERROR_TITLE = 'Datei kann nicht geladen werden'
NOTE_TITLE = 'Hinweis'
LINES_PER_ITERATION = 10
SKIP = 77
# How long the program may take to show its first window, and how long any later one.
STARTUP_SECONDS = 30
WINDOW_SECONDS = 20

# The worked example: the model goes exactly through these four pairs, so the first
# iteration already lands on n0 = 1.5, c = 20, x0 = 100 with no error left.
WORKED_EXAMPLE = '200,1.7\n300,1.6\n400,1.5666667\n500,1.55\n'
WORKED_EXAMPLE_REPORT = (
    'Ergebnis n0 :  1.500\n'
    'Ergebnis   c :  20.000\n'
    'Ergebnis x0 :  100.000\n'
    '\n'
    'mittlerer Fehler n0 :  0.000\n'
    'mittlerer Fehler   c :  0.000\n'
    'mittlerer Fehler x0 :  0.000\n'
    '\n'
    'Bitte ENTER drücken für eine weitere Näherungsschleife\n'
    '\n')


class CaseFailed(Exception):
    pass


class StartupTimeout(CaseFailed):
    """The X server, the program or its first window did not come up in time."""


def program_env(scratch, display):
    """A scratch home, GTK's own chooser, no desktop portal, no session bus."""
    home = os.path.join(scratch, 'home')
    runtime = os.path.join(scratch, 'runtime')
    for folder in (home, runtime):
        os.makedirs(folder, mode=0o700, exist_ok=True)
    env = {
        'PATH': os.environ.get('PATH', '/usr/bin:/bin'),
        'HOME': home,
        'XDG_CONFIG_HOME': os.path.join(home, '.config'),
        'XDG_DATA_HOME': os.path.join(home, '.local', 'share'),
        'XDG_CACHE_HOME': os.path.join(home, '.cache'),
        'XDG_RUNTIME_DIR': runtime,
        'LC_ALL': 'C.UTF-8',
        'GTK_USE_PORTAL': '0',
        'NO_AT_BRIDGE': '1',
        'GSETTINGS_BACKEND': 'memory',
        'DBUS_SESSION_BUS_ADDRESS': 'unix:path=' + os.path.join(scratch, 'no-bus'),
    }
    # A sanitizer build's options reach the program too. GTK and the libraries below it keep
    # caches and one-time allocations until the process ends, which LeakSanitizer reports
    # now and then with stacks that end inside them; memory errors are still checked.
    for name in ('ASAN_OPTIONS', 'UBSAN_OPTIONS', 'LSAN_OPTIONS'):
        if name in os.environ:
            env[name] = os.environ[name]
    if 'ASAN_OPTIONS' in env:
        env['ASAN_OPTIONS'] += ':detect_leaks=0'
    if display is not None:
        env['DISPLAY'] = display
    return env


class Desktop:
    """A private X server, the program under test and the keys sent to it."""

    def __init__(self, out_dir, scratch):
        self.out_dir = out_dir
        self.scratch = scratch
        self.xvfb = None
        self.display = None
        self.program = None
        self.stdout_path = os.path.join(scratch, 'stdout.txt')
        self.stderr_path = os.path.join(scratch, 'stderr.txt')
        self.shots = 0
        self.first_window_seen = False

    # -- the X server ------------------------------------------------------------------

    def start_x(self):
        for _ in range(8):
            number = random.randint(100, 999)
            if os.path.exists('/tmp/.X%d-lock' % number):
                continue
            server = subprocess.Popen(
                ['Xvfb', ':%d' % number, '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL, start_new_session=True)
            self.display = ':%d' % number
            if self._wait_for_x(server):
                self.xvfb = server
                return
            self._end(server)
        raise StartupTimeout('no virtual X server could be started')

    def _wait_for_x(self, server):
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            if server.poll() is not None:
                return False  # the display was taken after all
            probe = subprocess.run(['xdotool', 'getdisplaygeometry'], env=self.x_env(),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   timeout=10)
            if probe.returncode == 0:
                return True
            time.sleep(0.1)
        return False

    def x_env(self):
        env = {k: v for k, v in os.environ.items() if k not in ('WAYLAND_DISPLAY',)}
        env['DISPLAY'] = self.display
        return env

    # -- the program -------------------------------------------------------------------

    def program_env(self):
        return program_env(self.scratch, self.display)

    def start_program(self, program, arguments=(), path_first=None, cwd=None):
        self.stdout_file = open(self.stdout_path, 'wb')
        self.stderr_file = open(self.stderr_path, 'wb')
        env = self.program_env()
        if path_first:
            env['PATH'] = path_first + os.pathsep + env['PATH']
        self.program = subprocess.Popen(
            [program] + list(arguments), cwd=cwd or self.scratch, env=env, stdin=subprocess.PIPE,
            stdout=self.stdout_file, stderr=self.stderr_file, start_new_session=True)

    def press_enter_on_console(self):
        self.program.stdin.write(b'\n')
        self.program.stdin.flush()

    def close_console_input(self):
        self.program.stdin.close()

    def wait_for_exit(self, seconds=20):
        try:
            return self.program.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.screenshot('timeout')
            raise CaseFailed('the program did not end within %d s' % seconds)

    def stdout_text(self):
        self.stdout_file.flush()
        with open(self.stdout_path, 'rb') as f:
            return f.read().decode('utf-8')

    def wait_for_stdout_lines(self, count, seconds=15):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.stdout_text().count('\n') >= count:
                return
            if self.program.poll() is not None:
                break
            time.sleep(0.05)
        raise CaseFailed('expected %d lines on standard output, got:\n%s'
                         % (count, self.stdout_text()))

    # -- windows and keys --------------------------------------------------------------

    def xdotool(self, *args, seconds=10):
        try:
            return subprocess.run(['xdotool'] + list(args), env=self.x_env(),
                                  stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                  timeout=seconds)
        except subprocess.TimeoutExpired:
            return None

    def find_windows(self, title):
        found = self.xdotool('search', '--onlyvisible', '--name', '^%s$' % title)
        if found is None or found.returncode != 0:
            return []
        return found.stdout.split()

    def wait_for_window(self, title, seconds=WINDOW_SECONDS):
        if not self.first_window_seen:
            seconds = STARTUP_SECONDS
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.program.poll() is not None:
                raise CaseFailed('the program ended (status %d) before "%s" appeared'
                                 % (self.program.returncode, title))
            found = self.xdotool('search', '--sync', '--onlyvisible', '--name',
                                 '^%s$' % title, seconds=2)
            if found is not None and found.returncode == 0 and found.stdout.split():
                self.first_window_seen = True
                return found.stdout.split()[0]
        self.screenshot('missing-' + title.split()[0].lower())
        if not self.first_window_seen:
            raise StartupTimeout('no first window "%s" within %d s of the start'
                                 % (title, seconds))
        raise CaseFailed('no window "%s" within %d s' % (title, seconds))

    def wait_until_gone(self, title, seconds=10):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if not self.find_windows(title):
                return
            time.sleep(0.05)
        self.screenshot('left-behind')
        raise CaseFailed('window "%s" still on the screen after it was dismissed' % title)

    def focus(self, window):
        for _ in range(3):
            result = self.xdotool('windowfocus', '--sync', window, seconds=5)
            if result is not None and result.returncode == 0:
                time.sleep(0.2)
                return
            time.sleep(0.3)
        raise CaseFailed('window %s cannot be focused' % window)

    def keys(self, *names):
        result = self.xdotool('key', '--clearmodifiers', *names)
        if result is None or result.returncode != 0:
            raise CaseFailed('xdotool key %s failed' % ' '.join(names))

    def type_text(self, text):
        result = self.xdotool('type', '--delay', '30', text, seconds=30)
        if result is None or result.returncode != 0:
            raise CaseFailed('xdotool type failed')

    def screenshot(self, name):
        self.shots += 1
        path = os.path.join(self.out_dir, '%02d-%s.png' % (self.shots, name))
        subprocess.run(['import', '-window', 'root', path], env=self.x_env(),
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=20)
        return path

    # -- what a user does --------------------------------------------------------------

    def pick_in_chooser(self, path, shot_name='chooser'):
        """Types the path into the chooser's location field and opens it."""
        chooser = self.wait_for_window(CHOOSER_TITLE)
        for attempt in range(3):
            self.focus(chooser)
            # Keys sent right after Ctrl+L, and a Return right after typing, get lost.
            self.keys('ctrl+l')
            time.sleep(0.6)
            self.keys('ctrl+a')
            self.type_text(path)
            time.sleep(0.6)
            if attempt == 0:
                self.screenshot(shot_name)
            self.keys('Return')
            if self._gone_within(CHOOSER_TITLE, 5):
                return
        raise CaseFailed('the chooser did not take the path %s' % path)

    def cancel_chooser(self):
        chooser = self.wait_for_window(CHOOSER_TITLE)
        self.screenshot('chooser')
        for _ in range(3):
            self.focus(chooser)
            self.keys('Escape')
            if self._gone_within(CHOOSER_TITLE, 5):
                return
        raise CaseFailed('the chooser did not close on Escape')

    def _gone_within(self, title, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.program.poll() is not None or not self.find_windows(title):
                return True
            time.sleep(0.1)
        return False

    def dismiss_box(self, title, shot_name, alone=True):
        box = self.wait_for_window(title)
        time.sleep(0.3)  # let it draw before the screenshot
        self.screenshot(shot_name)
        # Each box blocks the program: no other box may be up beside it.
        others = [t for t in (RESULT_TITLE, ERROR_TITLE, NOTE_TITLE) if t != title]
        if alone and any(self.find_windows(other) for other in others):
            raise CaseFailed('another box is up beside "%s"' % title)
        for _ in range(3):
            self.focus(box)
            self.keys('Return')
            if self._gone_within(title, 5):
                self.wait_until_gone(title)
                return
        raise CaseFailed('box "%s" did not close on Return' % title)

    def run_iterations(self, iterations):
        """Dismisses each result box and answers each prompt with Enter, as a user would."""
        for k in range(1, iterations + 1):
            self.dismiss_box(RESULT_TITLE, 'ergebnis-%d' % k)
            self.wait_for_stdout_lines(LINES_PER_ITERATION * k)
            # The program now waits for Enter: no box may be up meanwhile.
            time.sleep(0.3)
            if self.find_windows(RESULT_TITLE):
                raise CaseFailed('a result box is up before Enter was pressed')
            if k < iterations:
                self.press_enter_on_console()
        self.close_console_input()

    # -- cleanup -----------------------------------------------------------------------

    @staticmethod
    def _end(process):
        if process is None or process.poll() is not None:
            return
        try:
            os.killpg(process.pid, signal.SIGTERM)
            process.wait(timeout=5)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            try:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait(timeout=5)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                pass

    def close(self):
        self._end(self.program)
        self._end(self.xvfb)
        for name in ('stdout_file', 'stderr_file'):
            if hasattr(self, name):
                getattr(self, name).close()


def run_headless(program, scratch, stdin_text):
    """The same build without a display: the terminal stand-ins of the dialogs."""
    env = program_env(scratch, None)
    result = subprocess.run([program], cwd=scratch, env=env, input=stdin_text.encode(),
                            capture_output=True, timeout=30)
    return result.returncode, result.stdout.decode('utf-8')


def reference_report(source, data_file, iterations):
    """The report an independent model of the fit prints for the data file."""
    model = os.path.join(source, 'tests', 'reference', 'hartmann_reference.py')
    result = subprocess.run([sys.executable, model, data_file, str(iterations)],
                            capture_output=True, text=True, timeout=60, check=True)
    return result.stdout


def expect_equal(what, actual, expected):
    if actual != expected:
        raise CaseFailed('%s differs.\n--- expected\n%s--- actual\n%s' % (what, expected, actual))


def case_pick_bk7(desktop, args):
    """N-BK7 picked through the chooser, three iterations; output as the model says."""
    data = os.path.join(args.source, 'examples', 'n-bk7.csv')
    iterations = 3
    desktop.start_program(args.program)
    desktop.pick_in_chooser(data)
    desktop.run_iterations(iterations)
    status = desktop.wait_for_exit()
    expect_equal('exit status', status, 0)
    output = desktop.stdout_text()
    expect_equal('standard output', output, reference_report(args.source, data, iterations))
    headless_status, headless = run_headless(args.program, desktop.scratch,
                                             data + '\n' + '\n' * (iterations - 1))
    expect_equal('headless exit status', headless_status, 0)
    expect_equal('standard output of the headless run', output, headless)


def case_worked_example(desktop, args):
    """The worked example, from a folder and file whose names have spaces."""
    folder = os.path.join(desktop.scratch, 'Messungen 2024')
    os.makedirs(folder)
    data = os.path.join(folder, 'vier Paare.csv')
    with open(data, 'w', encoding='utf-8') as f:
        f.write(WORKED_EXAMPLE)
    desktop.start_program(args.program)
    desktop.pick_in_chooser(data)
    desktop.run_iterations(1)
    expect_equal('exit status', desktop.wait_for_exit(), 0)
    expect_equal('standard output', desktop.stdout_text(), WORKED_EXAMPLE_REPORT)


def case_cancel(desktop, args):
    """Cancelling the chooser ends the program with status 1 and prints nothing."""
    desktop.start_program(args.program)
    desktop.cancel_chooser()
    expect_equal('exit status', desktop.wait_for_exit(), 1)
    expect_equal('standard output', desktop.stdout_text(), '')


def case_missing_file(desktop, args):
    """A file that is not there: the error box, then the chooser again for a good file."""
    missing = os.path.join(desktop.scratch, 'gibt-es-nicht.csv')
    data = os.path.join(desktop.scratch, 'vier-paare.csv')
    with open(data, 'w', encoding='utf-8') as f:
        f.write(WORKED_EXAMPLE)
    desktop.start_program(args.program)
    desktop.pick_in_chooser(missing, 'chooser-missing')
    desktop.dismiss_box(ERROR_TITLE, 'fehler')
    if desktop.stdout_text():
        raise CaseFailed('output before a file was loaded:\n' + desktop.stdout_text())
    desktop.pick_in_chooser(data, 'chooser-again')
    desktop.run_iterations(1)
    expect_equal('exit status', desktop.wait_for_exit(), 0)
    expect_equal('standard output', desktop.stdout_text(), WORKED_EXAMPLE_REPORT)


def run_note_case(desktop, args, name, data_bytes, iterations):
    """A file with something to tell: the box "Hinweis" after the chooser and before the
    first result box, nothing printed while it is up, OK goes on to the fit as before."""
    data = os.path.join(desktop.scratch, name)
    with open(data, 'wb') as f:
        f.write(data_bytes)
    desktop.start_program(args.program)
    desktop.pick_in_chooser(data)
    desktop.dismiss_box(NOTE_TITLE, 'hinweis')
    if desktop.stdout_text():
        raise CaseFailed('output before the first iteration:\n' + desktop.stdout_text())
    desktop.run_iterations(iterations)
    expect_equal('exit status', desktop.wait_for_exit(), 0)
    expect_equal('standard output', desktop.stdout_text(),
                 reference_report(args.source, data, iterations))


def case_note_equal_x(desktop, args):
    """Three pairs with equal x give no start values: the box says why, the fit goes on."""
    run_note_case(desktop, args, 'gleiches-x.csv', b'400,1.53085\n400,1.52141\n400,1.51306\n',
                  2)


def case_note_three_pairs(desktop, args):
    """N-BK7 at the F, d and C lines: three pairs, no degrees of freedom left."""
    run_note_case(desktop, args, 'n-bk7-fdc.csv',
                  b'486.1327,1.52238\n587.5618,1.51680\n656.2725,1.51432\n', 2)


def case_note_heading(desktop, args):
    """N-BK7 under a heading line: the box names the line that reads as (0, 0)."""
    with open(os.path.join(args.source, 'examples', 'n-bk7.csv'), 'rb') as f:
        bk7 = f.read()
    run_note_case(desktop, args, 'mit-ueberschrift.csv', b'lambda,n\n' + bk7, 2)


def show_filter_list(desktop):
    """A screenshot of the chooser's filter list opened (a click on the filter button at the
    lower right), then the list closed again; for the eye only, so a miss fails nothing."""
    chooser = desktop.wait_for_window(CHOOSER_TITLE)
    geometry = desktop.xdotool('getwindowgeometry', '--shell', chooser)
    if geometry is None or geometry.returncode != 0:
        return
    size = dict(line.split('=') for line in geometry.stdout.split() if '=' in line)
    width, height = int(size.get('WIDTH', 0)), int(size.get('HEIGHT', 0))
    if width < 400 or height < 300:
        return
    time.sleep(0.5)
    desktop.xdotool('mousemove', '--window', chooser, str(width - 120), str(height - 70))
    desktop.xdotool('click', '1')
    time.sleep(0.8)
    desktop.screenshot('chooser-filters')
    desktop.keys('Escape')
    time.sleep(0.5)


def case_chooser_in_current_folder(desktop, args):
    """The chooser starts in the current folder: a bare file name typed there opens the file
    of that folder (in the list of recent files it would name nothing)."""
    with open(os.path.join(desktop.scratch, 'hier.csv'), 'w', encoding='utf-8') as f:
        f.write(WORKED_EXAMPLE)
    with open(os.path.join(desktop.scratch, 'notiz.odt'), 'w', encoding='utf-8') as f:
        f.write('kein Messwert\n')
    desktop.start_program(args.program)
    show_filter_list(desktop)
    desktop.pick_in_chooser('hier.csv', 'chooser-current-folder')
    desktop.run_iterations(1)
    expect_equal('exit status', desktop.wait_for_exit(), 0)
    expect_equal('standard output', desktop.stdout_text(), WORKED_EXAMPLE_REPORT)


REPORT_CHOOSER_TITLE = 'Bitte Dateien für den Bericht auswählen'
REPORT_TITLE = 'Hartmann-Fit Bericht'


def recording_viewer(desktop):
    """A stand-in xdg-open that records its arguments, one a line: its folder and record."""
    viewer = os.path.join(desktop.scratch, 'viewer')
    os.makedirs(viewer)
    record = os.path.join(desktop.scratch, 'viewer.txt')
    with open(os.path.join(viewer, 'xdg-open'), 'w') as f:
        f.write('#!/bin/sh\nprintf "%%s\\n" "$@" >> "%s"\n' % record)
    os.chmod(os.path.join(viewer, 'xdg-open'), 0o755)
    return viewer, record


def case_report_two_files(desktop, args):
    """The report from the desktop entry's menu start: GTK's chooser takes several files
    (the folder typed, then every file of it selected), and the viewer is asked to open the
    page of both in the cache."""
    folder = os.path.join(desktop.scratch, 'messungen')
    os.makedirs(folder)
    with open(os.path.join(folder, 'glas-a.csv'), 'w', encoding='utf-8') as f:
        f.write(WORKED_EXAMPLE)
    with open(os.path.join(folder, 'glas-b.csv'), 'w', encoding='utf-8') as f:
        f.write('Wellenlänge (nm);Brechzahl\n404,66;1,53024\n486,13;1,52238\n'
                '587,56;1,51680\n656,27;1,51432\n')
    viewer, record = recording_viewer(desktop)
    # Started where the files are, as from a file manager's folder: the chooser shows them.
    desktop.start_program(args.program, ['--desktop-report'], path_first=viewer, cwd=folder)
    chooser = desktop.wait_for_window(REPORT_CHOOSER_TITLE)
    desktop.focus(chooser)
    time.sleep(0.6)
    desktop.keys('ctrl+a')
    time.sleep(0.6)
    desktop.screenshot('report-chooser-two-files')
    desktop.keys('Return')
    expect_equal('exit status', desktop.wait_for_exit(), 0)
    with open(record, encoding='utf-8') as f:
        opened = f.read().splitlines()
    page = os.path.join(desktop.scratch, 'home', '.cache', 'hartmann-fit',
                        'glas-a-und-1-weitere.html')
    expect_equal('the page opened', opened, [page])
    with open(page, encoding='utf-8') as f:
        html = f.read()
    for name in ('glas-a.csv', 'glas-b.csv'):
        if name not in html:
            raise CaseFailed('the page does not name ' + name)


def case_report_unreadable_file(desktop, args):
    """The report of a file that is not there beside one that is: the page of the other is
    opened, and a GTK box names the missing file; the status is 1."""
    with open(os.path.join(desktop.scratch, 'glas-a.csv'), 'w', encoding='utf-8') as f:
        f.write(WORKED_EXAMPLE)
    viewer, record = recording_viewer(desktop)
    desktop.start_program(args.program, ['--desktop-report', 'fehlt.csv', 'glas-a.csv'],
                          path_first=viewer)
    desktop.dismiss_box(REPORT_TITLE, 'report-box-unreadable-file')
    expect_equal('exit status', desktop.wait_for_exit(), 1)
    with open(record, encoding='utf-8') as f:
        opened = f.read().splitlines()
    expect_equal('the page opened', opened, [os.path.join(
        desktop.scratch, 'home', '.cache', 'hartmann-fit', 'fehlt-und-1-weitere.html')])


CASES = {
    'report_two_files': case_report_two_files,
    'report_unreadable_file': case_report_unreadable_file,
    'chooser_in_current_folder': case_chooser_in_current_folder,
    'pick_bk7': case_pick_bk7,
    'worked_example': case_worked_example,
    'cancel': case_cancel,
    'missing_file': case_missing_file,
    'note_equal_x': case_note_equal_x,
    'note_three_pairs': case_note_three_pairs,
    'note_heading': case_note_heading,
}


def run_case(args, out_dir):
    """One start of the case on a fresh X server; StartupTimeout when it did not come up."""
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)
    scratch = tempfile.mkdtemp(prefix='hartmann-fit-gtk-')
    desktop = Desktop(out_dir, scratch)
    try:
        desktop.start_x()
        CASES[args.case](desktop, args)
    except (CaseFailed, subprocess.SubprocessError):
        if os.path.exists(desktop.stderr_path):
            with open(desktop.stderr_path, 'rb') as f:
                print('program stderr:\n' + f.read().decode('utf-8', 'replace'))
        raise
    finally:
        desktop.close()
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('case', choices=sorted(CASES))
    parser.add_argument('--program', required=True)
    parser.add_argument('--out', required=True, help='folder for the screenshots')
    parser.add_argument('--source', required=True, help='the source tree')
    args = parser.parse_args()

    missing = [tool for tool in ('Xvfb', 'xdotool', 'import') if shutil.which(tool) is None]
    if missing:
        print('missing: ' + ', '.join(missing))
        return 1 if os.environ.get('HARTMANN_FIT_GUI_REQUIRED') == '1' else SKIP

    out_dir = os.path.join(args.out, args.case)
    # Only a start that did not come up is tried again; the first try's screenshots stay.
    for attempt in (1, 2):
        try:
            run_case(args, out_dir)
            print('%s passed; screenshots in %s' % (args.case, out_dir))
            return 0
        except StartupTimeout as timeout:
            if attempt == 2:
                failure = timeout
                break
            print('%s: start-up timeout (%s); starting the case once more' % (args.case, timeout),
                  flush=True)
            first_try = out_dir + '-start-up-timeout'
            shutil.rmtree(first_try, ignore_errors=True)
            os.rename(out_dir, first_try)
        except (CaseFailed, subprocess.SubprocessError) as error:
            failure = error
            break
    print('%s FAILED: %s' % (args.case, failure))
    print('screenshots in ' + out_dir)
    return 1


if __name__ == '__main__':
    sys.exit(main())
