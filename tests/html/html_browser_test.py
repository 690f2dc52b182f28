#!/usr/bin/env python3
"""The HTML page in a real browser, as a student opens and prints it: headless Chromium takes a
screenshot of the page of a few lab files (with --compare, and with --residuals) and prints it
to PDF on A4; the PDF has at most three pages a file, and nothing on the page is wider than
A4's printable width. The screenshots and PDFs stay in OUT for a person to look at.

    html_browser_test.py PROGRAM SOURCE_DIR OUT

Without Chromium the test is skipped (status 77), unless HARTMANN_FIT_BROWSER_REQUIRED=1.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

# A4 less the page's margins (@page: 15 mm left and right), in CSS pixels of 96 per inch.
PRINTABLE_WIDTH_PX = (210 - 2 * 15) / 25.4 * 96
PAGES_PER_FILE = 3

# Run in the test's copy of the page only: the print style applied on the screen, at the
# printable width, and every element that reaches beyond it listed in the page itself, for
# --dump-dom to show.
OVERFLOW_CHECK = """<script>
(function () {
  const width = document.documentElement.clientWidth;
  const wide = [];
  for (const element of document.body.querySelectorAll("*")) {
    const box = element.getBoundingClientRect();
    if (box.width > 0 && (box.right > width + 0.5 || box.left < -0.5)) {
      wide.push(element.tagName + "." + (element.getAttribute("class") || "") + " " +
                Math.round(box.left) + ".." + Math.round(box.right));
    }
  }
  // Each picture drawn at a readable size, its curve and points inside it.
  let drawn = 0;
  for (const svg of document.querySelectorAll("figure svg")) {
    const box = svg.getBoundingClientRect();
    if (box.width >= 400 && box.height >= 300 && svg.querySelectorAll("path").length > 3) ++drawn;
  }
  const result = document.createElement("pre");
  result.id = "overflow-result";
  result.textContent = "pictures " + drawn + "; width " + width + "; scroll " +
      document.documentElement.scrollWidth + "; wide: " + wide.slice(0, 10).join(" | ");
  document.body.appendChild(result);
})();
</script>
"""


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


def browser(chromium, arguments, profile):
    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--user-data-dir=" + profile]
    # Chromium's sandbox refuses to start as root (CI runs so).
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    return subprocess.run([chromium] + flags + arguments, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=180)


def count_pages(pdf_path):
    pdfinfo = shutil.which("pdfinfo")
    if pdfinfo:
        info = subprocess.run([pdfinfo, pdf_path], stdout=subprocess.PIPE, timeout=60).stdout
        m = re.search(rb"^Pages:\s+(\d+)", info, re.M)
        if m:
            return int(m.group(1))
    with open(pdf_path, "rb") as pdf:
        return len(re.findall(rb"/Type\s*/Page(?![s\w])", pdf.read()))


def png_size(path):
    with open(path, "rb") as png:
        head = png.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def main():
    program, source, out = (os.path.abspath(a) for a in sys.argv[1:4])
    chromium = find_chromium()
    if chromium is None:
        if os.environ.get("HARTMANN_FIT_BROWSER_REQUIRED") == "1":
            print("Chromium is missing (Debian's chromium), and HARTMANN_FIT_BROWSER_REQUIRED=1")
            return 1
        print("SKIP: Chromium is not installed (Debian's chromium)")
        return 77
    os.makedirs(out, exist_ok=True)
    failures = []
    work = tempfile.mkdtemp(prefix="hartmann-fit-browser-")
    try:
        shutil.copy(os.path.join(source, "examples", "n-bk7.csv"), work)
        for name in ("german_spreadsheet.csv", "micrometres.csv"):
            shutil.copy(os.path.join(source, "tests", "dialects", name), work)
        pages = {
            "two_files": ["n-bk7.csv", "german_spreadsheet.csv"],
            "two_files_compare": ["--compare", "--at", "d,632.8", "n-bk7.csv",
                                  "german_spreadsheet.csv"],
            "three_files_residuals": ["--residuals", "--at", "d,F,C", "n-bk7.csv",
                                      "german_spreadsheet.csv", "micrometres.csv"],
        }
        for case, arguments in pages.items():
            files = [a for a in arguments if a.endswith(".csv")]
            page = os.path.join(out, case + ".html")
            got = subprocess.run([program, "--report", "--format", "html", "-o", page] + arguments,
                                 cwd=work, stderr=subprocess.PIPE, timeout=300)
            if got.returncode != 0:
                failures.append("%s: the report failed (%d): %r" % (case, got.returncode,
                                                                    got.stderr))
                continue
            url = "file://" + page
            screenshot = os.path.join(out, case + ".png")
            pdf = os.path.join(out, case + ".pdf")
            for target in (screenshot, pdf):
                if os.path.exists(target):
                    os.remove(target)
            profile = tempfile.mkdtemp(prefix="profile-", dir=work)
            browser(chromium, ["--window-size=1000,2800", "--screenshot=" + screenshot, url],
                    profile)
            size = png_size(screenshot) if os.path.exists(screenshot) else None
            if size is None or size[0] < 500:
                failures.append("%s: no screenshot (%s)" % (case, size))
            profile = tempfile.mkdtemp(prefix="profile-", dir=work)
            browser(chromium, ["--no-pdf-header-footer", "--print-to-pdf=" + pdf, url], profile)
            if not os.path.exists(pdf):
                failures.append("%s: no PDF" % case)
            else:
                count = count_pages(pdf)
                print("%s: %d files, %d pages" % (case, len(files), count))
                if not 1 <= count <= PAGES_PER_FILE * len(files):
                    failures.append("%s: %d pages for %d files (at most %d a file)" %
                                    (case, count, len(files), PAGES_PER_FILE))

            # Nothing wider than the printable width, in the print style.
            with open(page, encoding="utf-8") as source_page:
                html = source_page.read()
            checked = html.replace("@media print {", "@media all {").replace(
                "</body>", OVERFLOW_CHECK + "</body>")
            copy = os.path.join(work, case + "-checked.html")
            with open(copy, "w", encoding="utf-8") as test_copy:
                test_copy.write(checked)
            profile = tempfile.mkdtemp(prefix="profile-", dir=work)
            width = int(PRINTABLE_WIDTH_PX)
            dom = browser(chromium, ["--window-size=%d,1200" % width, "--hide-scrollbars",
                                     "--dump-dom", "file://" + copy], profile).stdout.decode()
            m = re.search(r'<pre id="overflow-result">pictures (\d+); width (\d+); '
                          r'scroll (\d+); wide: (.*?)</pre>', dom, re.S)
            if m is None:
                failures.append("%s: the overflow check did not run" % case)
            else:
                pictures, width, scroll, wide = m.groups()
                print("%s: %s pictures drawn, width %s, scroll width %s" %
                      (case, pictures, width, scroll))
                if int(scroll) > int(width) or wide.strip():
                    failures.append("%s: wider than the printable width %s: %s" %
                                    (case, width, wide))
                if int(pictures) != len(files):
                    failures.append("%s: %s pictures drawn for %d files" %
                                    (case, pictures, len(files)))
    finally:
        shutil.rmtree(work)
    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        return 1
    print("the page in Chromium: all checks passed (pictures in %s)" % out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
