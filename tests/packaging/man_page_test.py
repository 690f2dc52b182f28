#!/usr/bin/env python3
"""The manual page against the program's --help and the documented command line.

    man_page_test.py --man build/packaging/hartmann-fit.1 --program build/hartmann-fit

- `man --warnings -l` renders the page with nothing on standard error;
- the page has the sections NAME, SYNOPSIS, DESCRIPTION, OPTIONS, FILES, EXIT STATUS and
  EXAMPLES, and its OPTIONS section has one entry for each option of the command line;
- the options named anywhere in the page are the options named anywhere in the output of
  `hartmann-fit --help`, and the other way round;
- the page is filled in (no @NAME@ of the build left: the version is there), and the
  README's command for reading it before the installation (`man -l build/...`) names this
  page in a build folder `build`.

Exit status 0 when all hold, 1 when one does not.
"""

import argparse
import os
import re
import subprocess
import sys

# The command line of hartmann-fit: exactly these options and no others.
OPTIONS = {'--report', '--format', '--precision', '--strict', '--columns', '--scale-errors',
           '--exclude', '--compare', '--at', '--unit', '--residuals', '--iterations',
           '--max-iterations', '--plot', '--plot-dir', '--output',
           '--csv-dialect', '--desktop-report', '--help', '--version'}
SECTIONS = ['NAME', 'SYNOPSIS', 'DESCRIPTION', 'OPTIONS', 'FILES', 'EXIT STATUS', 'EXAMPLES']

# An option: two dashes and a word, not inside a longer word ("--" alone ends the options).
OPTION_TOKEN = re.compile(r'(?<![\w-])--[a-z][a-z0-9-]*')


def plain_roff(source):
    """The page's text without comments, with roff's dashes and font changes resolved."""
    lines = [line for line in source.splitlines() if not line.startswith('.\\"')]
    text = '\n'.join(lines).replace('\\-', '-')
    return re.sub(r'\\f[BIRP]|\\f\[[A-Z]*\]', '', text)


def sections(text):
    return re.findall(r'^\.SH\s+"?([^"\n]+?)"?\s*$', text, re.MULTILINE)


def option_entries(text):
    """The option each .TP entry of the OPTIONS section starts with."""
    part = re.search(r'^\.SH\s+OPTIONS\s*$(.*?)^\.SH\s', text, re.MULTILINE | re.DOTALL)
    if part is None:
        return []
    entries = []
    for head in re.findall(r'^\.TP[^\n]*\n([^\n]*)', part.group(1), re.MULTILINE):
        found = OPTION_TOKEN.search(head)
        entries.append(found.group(0) if found else head)
    return entries


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--man', required=True)
    parser.add_argument('--program', required=True)
    parser.add_argument('--readme', required=True)
    parser.add_argument('--build-dir', required=True)
    args = parser.parse_args()
    failures = []

    with open(args.man, encoding='utf-8') as stream:
        source = stream.read()
    left = sorted(set(re.findall(r'@[A-Za-z_]+@', source)))
    if left:
        failures.append('the page keeps the placeholders %s' % left)
    with open(args.readme, encoding='utf-8') as stream:
        commands = re.findall(r'`man -l ([^`]+)`', stream.read())
    wanted = 'build/' + os.path.relpath(args.man, args.build_dir)
    if commands != [wanted]:
        failures.append('the README reads the page before installation with %s, not man -l %s'
                        % (commands, wanted))

    env = dict(os.environ, LC_ALL='C.UTF-8', MANWIDTH='80')
    try:
        rendered = subprocess.run(['man', '--warnings', '-l', args.man], env=env,
                                  stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        if rendered.returncode != 0 or rendered.stderr:
            failures.append('man --warnings -l: status %d, standard error:\n%s'
                            % (rendered.returncode, rendered.stderr.decode('utf-8', 'replace')))
    except FileNotFoundError:
        failures.append('man is not installed (Debian package man-db)')

    text = plain_roff(source)
    if [name for name in sections(text) if name in SECTIONS] != SECTIONS:
        failures.append('sections %s; these must be there in this order: %s'
                        % (sections(text), SECTIONS))
    entries = option_entries(text)
    if sorted(entries) != sorted(OPTIONS):
        failures.append('OPTIONS has entries %s, the command line has %s'
                        % (sorted(entries), sorted(OPTIONS)))
    in_page = set(OPTION_TOKEN.findall(text))
    if in_page != OPTIONS:
        failures.append('the page names %s, the command line has %s'
                        % (sorted(in_page), sorted(OPTIONS)))

    program_env = {k: v for k, v in os.environ.items() if k not in ('DISPLAY', 'WAYLAND_DISPLAY')}
    shown = subprocess.run([args.program, '--help'], env=program_env, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=60)
    stdout = shown.stdout.decode('utf-8', 'replace')
    stderr = shown.stderr.decode('utf-8', 'replace')
    if shown.returncode != 0:
        failures.append('--help: exit status %d, standard error:\n%s' % (shown.returncode, stderr))
    version = subprocess.run([args.program, '--version'], env=program_env,
                             stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    version_text = version.stdout.decode('utf-8', 'replace').strip()
    if not version_text or '"%s"' % version_text not in source:
        failures.append('the page does not name the version %r' % version_text)
    in_help = set(OPTION_TOKEN.findall(stdout))
    if in_help != in_page:
        failures.append('--help names %s; only in --help: %s; only in the page: %s'
                        % (sorted(in_help), sorted(in_help - in_page), sorted(in_page - in_help)))

    for failure in failures:
        print('FAIL: ' + failure)
    if failures:
        return 1
    print('manual page and --help agree on %d options' % len(in_page))
    return 0


if __name__ == '__main__':
    sys.exit(main())
