#!/usr/bin/env python3
"""The desktop entry "Hartmann-Fit Bericht" as a desktop runs it, with a recording viewer.

    desktop_report_test.py --entry hartmann-fit-report.desktop --program-dir build/ci

The entry must be valid (desktop-file-validate), start without a terminal and offer itself
for CSV, text and TSV files. Its Exec line runs with a stand-in `xdg-open` first on PATH that
records its arguments, and the program (`hartmann-fit` in --program-dir) after it, with no
display, so that the boxes' texts come on standard error:

- two lab files (a German spreadsheet export and the worked example): the viewer is asked
  once, with one argument, to open an HTML page in $XDG_CACHE_HOME/hartmann-fit/ that names
  both files with the n0 the text report gives them;
- without XDG_CACHE_HOME the page goes to ~/.cache/hartmann-fit/, which is created;
- without files the terminal asks for them, one a line; an empty first line cancels quietly;
- a file that cannot be read, and a viewer that fails, are named on standard error (the box)
  with exit status 1; the page of the other file is still opened;
- `gio launch` of the entry, as a file manager's "open with" does, opens the page as well.

Exit status 0 when all hold, 1 otherwise.
"""

import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

# A German spreadsheet's export: semicolons, decimal commas, a heading with the unit.
GERMAN_EXPORT = ('Wellenlänge (nm);Brechzahl\r\n'
                 '404,66;1,53024\r\n435,83;1,52668\r\n486,13;1,52238\r\n'
                 '546,07;1,51872\r\n587,56;1,51680\r\n656,27;1,51432\r\n').encode('utf-8')
# The worked example: the curve goes through these pairs, n0 = 1.5 exactly.
WORKED_EXAMPLE = b'200,1.7\n300,1.6\n400,1.5666667\n500,1.55\n'

RECORDER = '#!/bin/sh\nprintf "%s\\n" "$#" "$@" >> "$HARTMANN_FIT_TEST_RECORD"\n'
FAILING_VIEWER = '#!/bin/sh\nexit 3\n'

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print('FAIL: ' + what)
    return condition


def entry_fields(path):
    fields = {}
    with open(path, encoding='utf-8') as stream:
        for line in stream:
            if '=' in line and not line.startswith('#'):
                key, value = line.rstrip('\n').split('=', 1)
                fields.setdefault(key, value)
    return fields


def exec_words(exec_line, files):
    """The Exec line's words with %F as the files and %f as the first (the entry's own)."""
    words = []
    for word in shlex.split(exec_line):
        if word == '%F':
            words.extend(files)
        elif word == '%f':
            words.extend(files[:1])
        else:
            words.append(word)
    return words


def make_viewer(folder, script, names=('xdg-open',)):
    os.makedirs(folder, exist_ok=True)
    for name in names:
        path = os.path.join(folder, name)
        with open(path, 'w') as stream:
            stream.write(script)
        os.chmod(path, 0o755)
    return folder


def recorded(record):
    """The calls of the viewer: each its list of arguments."""
    if not os.path.exists(record):
        return []
    with open(record, encoding='utf-8') as stream:
        lines = stream.read().splitlines()
    calls = []
    while lines:
        count = int(lines.pop(0))
        calls.append(lines[:count])
        lines = lines[count:]
    return calls


class Run:
    def __init__(self, scratch, name, program_dir, viewer_dir, cache=True):
        self.home = os.path.join(scratch, name, 'home')
        self.cache = os.path.join(scratch, name, 'cache') if cache else None
        self.record = os.path.join(scratch, name, 'viewer.txt')
        os.makedirs(self.home)
        # Nothing of the caller's environment: no display, so that the terminal serves.
        self.env = {'PATH': viewer_dir + os.pathsep + program_dir, 'HOME': self.home,
                    'LC_ALL': 'C.UTF-8', 'HARTMANN_FIT_TEST_RECORD': self.record}
        if self.cache:
            self.env['XDG_CACHE_HOME'] = self.cache

    def run(self, words, stdin=b''):
        return subprocess.run(words, env=self.env, cwd=self.home, input=stdin,
                              capture_output=True, timeout=120)

    def page_folder(self):
        return os.path.join(self.cache or os.path.join(self.home, '.cache'), 'hartmann-fit')


def text_report_n0(program, path):
    """n0 with its error as the text report writes it."""
    shown = subprocess.run([program, '--report', path], capture_output=True, timeout=120,
                           env={'PATH': '/usr/bin:/bin', 'LC_ALL': 'C.UTF-8'})
    found = re.search(r'^  n0 = (\S+) ± (\S+)$', shown.stdout.decode('utf-8'), re.MULTILINE)
    return found.groups() if found else None


def check_page(run, calls, files, program, what):
    if not check(len(calls) == 1 and len(calls[0]) == 1,
                 '%s: the viewer is asked once with one argument, not %r' % (what, calls)):
        return
    page = calls[0][0]
    check(os.path.dirname(page) == run.page_folder() and page.endswith('.html'),
          '%s: the page %s is an HTML file in %s' % (what, page, run.page_folder()))
    if not check(os.path.isfile(page), '%s: the page %s is there' % (what, page)):
        return
    with open(page, encoding='utf-8') as stream:
        html = stream.read()
    check(re.search(r'<html[^>]* lang="de"', html) is not None, what + ': a German HTML page')
    for path in files:
        name = os.path.basename(path)
        check(name in html, '%s: the page names %s' % (what, name))
        n0 = text_report_n0(program, path)
        check(n0 is not None and n0[0] in html and n0[1] in html,
              '%s: the page has n0 = %s ± %s of %s, as the text report' % (what, n0[0] if n0 else
                                                                           '?', n0[1] if n0
                                                                           else '?', name))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--entry', required=True)
    parser.add_argument('--program-dir', required=True)
    args = parser.parse_args()
    program_dir = os.path.abspath(args.program_dir)
    entry = os.path.abspath(args.entry)
    program = os.path.join(program_dir, 'hartmann-fit')

    validated = subprocess.run(['desktop-file-validate', entry], capture_output=True)
    check(validated.returncode == 0 and not validated.stdout and not validated.stderr,
          'desktop-file-validate: %s' % (validated.stdout + validated.stderr).decode())
    fields = entry_fields(entry)
    check(fields.get('Name') == 'Hartmann-Fit Bericht', 'Name is Hartmann-Fit Bericht')
    check(fields.get('Terminal') == 'false', 'Terminal=false')
    types = set(fields.get('MimeType', '').split(';'))
    check({'text/csv', 'text/plain', 'text/tab-separated-values'} <= types,
          'MimeType names text/csv, text/plain and text/tab-separated-values: %r' % types)
    exec_line = fields.get('Exec', '')
    check('%F' in exec_line.split(), 'Exec takes several files (%F): ' + exec_line)

    with tempfile.TemporaryDirectory() as scratch:
        data = os.path.join(scratch, 'data')
        os.makedirs(data)
        export = os.path.join(data, 'Messung Glas 1.csv')
        worked = os.path.join(data, 'beispiel.txt')
        with open(export, 'wb') as stream:
            stream.write(GERMAN_EXPORT)
        with open(worked, 'wb') as stream:
            stream.write(WORKED_EXAMPLE)
        recorder = make_viewer(os.path.join(scratch, 'viewer'), RECORDER)
        # Both viewers the program tries fail (the machine's gio may stand beside the program).
        failing = make_viewer(os.path.join(scratch, 'failing-viewer'), FAILING_VIEWER,
                              ('xdg-open', 'gio'))

        run = Run(scratch, 'two-files', program_dir, recorder)
        got = run.run(exec_words(exec_line, [export, worked]))
        check(got.returncode == 0 and got.stderr == b'',
              'two files: exit 0 without a box, not %d %r' % (got.returncode, got.stderr))
        check_page(run, recorded(run.record), [export, worked], program, 'two files')

        run = Run(scratch, 'no-cache-variable', program_dir, recorder, cache=False)
        got = run.run(exec_words(exec_line, [worked]))
        check(got.returncode == 0, 'without XDG_CACHE_HOME: exit 0, not %d' % got.returncode)
        check_page(run, recorded(run.record), [worked], program, 'without XDG_CACHE_HOME')

        run = Run(scratch, 'asked', program_dir, recorder)
        got = run.run(exec_words(exec_line, []), stdin=(export + '\n\n').encode('utf-8'))
        check(got.returncode == 0, 'the files asked for: exit 0, not %d %r'
              % (got.returncode, got.stderr))
        check_page(run, recorded(run.record), [export], program, 'the files asked for')

        run = Run(scratch, 'cancelled', program_dir, recorder)
        got = run.run(exec_words(exec_line, []), stdin=b'\n')
        stderr = got.stderr.decode('utf-8')
        check(got.returncode == 1 and not recorded(run.record),
              'cancelled: exit 1 and no page, not %d %r' % (got.returncode, recorded(run.record)))
        check(stderr == 'Bitte Dateien für den Bericht auswählen (eine je Zeile, zuletzt eine '
              'leere Zeile): ', 'cancelled: only the question, not %r' % stderr)

        run = Run(scratch, 'missing-file', program_dir, recorder)
        missing = os.path.join(data, 'fehlt.csv')
        got = run.run(exec_words(exec_line, [missing, worked]))
        stderr = got.stderr.decode('utf-8')
        check(got.returncode == 1, 'a missing file: exit 1, not %d' % got.returncode)
        check('Hartmann-Fit Bericht' in stderr and '„%s“ kann nicht geladen werden' % missing
              in stderr, 'a missing file: the box names it: %r' % stderr)
        calls = recorded(run.record)
        check(len(calls) == 1, 'a missing file: the page of the other is opened: %r' % calls)

        # Many files that cannot be read: the box names the first ten and counts the others.
        run = Run(scratch, 'many-missing-files', program_dir, recorder)
        missing = [os.path.join(data, 'fehlt-%02d.csv' % k) for k in range(1, 16)]
        got = run.run(exec_words(exec_line, missing + [worked]))
        box = got.stderr.decode('utf-8').split('Hartmann-Fit Bericht\n', 1)[-1]
        named = [path for path in missing if '„%s“' % path in box]
        check(got.returncode == 1 and named == missing[:10] and
              '… und 5 weitere Meldungen' in box and len(recorded(run.record)) == 1,
              'many missing files: the box names ten and counts five: %d %r'
              % (got.returncode, box))

        run = Run(scratch, 'no-viewer', program_dir, failing)
        got = run.run(exec_words(exec_line, [worked]))
        stderr = got.stderr.decode('utf-8')
        check(got.returncode == 1 and 'kann nicht angezeigt werden' in stderr and
              run.page_folder() in stderr,
              'no viewer: exit 1 and a box naming the page: %d %r' % (got.returncode, stderr))

        run = Run(scratch, 'gio-launch', program_dir, recorder)
        launched = subprocess.run([shutil.which('gio'), 'launch', entry, worked], env=run.env,
                                  cwd=run.home, capture_output=True, timeout=60)
        check(launched.returncode == 0, 'gio launch: %r' % launched.stderr)
        deadline = time.monotonic() + 60
        while not recorded(run.record) and time.monotonic() < deadline:
            time.sleep(0.2)
        time.sleep(0.5)
        check_page(run, recorded(run.record), [worked], program, 'gio launch')

    if failures:
        return 1
    print('the desktop entry %s opens the report page in the viewer' % entry)
    return 0


if __name__ == '__main__':
    sys.exit(main())
