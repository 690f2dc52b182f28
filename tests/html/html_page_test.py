#!/usr/bin/env python3
"""The report as an HTML page (--format html) and the report written to a file (--output), as a
user meets them: the page of realistic lab files parsed by an HTML5 parser in strict mode,
self-contained, its numbers against the text and JSON reports of the same files, names from
the files escaped, the same bytes on every run; --output replacing a file whole, and failing
with a German message that leaves the file as it was.

    html_page_test.py PROGRAM SOURCE_DIR

Needs html5lib (Debian's python3-html5lib); without it the test is skipped (status 77),
unless HARTMANN_FIT_HTML_REQUIRED=1.
"""

import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

try:
    import html5lib
except ImportError:
    if os.environ.get("HARTMANN_FIT_HTML_REQUIRED") == "1":
        print("html5lib is missing (python3-html5lib), and HARTMANN_FIT_HTML_REQUIRED=1")
        sys.exit(1)
    print("SKIP: html5lib is not installed (python3-html5lib)")
    sys.exit(77)

NS = "{http://www.w3.org/1999/xhtml}"
SVG = "{http://www.w3.org/2000/svg}"
# A name with every character that HTML must escape, and a heading that looks like markup.
ODD_NAME = "a<b&\"c' d.csv"
ODD_HEADING = "Wellenlänge <i>λ</i> & \"n\" 'x' (nm);Brechzahl"


class Failures:
    def __init__(self):
        self.count = 0

    def check(self, ok, what):
        if not ok:
            self.count += 1
            print("FAIL: " + what)
        return ok


def text_of(element):
    return "".join(element.itertext())


def run(program, arguments, cwd):
    return subprocess.run([program] + arguments, cwd=cwd, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=300)


def parse_strictly(page, f, what):
    parser = html5lib.HTMLParser(strict=True, namespaceHTMLElements=True)
    try:
        return parser.parse(page)
    except html5lib.html5parser.ParseError as error:
        f.check(False, "%s: not valid HTML5: %s (%s)" % (what, error, parser.errors[:3]))
        return html5lib.HTMLParser().parse(page)


def text_parameters(text_report):
    """The text report's "n0 = ..." lines of each file, by file name."""
    found = {}
    current = None
    for line in text_report.splitlines():
        if line.startswith("Datei: "):
            current = line[len("Datei: "):]
            found[current] = {}
        m = re.match(r"^  (n0|c|x0) *= (.*)$", line)
        if m and current is not None and m.group(1) not in found[current]:
            found[current][m.group(1)] = m.group(2)
    return found


def text_blocks_of(text_report):
    """The text report's block of each file, by file name."""
    blocks = {}
    current = None
    for line in text_report.splitlines():
        if line.startswith("Datei: "):
            current = line[len("Datei: "):]
            blocks[current] = ""
        if current is not None:
            blocks[current] += line + "\n"
    return blocks


def place_of(error_text):
    """The decimal place the physicist's rounding gave: that of the error's last digit."""
    digits = error_text.replace("-", "")
    if "." in digits:
        return 10.0 ** -len(digits.split(".")[1])
    stripped = digits.rstrip("0")
    return 10.0 ** (len(digits) - len(stripped)) if stripped else 1.0


def check_against_json(value_text, value, error, f, what):
    m = re.fullmatch(r"(-?[0-9.]+) ± ([0-9.]+)", value_text)
    if not f.check(m is not None, "%s: %r is no value ± error" % (what, value_text)):
        return
    place = place_of(m.group(2))
    # Half a unit of the last digit written, and a little for the binary value.
    tolerance = place / 2 * (1 + 1e-9)
    f.check(abs(float(m.group(1)) - value) <= tolerance,
            "%s: %s is not %r rounded" % (what, m.group(1), value))
    f.check(abs(float(m.group(2)) - error) <= tolerance,
            "%s: the error %s is not %r rounded" % (what, m.group(2), error))


def check_self_contained(tree, page, f, what):
    for element in tree.iter():
        for name, value in element.attrib.items():
            local = name.split("}")[-1]
            if local in ("href", "src", "srcset", "data", "action", "poster", "background"):
                f.check(value.startswith("#"),
                        "%s: <%s %s=%r> points outside the page" % (what, element.tag, local,
                                                                    value))
        tag = element.tag.split("}")[-1] if isinstance(element.tag, str) else ""
        f.check(tag not in ("link", "script", "iframe", "img", "object", "embed", "base"),
                "%s: the page has a <%s>" % (what, tag))
    for style in tree.iter(NS + "style"):
        css = text_of(style)
        f.check("@import" not in css, "%s: the style imports another" % what)
        for target in re.findall(r"url\(\s*['\"]?([^)'\"]*)", css):
            f.check(target.startswith("#"), "%s: the style loads %s" % (what, target))
    f.check(b"http://" not in page and b"https://" not in page,
            "%s: the page names an address" % what)


def check_ids(tree, f, what):
    ids = [e.get("id") for e in tree.iter() if e.get("id") is not None]
    f.check(len(ids) == len(set(ids)), "%s: ids used twice: %s" %
            (what, sorted({i for i in ids if ids.count(i) > 1})))
    for element in tree.iter():
        for value in element.attrib.values():
            for target in re.findall(r"url\(#([^)]*)\)", value):
                f.check(target in ids, "%s: url(#%s) names no element" % (what, target))


def sections_of(tree):
    return [s for s in tree.iter(NS + "section") if "file" in (s.get("class") or "").split()]


def parameter_cells(section):
    cells = {}
    for table in section.iter(NS + "table"):
        if "parameters" not in (table.get("class") or "").split():
            continue
        for row in table.iter(NS + "tr"):
            heading = row.find(NS + "th")
            values = row.findall(NS + "td")
            if heading is not None and values:
                cells[text_of(heading)] = text_of(values[0])
    return cells


def tables_of(section, css_class):
    return [t for t in section.iter(NS + "table") if css_class in (t.get("class") or "").split()]


def body_rows(table):
    rows = []
    for body in table.findall(NS + "tbody"):
        rows.extend(body.findall(NS + "tr"))
    return rows


def main():
    program = os.path.abspath(sys.argv[1])
    source = os.path.abspath(sys.argv[2])
    f = Failures()
    work = tempfile.mkdtemp(prefix="hartmann-fit-html-")
    try:
        shutil.copy(os.path.join(source, "examples", "n-bk7.csv"), work)
        for name in ("german_spreadsheet.csv", "uncertainty.csv", "micrometres.csv"):
            shutil.copy(os.path.join(source, "tests", "dialects", name), work)
        with open(os.path.join(source, "examples", "n-bk7.csv"), encoding="utf-8") as data:
            pairs = [line for line in data.read().splitlines() if line.strip()]
        with open(os.path.join(work, ODD_NAME), "w", encoding="utf-8") as odd:
            odd.write(ODD_HEADING + "\n")
            odd.write("".join(p.replace(",", ";", 1).replace(".", ",") + "\n" for p in pairs))
        # The same glass in ångström, the unit named by the heading.
        with open(os.path.join(work, "angstrom.csv"), "w", encoding="utf-8") as angstrom:
            angstrom.write("Wellenlänge (Å);n\n")
            for pair in pairs:
                x, n = pair.split(",")
                angstrom.write("%d;%s\n" % (round(float(x) * 10), n.replace(".", ",")))
        files = ["n-bk7.csv", "german_spreadsheet.csv", "uncertainty.csv", "micrometres.csv",
                 "angstrom.csv", ODD_NAME]
        options = ["--report", "--compare", "--at", "d,F,C"]

        got = run(program, options + ["--format", "html", "-o", "page.html"] + files, work)
        f.check(got.returncode == 0 and got.stdout == b"",
                "--format html -o: status %d, %r on standard output, stderr %r" %
                (got.returncode, got.stdout[:80], got.stderr[:300]))
        with open(os.path.join(work, "page.html"), "rb") as out:
            page = out.read()
        f.check(sorted(os.listdir(work)) == sorted(files + ["page.html"]),
                "-o left other files behind: %s" % os.listdir(work))
        again = run(program, options + ["--format", "html"] + files, work)
        f.check(again.stdout == page, "the page differs between two runs, or between -o and "
                                      "standard output")

        tree = parse_strictly(page, f, "the page of six files")
        root = tree if tree.tag == NS + "html" else tree.getroot()
        f.check(root.get("lang") == "de", "the page is not lang de: %r" % root.get("lang"))
        f.check(page.startswith(b"<!DOCTYPE html>\n"), "the page does not start with a doctype")
        metas = [m for m in root.iter(NS + "meta") if m.get("charset")]
        f.check(len(metas) == 1 and metas[0].get("charset").lower() == "utf-8",
                "the page does not declare UTF-8")
        check_self_contained(root, page, f, "the page")
        check_ids(root, f, "the page")

        text = run(program, options + files, work).stdout.decode("utf-8")
        texts = text_parameters(text)
        text_blocks = text_blocks_of(text)
        reports = [json.loads(line) for line in
                   run(program, options + ["--format", "json"] + files, work).stdout.splitlines()]
        sections = sections_of(root)
        f.check(len(sections) == len(files),
                "%d file sections for %d files" % (len(sections), len(files)))
        for section, name, report in zip(sections, files, reports):
            heading = section.find(NS + "h2")
            f.check(heading is not None and name in text_of(heading),
                    "%s: the section's heading %r does not name it" %
                    (name, heading is not None and text_of(heading)))
            cells = parameter_cells(section)
            for key in ("n0", "c", "x0"):
                f.check(cells.get(key) == texts[name][key],
                        "%s: %s is %r on the page, %r in the text report" %
                        (name, key, cells.get(key), texts[name].get(key)))
                if key in cells:
                    check_against_json(cells[key], report[key], report[key + "_error"], f,
                                       "%s: %s" % (name, key))
            for line in text_blocks[name].splitlines():
                if line.startswith(("Einheit von x:", "Bereich der Daten:")):
                    f.check(line in text_of(section),
                            "%s: the page lacks the text's line %r" % (name, line))
            svgs = list(section.iter(SVG + "svg"))
            f.check(len(svgs) == 1, "%s: %d inline pictures, not one" % (name, len(svgs)))
            formulas = tables_of(section, "formulas")
            fitted = sorted((m for m in report["models"] if "skipped" not in m),
                            key=lambda m: m["aicc"])
            if f.check(len(formulas) == 1, "%s: no table of the formulas" % name):
                names = [text_of(row.find(NS + "th")) for row in body_rows(formulas[0])]
                f.check(names == [m["name"] for m in fitted],
                        "%s: the formulas' table has %s, JSON %s" %
                        (name, names, [m["name"] for m in fitted]))
            at = tables_of(section, "at")
            if f.check(len(at) == 1, "%s: no table of --at" % name):
                rows = body_rows(at[0])
                f.check([text_of(r.find(NS + "th")) for r in rows] == ["n_d", "n_F", "n_C"],
                        "%s: the --at table's rows" % name)
                for row, entry in zip(rows, report["at"]):
                    cells = [text_of(cell) for cell in row.findall(NS + "td")]
                    check_against_json(cells[0], entry["n"], entry["error"], f,
                                       "%s: n at %s" % (name, entry["name"]))
                    # The same value and line as the text report's line for it.
                    line = "= %s  (%s)" % (cells[0], cells[1])
                    f.check(line in text_blocks[name],
                            "%s: %r is in no line of the text report" % (name, line))
            f.check(len(tables_of(section, "abbe")) == (1 if report["abbe"] else 0),
                    "%s: the Abbe numbers' table" % name)
        # A weighted fit: χ² and what it says of the uncertainties.
        got = run(program, ["--report", "--format", "html", "--columns", "1,2,3",
                            "uncertainty.csv"], work)
        weighted = text_of(sections_of(parse_strictly(got.stdout, f, "the weighted page"))[0])
        f.check("χ²/(N − 3)" in weighted and "Die Streuung" in weighted,
                "uncertainty.csv, weighted: the page does not give χ² and its sentence")
        # What comes from the file stays text: the name and the heading, escaped.
        odd = sections[5]
        f.check(ODD_HEADING.split(";")[0] in text_of(odd),
                "the heading of the odd file is not shown as its text")
        f.check(b"<b&" not in page and b"<i>" not in page,
                "a name or heading from the file stands unescaped in the page")
        f.check(b"<i>" not in page.split(b"<style>")[0], "markup from a file in the title")

        # The interactive program's floats: its digits on the page as in its text report.
        floats = ["--report", "--precision", "float", "--at", "d", "n-bk7.csv"]
        got = run(program, floats + ["--format", "html"], work)
        cells = parameter_cells(sections_of(parse_strictly(got.stdout, f, "the float page"))[0])
        expected = text_parameters(run(program, floats, work).stdout.decode("utf-8"))["n-bk7.csv"]
        f.check(got.returncode == 0 and cells == expected,
                "--precision float: the page has %s, the text %s" % (cells, expected))

        # --residuals: a row for every pair, with the lines of the file.
        got = run(program, ["--report", "--format", "html", "--residuals", "german_spreadsheet.csv"],
                  work)
        tree = parse_strictly(got.stdout, f, "the page with --residuals")
        report = json.loads(run(program, ["--report", "--format", "json", "--residuals",
                                          "german_spreadsheet.csv"], work).stdout)
        residuals = tables_of(sections_of(tree)[0], "residuals")
        if f.check(len(residuals) == 1, "--residuals: no table of residuals"):
            lines = [int(text_of(r.find(NS + "td"))) for r in body_rows(residuals[0])]
            f.check(lines == [r["line"] for r in report["residuals"]],
                    "--residuals: the lines %s, JSON %s" %
                    (lines, [r["line"] for r in report["residuals"]]))

        # Files that cannot be read or fitted are named on the page, with the reason; the
        # status says so.
        with open(os.path.join(work, "zwei.csv"), "w") as two:
            two.write("400,1.53\n500,1.52\n")
        got = run(program, ["--report", "--format", "html", "fehlt.csv", "zwei.csv", "n-bk7.csv"],
                  work)
        tree = parse_strictly(got.stdout, f, "the page with failures")
        sections = sections_of(tree)
        f.check(got.returncode == 1 and len(sections) == 3,
                "failures: status %d, %d sections" % (got.returncode, len(sections)))
        f.check("die Datei gibt es nicht" in text_of(sections[0]),
                "the missing file's section does not say why")
        f.check("keine Anpassung möglich" in text_of(sections[1]),
                "the file of two pairs does not say that there is no fit")
        f.check(len(list(sections[1].iter(SVG + "svg"))) == 0,
                "a file without a fit has a picture")

        # --output: any format, a file replaced whole, failures with the reason.
        with open(os.path.join(work, "bericht.txt"), "w") as old:
            old.write("alt\n")
        got = run(program, ["--report", "--output", "bericht.txt", "n-bk7.csv"], work)
        with open(os.path.join(work, "bericht.txt"), "rb") as new:
            written = new.read()
        plain = run(program, ["--report", "n-bk7.csv"], work).stdout
        f.check(got.returncode == 0 and got.stdout == b"" and written == plain,
                "--output: the text report is not the file's contents (status %d)" %
                got.returncode)
        for target, reason in (("fehlt/bericht.html", "den Ordner gibt es nicht"),
                               (".", "ein Ordner, keine Datei")):
            got = run(program, ["--report", "--format", "html", "-o", target, "n-bk7.csv"], work)
            message = got.stderr.decode("utf-8")
            f.check(got.returncode == 1 and got.stdout == b"" and
                    "Der Bericht kann nicht nach „%s“ geschrieben werden: %s" % (target, reason)
                    in message,
                    "-o %s: status %d, message %r" % (target, got.returncode, message))
        os.mkdir(os.path.join(work, "ordner"))
        got = run(program, ["--report", "-o", "ordner/b.csv", "--format", "csv", "fehlt.csv"],
                  work)
        f.check(got.returncode == 1 and os.listdir(os.path.join(work, "ordner")) == ["b.csv"],
                "-o: a report with a failed file is still written whole, and nothing else")
        for arguments, error in (
                (["--report", "n-bk7.csv", "-o"], "--output braucht einen Wert"),
                (["--report", "-o", "a", "--output", "b", "n-bk7.csv"],
                 "--output (-o) ist mehrfach angegeben"),
                (["-o", "a.html", "n-bk7.csv"], "--output geht nur mit --report"),
                (["--report", "--format", "pdf", "n-bk7.csv"],
                 "unbekanntes Format „pdf“ (text, json, csv oder html)")):
            got = run(program, arguments, work)
            f.check(got.returncode == 2 and error in got.stderr.decode("utf-8"),
                    "%s: status %d, %r" % (arguments, got.returncode, got.stderr))
    finally:
        shutil.rmtree(work)
    if f.count:
        print("%d failures" % f.count)
        return 1
    print("the HTML page and --output: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
