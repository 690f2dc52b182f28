/*
 * Writes the report as one HTML page, piece by piece into a ReportOutput. WriteHtmlHead must come
 * first and WriteHtmlTail last, because the head opens the body and main elements that the tail
 * closes; between them WriteHtmlFile adds a section per file. That function decides which blocks a
 * file gets, and the helpers above it each write one block. Text is escaped where it is placed in
 * a tag, while Put passes on finished markup unchanged.
 */
#include "formats/html_report.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "fit/derived_values.h"
#include "fit/models.h"
#include "formats/comparison_text.h"
#include "formats/note_texts.h"
#include "formats/number_text.h"
#include "formats/reason_texts.h"
#include "formats/text_report.h"
#include "lab_files/read_description_wording.h"
#include "measurements/note_wording.h"
#include "text/counted.h"
#include "text/utf8.h"

namespace hartmann {
namespace {

// The style of the page, screen and print. Tables in the manner of a printed paper (rules
// above and below, none between the rows), numbers in figures of one width so that the
// columns line up, one file to an A4 page where it fits, no row cut by a page break.
constexpr std::string_view kStyle = R"(:root { color-scheme: light; }
* { box-sizing: border-box; }
body { margin: 0; background: #fff; color: #1a1a1a;
  font-family: "DejaVu Sans", "Segoe UI", Arial, Helvetica, sans-serif;
  font-size: 15px; line-height: 1.45; }
main { max-width: 56rem; margin: 0 auto; padding: 1.5rem 1.25rem 2.5rem; }
header.page { border-bottom: 2px solid #1f4e79; padding-bottom: .5rem; margin-bottom: .5rem; }
h1 { font-size: 1.55rem; margin: 0 0 .2rem; color: #1f4e79; }
h2 { font-size: 1.25rem; margin: 1.8rem 0 .4rem; padding-bottom: .15rem;
  border-bottom: 1px solid #9aa9b8; overflow-wrap: anywhere; }
h2 .number { color: #1f4e79; }
h3 { font-size: 1rem; margin: 1.1rem 0 .3rem; color: #1f4e79; }
p { margin: .3rem 0; }
.meta { color: #4a4a4a; }
nav ol { margin: .3rem 0; padding-left: 1.6rem; }
a { color: #1f4e79; }
.path, .line-text { overflow-wrap: anywhere; }
.status { padding: .15rem .5rem; border-radius: .2rem; border-left: .25rem solid; }
.status b { font-weight: 600; }
.status.ok { background: #eaf4ea; color: #1d5a1d; border-color: #3c8c3c; }
.status.bad { background: #f9e7e7; color: #8a1515; border-color: #b83232; }
ul { margin: .2rem 0 .5rem; padding-left: 1.4rem; }
table { border-collapse: collapse; margin: .3rem 0 .7rem;
  border-top: 1.5px solid #333; border-bottom: 1.5px solid #333; }
caption { caption-side: top; text-align: left; font-weight: 600; padding-bottom: .2rem; }
th, td { padding: .16rem .9rem .16rem 0; text-align: left; vertical-align: baseline; }
th:last-child, td:last-child { padding-right: 0; }
thead th, thead td { border-bottom: 1px solid #333; font-weight: 600; }
tbody th { font-weight: normal; }
.num { text-align: right; }
.num, .value { font-variant-numeric: tabular-nums; white-space: nowrap; }
.formula-grid { display: grid; grid-template-columns: repeat(auto-fill, minmax(14.5em, 1fr));
  column-gap: 1.5rem; align-items: start; }
.formula-grid table { width: 100%; margin-top: .1rem; }
.formula-grid caption { font-weight: 600; }
.formula-grid caption .formula { display: block; font-weight: normal; font-size: .85em;
  color: #4a4a4a; }
.note { color: #4a4a4a; font-size: .92em; }
.twin { display: flex; flex-wrap: wrap; column-gap: 2.5rem; align-items: flex-start; }
figure { margin: .6rem 0 .8rem; }
figure svg { display: block; width: 100%; max-width: 800px; height: auto; margin: 0 auto; }
figcaption { font-size: .88em; color: #4a4a4a; }
.warnings li { color: #8a1515; }
h3 .none { color: #1a1a1a; font-weight: normal; }
.verdict { font-weight: 600; }
footer { margin-top: 2rem; padding-top: .4rem; border-top: 1px solid #9aa9b8;
  color: #4a4a4a; font-size: .88em; }
@page { size: A4; margin: 12mm 15mm 12mm 15mm; }
@media print {
  body { font-size: 9pt; line-height: 1.35; }
  h1 { font-size: 15pt; }
  h2 { font-size: 12.5pt; }
  h3 { font-size: 10pt; }
  main { max-width: none; padding: 0; }
  nav { display: none; }
  section.file + section.file { break-before: page; }
  section.file > h2:first-child { margin-top: .4rem; }
  h2, h3, caption { break-after: avoid; }
  table, figure, .block, .formula-grid { break-inside: avoid; }
  table.long { break-inside: auto; }
  tr { break-inside: avoid; }
  thead { display: table-header-group; }
  figure { margin: .3rem 0; }
  figure svg { width: 114mm; max-width: 100%; }
  .twin { column-gap: 1.1rem; }
  th, td { padding: .08rem .55rem .08rem 0; }
  h3 { margin: .7rem 0 .2rem; }
  a { color: inherit; text-decoration: none; }
  footer { margin-top: 1rem; }
}
)";

std::string Esc(std::string_view text) {
  return HtmlEscaped(text);
}

// Takes finished HTML: whatever is not markup must have gone through Esc before it gets here.
void Put(ReportOutput& out, std::string_view html) {
  Emit(out, html);
}

// A paragraph, a heading, a cell: the text escaped inside the tags.
void Element(ReportOutput& out, std::string_view tag, std::string_view text,
             std::string_view attributes = "") {
  // Only the text is escaped. The tag and the attributes go in as given, so they should be fixed
  // strings from this code, never text from a data file.
  std::string html = "<";
  html.append(tag);
  if (!attributes.empty()) html.append(" ").append(attributes);
  html.append(">").append(Esc(text)).append("</").append(tag).append(">\n");
  Put(out, html);
}

// The class name is not escaped, unlike the text. An empty class leaves the attribute out.
std::string Cell(std::string_view text, std::string_view css_class = "") {
  std::string html = css_class.empty() ? "<td>" : "<td class=\"" + std::string(css_class) + "\">";
  return html.append(Esc(text)).append("</td>");
}

std::string RowHeading(std::string_view text) {
  return "<th scope=\"row\">" + Esc(text) + "</th>";
}

std::string ColumnHeading(std::string_view text, std::string_view css_class = "") {
  std::string html = css_class.empty()
                         ? "<th scope=\"col\">"
                         : "<th scope=\"col\" class=\"" + std::string(css_class) + "\">";
  return html.append(Esc(text)).append("</th>");
}

// A row of a two-column table: what, and its value.
void KeyRow(ReportOutput& out, std::string_view key, std::string_view value,
            std::string_view value_class = "value") {
  // The default class "value" keeps the cell on one line with figures of equal width. A caller
  // with a long sentence passes an empty class so that it can wrap.
  Put(out, "<tr>" + RowHeading(key) + Cell(value, value_class) + "</tr>\n");
}

// The result is UTF-8 but not yet HTML; the caller has to escape it.
std::string FileName(const FileReport& r) {
  return ToUtf8(r.path);
}

void WriteStrictNotes(const FileReport& r, ReportOutput& out) {
  const LoadNotes& notes = r.notes;
  std::int64_t total = 0;
  for (const std::int64_t count : notes.counts) total += count;
  if (total == 0) {
    Element(out, "p", "Hinweise zum Lesen: keine (jede Zeile ist ein Paar x,n)");
    return;
  }
  Element(out, "p", "Hinweise zum Lesen:");
  Put(out, "<ul class=\"notes\">\n");
  for (std::size_t k = 0; k < kNoteKinds; ++k) {
    if (notes.counts[k] == 0) continue;
    Element(out, "li",
            Counted(notes.counts[k], "Zeile", "Zeilen") + " " +
                std::string(KindOfLines(static_cast<NoteKind>(k))));
  }
  // Sorts a copy, since the report is const. The sort is stable, so several notes on the same line
  // keep the order in which they were stored.
  std::vector<NotedLine> lines = notes.lines;
  std::stable_sort(lines.begin(), lines.end(),
                   [](const NotedLine& a, const NotedLine& b) { return a.line < b.line; });
  for (const NotedLine& noted : lines) {
    // ValidUtf8 comes before the quotation marks are added, so the joined sentence is already
    // UTF-8 when Element escapes it. An empty line is named as such instead of showing empty
    // quotes.
    const std::string text = noted.text.empty() ? "leer" : "„" + ValidUtf8(noted.text) + "“";
    Element(
        out, "li",
        "Zeile " + std::to_string(noted.line) + " (" + text + "): " + WhatTheRulesDid(notes, noted),
        "class=\"line-text\"");
  }
  // Fewer kept lines than counted ones means the list was cut, and the reader is told so. With 30
  // noted lines of which 20 were kept, the remark appears; with equal numbers it does not.
  if (static_cast<std::int64_t>(lines.size()) < total) {
    Element(
        out, "li",
        "(von jeder Art die ersten " + std::to_string(LoadNotes::kLinesKeptPerKind) + " Zeilen)");
  }
  Put(out, "</ul>\n");
  const std::string advice = NoteAdvice(notes);
  if (!advice.empty()) Element(out, "p", advice, "class=\"note\"");
}

// The two ways of reading leave their notes in different places: the lenient one in r.read, the
// strict one in r.notes. The branch must match r.lenient.
void WriteReading(const FileReport& r, ReportOutput& out) {
  Put(out, "<div class=\"block\">\n");
  Element(out, "h3", "Gelesen");
  if (r.lenient) {
    Element(out, "p",
            Counted(r.pairs, "Paar", "Paare") + " aus " + Counted(r.read.lines, "Zeile", "Zeilen") +
                ", " + std::string(EncodingName(r.read.encoding)) + "; " + DescribeDialect(r.read),
            "class=\"line-text\"");
    const std::vector<std::string> lines = DescribeLineNotes(r.read);
    if (lines.empty()) {
      Element(out, "p", "Hinweise zum Lesen: keine (jede Zeile ist ein Paar)");
    } else {
      Element(out, "p", "Hinweise zum Lesen:");
      Put(out, "<ul class=\"notes\">\n");
      for (const std::string& line : lines) Element(out, "li", line, "class=\"line-text\"");
      Put(out, "</ul>\n");
    }
  } else {
    Element(out, "p",
            Counted(r.pairs, "Paar", "Paare") + " (eine Zeile je Paar), " +
                std::string(EncodingText(r.notes.encoding)));
    WriteStrictNotes(r, out);
  }
  Put(out, "</div>\n");
}

// n0 is a refractive index and has no unit. c and x0 carry the unit of x, because c / (x − x0) has
// to come out without one. An unknown unit leaves their cells empty.
void WriteParameters(const FileReport& r, ReportOutput& out) {
  const HartmannValues& p = r.parameters;
  const HartmannValues& m = r.errors;
  const bool floats = r.precision == Precision::kFloat;
  const std::string unit = r.unit.unit == XUnit::kUnknown ? "" : std::string(UnitText(r.unit.unit));
  Put(out, "<table class=\"parameters\">\n<caption>Parameter mit mittlerem Fehler</caption>\n");
  Put(out, "<thead><tr>" + ColumnHeading("Parameter") + ColumnHeading("Wert ± mittlerer Fehler") +
               ColumnHeading("Einheit") + "</tr></thead>\n<tbody>\n");
  // ValueWithError is told whether the fit ran in float, so that the digits shown can suit that
  // precision.
  const auto row = [&](std::string_view name, double value, double error, std::string_view u) {
    Put(out, "<tr>" + RowHeading(name) + Cell(ValueWithError(value, error, floats), "value") +
                 Cell(u) + "</tr>\n");
  };
  row("n0", p.n0, m.n0, "");
  row("c", p.c, m.c, unit);
  row("x0", p.x0, m.x0, unit);
  Put(out, "</tbody>\n</table>\n");
}

// Writes the measures of fit as rows of name and value. It relies on a fit being present;
// WriteHtmlFile checks that before the call.
void WriteQuality(const FileReport& r, ReportOutput& out) {
  const DataSummary& d = r.data;
  Put(out, "<table class=\"quality\">\n<caption>Güte der Anpassung</caption>\n<tbody>\n");
  KeyRow(out, "Freiheitsgrade N − 3", std::to_string(r.pairs - 3));
  // Three pairs for three parameters leave 3 − 3 = 0 degrees of freedom, and m0 would divide by
  // that 0. In a double fit a sentence takes the place of the number, with an empty class so that
  // it can wrap.
  if (r.precision == Precision::kDouble && r.pairs == 3) {
    KeyRow(out, "m0", "keiner (drei Paare lassen keinen Freiheitsgrad für eine Fehlerabschätzung)",
           "");
  } else {
    KeyRow(out, "m0 = √(vv / (N − 3))", SignificantDigits(r.covariance.m0, 3));
  }
  // The χ² rows exist for weighted fits alone, and the column number shown is the one the
  // uncertainties were read from.
  if (r.weighted) {
    KeyRow(out, "gewichtet mit Spalte", std::to_string(r.read.s.number));
    KeyRow(out, "χ²", SignificantDigits(r.chi2, 4));
    KeyRow(out, "χ²/(N − 3)", SignificantDigits(r.chi2_dof, 3));
    KeyRow(out, "P(χ² größer)", SignificantDigits(r.chi2_p, 2));
  }
  KeyRow(out, "RMS der Residuen", SignificantDigits(d.residual_rms, 3));
  KeyRow(out, "größtes Residuum", SignificantDigits(d.residual_max, 3));
  KeyRow(out, "in Zeile", std::to_string(d.residual_max_line));
  Put(out, "</tbody>\n</table>\n");
}

// Writes nothing for an unweighted fit, so it can be called for any fit. The second paragraph
// tells whether the mean errors include the factor √(χ²/(N − 3)), without which the errors in the
// table above could be misread.
void WriteWeighting(const FileReport& r, ReportOutput& out) {
  if (!r.weighted) return;
  Element(out, "p", ChiSquareVerdict(r));
  Element(out, "p",
          r.errors_scaled
              ? "Mittlere Fehler aus den Unsicherheiten mal √(χ²/(N − 3)) (--scale-errors)."
              : "Mittlere Fehler aus den Unsicherheiten allein (mit --scale-errors mal "
                "√(χ²/(N − 3))).",
          "class=\"note\"");
}

// Shows the lower triangle alone, because the matrix is symmetric: the correlation of c with n0 is
// that of n0 with c. The diagonal is 1 by definition and is written as a constant. Empty cells
// fill the upper part so that each row has four.
void WriteCorrelations(const FileReport& r, ReportOutput& out) {
  const Covariance& v = r.covariance;
  const auto c = [](double value) { return Cell(FixedDecimals(value, 4), "num"); };
  Put(out, "<table class=\"correlations\">\n<caption>Korrelationen</caption>\n");
  Put(out, "<thead><tr><td></td>" + ColumnHeading("n0", "num") + ColumnHeading("c", "num") +
               ColumnHeading("x0", "num") + "</tr></thead>\n<tbody>\n");
  Put(out, "<tr>" + RowHeading("n0") + c(1.0) + "<td></td><td></td></tr>\n");
  Put(out, "<tr>" + RowHeading("c") + c(v.n0_c) + c(1.0) + "<td></td></tr>\n");
  Put(out, "<tr>" + RowHeading("x0") + c(v.n0_x0) + c(v.c_x0) + c(1.0) + "</tr>\n");
  Put(out, "</tbody>\n</table>\n");
}

void WriteUnitAndRange(const FileReport& r, ReportOutput& out) {
  Element(out, "p", UnitOfXText(r));
  // Without pairs there is no range to describe.
  if (r.pairs > 0) Element(out, "p", RangeOfDataText(r));
}

// A row of four cells: place, value with error, line, and a mark when the place is extrapolated.
// It does not test has_x or has_value, so a caller that may lack them must do so first. WriteAt
// and WriteAbbe share it, and their table heads must therefore have four columns.
std::string IndexRow(const FileReport& r, const AtResult& at) {
  return "<tr>" + RowHeading(IndexLabel(r, at)) +
         Cell(ValueWithError(at.n.value, at.n.error, false), "value") + Cell(LinePlaceText(r, at)) +
         Cell(at.extrapolated ? "extrapoliert" : "") + "</tr>\n";
}

void WriteAt(const FileReport& r, ReportOutput& out) {
  Put(out, "<table class=\"at\">\n<caption>n an den verlangten Stellen (--at)</caption>\n");
  Put(out, "<thead><tr>" + ColumnHeading("Stelle") + ColumnHeading("n ± Fehler") +
               ColumnHeading("Linie") + ColumnHeading("") + "</tr></thead>\n<tbody>\n");
  for (const AtResult& at : r.at) {
    // has_x is tested before has_value, since without a position the reason is the unknown unit
    // and not the pole. Both messages span two columns, so these rows also fill four: 1 + 1 + 2.
    if (!at.has_x) {
      Put(out, "<tr>" + RowHeading(IndexLabel(r, at)) + Cell("?", "value") + "<td colspan=\"2\">" +
                   Esc("die Einheit von x ist unbekannt: --unit nm oder --unit um") +
                   "</td></tr>\n");
    } else if (!at.has_value) {
      Put(out,
          "<tr>" + RowHeading(IndexLabel(r, at)) + Cell("keiner", "value") + "<td colspan=\"2\">" +
              Esc("jenseits des Pols x0: dort gilt die Kurve der Daten nicht") + "</td></tr>\n");
    } else {
      Put(out, IndexRow(r, at));
    }
  }
  Put(out, "</tbody>\n</table>\n");
}

void WriteAbbe(const FileReport& r, ReportOutput& out) {
  const AbbeResult& a = r.abbe;
  // The rows of the Abbe numbers belong to no single line; an empty third cell keeps
  // "extrapoliert" under the fourth heading.
  const auto abbe = [&](std::string_view name, const DerivedValue& v, bool extrapolated) {
    return "<tr>" + RowHeading(name) + Cell(ValueWithError(v.value, v.error, false), "value") +
           "<td></td>" + Cell(extrapolated ? "extrapoliert" : "") + "</tr>\n";
  };
  Put(out,
      "<table class=\"abbe\">\n<caption>Brechzahlen an den Fraunhofer-Linien und "
      "Abbe-Zahlen</caption>\n");
  Put(out, "<thead><tr>" + ColumnHeading("Größe") + ColumnHeading("Wert ± Fehler") +
               ColumnHeading("Linie") + ColumnHeading("") + "</tr></thead>\n<tbody>\n");
  // Each Abbe number follows the three indices it is computed from: d, F and C before ν_d, then e,
  // F' and C' before ν_e.
  Put(out, IndexRow(r, a.d) + IndexRow(r, a.f) + IndexRow(r, a.c));
  Put(out, abbe("ν_d = (n_d − 1) / (n_F − n_C)", a.vd, a.vd_extrapolated));
  Put(out, IndexRow(r, a.e) + IndexRow(r, a.f_prime) + IndexRow(r, a.c_prime));
  Put(out, abbe("ν_e = (n_e − 1) / (n_F' − n_C')", a.ve, a.ve_extrapolated));
  Put(out, "</tbody>\n</table>\n");
}

// Goes through the text report's function so that a value in the comparison reads the same in both
// reports.
std::string PlainWithError(double value, double error) {
  return ComparisonValueWithError(value, error);
}

// Writes the comparison in up to four parts: the table of the fitted formulas, the verdict, a
// small table of parameters for each fitted formula, and the list of skipped ones. The fitted
// formulas are reached through ranking, which holds indices into models; the skipped ones are
// found in models itself.
void WriteComparison(const ModelComparison& comparison, ReportOutput& out) {
  Put(out, "<div class=\"block\">\n");
  Element(out, "h3", "Vergleich der Dispersionsformeln");
  Element(out, "p",
          std::string("Anpassung in n") +
              (comparison.weighted ? ", gewichtet mit 1/s², AICc und BIC aus χ²" : "") +
              "; λ in µm, Hartmann in der Einheit von x; die Zeilen nach AICc geordnet.",
          "class=\"note\"");
  // A first pass over the ranking decides whether the last column is needed. The head is written
  // before the rows, and both must agree on the number of columns.
  bool any_undetermined = false;
  for (const std::size_t index : comparison.ranking) {
    any_undetermined = any_undetermined || !UndeterminedNames(comparison.models[index]).empty();
  }
  if (comparison.ranking.empty()) {
    Element(out, "p", "keine Formel angepasst");
  } else {
    Put(out, "<table class=\"formulas\">\n<thead><tr>" + ColumnHeading("Formel") +
                 ColumnHeading("k", "num") + ColumnHeading("m0", "num") +
                 ColumnHeading("AICc", "num") + ColumnHeading("ΔAICc", "num") +
                 ColumnHeading("Gewicht", "num") + ColumnHeading("Runs-Test p", "num") +
                 ColumnHeading("Durbin–Watson", "num") + ColumnHeading("ν_d") +
                 (any_undetermined ? ColumnHeading("nicht bestimmt") : "") +
                 "</tr></thead>\n<tbody>\n");
    for (const std::size_t index : comparison.ranking) {
      const ComparedModel& m = comparison.models[index];
      Put(out, "<tr>" + RowHeading(m.model->name) + Cell(std::to_string(m.model->k), "num") +
                   Cell(SignificantDigits(m.m0, 3), "num") + Cell(FixedDecimals(m.aicc, 1), "num") +
                   Cell(FixedDecimals(m.delta_aicc, 1), "num") +
                   Cell(SignificantDigits(m.weight, 3), "num") +
                   Cell(m.tests.runs_test ? SignificantDigits(m.tests.runs_p, 2) : "–", "num") +
                   Cell(FixedDecimals(m.tests.durbin_watson, 3), "num") +
                   Cell(m.has_abbe ? PlainWithError(m.vd.value, m.vd.error) : "–", "value") +
                   (any_undetermined ? Cell(UndeterminedNames(m)) : "") + "</tr>\n");
    }
    Put(out, "</tbody>\n</table>\n");
  }
  // The verdict is written even when no formula was fitted; Hartmann's formula then counts as
  // skipped and the sentence gives the reason.
  Element(out, "p", ComparisonVerdict(comparison), "class=\"verdict\"");
  Put(out, "</div>\n");
  if (!comparison.ranking.empty()) {
    Put(out, "<div class=\"block\">\n");
    Element(out, "p", "Parameter der Formeln mit mittlerem Fehler:");
    Put(out, "<div class=\"formula-grid\">\n");
    for (const std::size_t index : comparison.ranking) {
      const ComparedModel& m = comparison.models[index];
      // An empty text means the formula converged, so no separate look at the flag is needed. The
      // break tag stands outside Esc, the sentence inside it.
      const std::string not_converged = FormulaNotConvergedText(m);
      Put(out,
          "<table class=\"formula-parameters\">\n<caption>" + Esc(m.model->name) +
              " <span class=\"formula\">" + Esc(m.model->formula) +
              (not_converged.empty() ? ""
                                     : "<br>" + Esc("(nicht konvergiert: " + not_converged + ")")) +
              "</span></caption>\n<tbody>\n");
      // A parameter the data do not determine gets a third cell; the other rows simply end after
      // the second.
      for (std::size_t j = 0; j < m.model->k; ++j) {
        Put(out, "<tr>" + RowHeading(m.model->parameter_names[j]) +
                     Cell(PlainWithError(m.fit.p[j], m.errors[j]), "value") +
                     (m.undetermined[j] ? Cell("nicht bestimmt", "note") : "") + "</tr>\n");
      }
      Put(out, "</tbody>\n</table>\n");
    }
    Put(out, "</div>\n</div>\n");
  }
  // The list is opened at the first skipped formula and closed if one was found, so there is
  // neither an empty list nor an unclosed tag.
  bool skipped = false;
  for (const ComparedModel& m : comparison.models) {
    if (m.skipped.empty()) continue;
    if (!skipped) Put(out, "<p>Nicht angepasst:</p>\n<ul class=\"skipped\">\n");
    skipped = true;
    Element(out, "li", std::string(m.model->name) + " – " + FormulaSkipText(m));
  }
  if (skipped) Put(out, "</ul>\n");
}

// The picture is put in as it is, because escaping would show its tags as text. Whoever draws it
// must therefore have escaped the texts inside it. An empty string means there is no picture, and
// the figure is left out.
void WritePicture(const FileReport& r, const std::string& svg, ReportOutput& out) {
  if (svg.empty()) return;
  Put(out, "<figure class=\"picture\">\n");
  Put(out, svg);
  std::string caption =
      "Messwerte und angepasste Kurve n = n0 + c / (x − x0), darunter die Residuen n − n_fit";
  if (r.has_comparison) caption += " mit denen der verglichenen Formeln";
  // The file is mentioned only when a path was given and the writing succeeded, so the caption
  // does not point to a picture that was not written.
  if (!r.plot_path.empty() && r.plot_written) {
    caption += "; auch als Datei " + ToUtf8(r.plot_path);
  }
  Element(out, "figcaption", caption + ".");
  Put(out, "</figure>\n");
}

// The block appears even without warnings, so that the reader sees there were none instead of
// wondering whether the section is absent.
void WriteWarnings(const FileReport& r, ReportOutput& out) {
  Put(out, "<div class=\"block\">\n");
  if (r.warnings.empty()) {
    Put(out, "<h3>Warnungen: <span class=\"none\">keine</span></h3>\n");
  } else {
    Element(out, "h3", "Warnungen");
    Put(out, "<ul class=\"warnings\">\n");
    for (const ::ReportWarning& warning : r.warnings) Element(out, "li", warning.text);
    Put(out, "</ul>\n");
  }
  Put(out, "</div>\n");
}

// Writes a row for each pair, with the fitted value recomputed from the parameters. The class
// "long" lets this table break across printed pages, which the style forbids for other tables; the
// head is repeated on each page.
void WriteResiduals(const FileReport& r, ReportOutput& out) {
  const ReportPairs& pairs = r.source;
  const std::int64_t count = pairs.Count();
  Element(out, "h3", "Residuen (--residuals)");
  Put(out, "<table class=\"residuals long\">\n<thead><tr>" + ColumnHeading("Zeile", "num") +
               ColumnHeading("x", "num") + ColumnHeading("n", "num") +
               ColumnHeading("n_fit", "num") + ColumnHeading("n − n_fit", "num") +
               "</tr></thead>\n<tbody>\n");
  for (std::int64_t i = 0; i < count; ++i) {
    const double x = pairs.X(i);
    const double n = pairs.N(i);
    // The residual is measured minus fitted, so a point above the curve is positive: n = 1.52
    // against 1.50 gives +0.02. It is taken from the full values, not from the rounded ones shown.
    const double fitted = HartmannIndex(r.parameters, x);
    // Numbers are no text from the file: they need no escaping.
    Put(out, "<tr><td class=\"num\">" + std::to_string(pairs.Line(i)) + "</td><td class=\"num\">" +
                 ReadValueText(r, x) + "</td><td class=\"num\">" + ReadValueText(r, n) +
                 "</td><td class=\"num\">" + SignificantDigits(fitted, 10) +
                 "</td><td class=\"num\">" + SignificantDigits(n - fitted, 3) + "</td></tr>\n");
  }
  Put(out, "</tbody>\n</table>\n");
}

}  // namespace

// Decodes one character at a time and appends its escaped form. The five characters with a meaning
// in HTML become references, which makes the result fit for attribute values in either kind of
// quotes as well as for text. The loop ends because each step removes the decoded length from the
// front.
std::string HtmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const Utf8Character character = DecodeUtf8Character(text);
    text.remove_prefix(character.length);
    const char32_t code = character.code;
    // Inside this switch, continue goes on with the next character of the while loop; a break
    // leads to the general case below.
    switch (code) {
      case U'&':
        out += "&amp;";
        continue;
      case U'<':
        out += "&lt;";
        continue;
      case U'>':
        out += "&gt;";
        continue;
      case U'"':
        out += "&quot;";
        continue;
      case U'\'':
        out += "&#39;";
        continue;
      case U'\t':
      case U'\n':
        out += static_cast<char>(code);
        continue;
      // A carriage return becomes a blank, so CR LF turns into a blank and a line feed, which HTML
      // shows as a single space in normal text.
      case U'\r':
        out += ' ';
        continue;
      default:
        break;
    }
    // Control characters and noncharacters are replaced, since HTML does not allow them in text.
    // The mask finds the last two code points of every plane: 0x1FFFF & 0xFFFE is 0xFFFE, just as
    // for 0xFFFE itself. Tab and line feed have been handled above and do not get here.
    const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
    const bool noncharacter = (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE;
    AppendUtf8(out, control || noncharacter ? kReplacementCharacter : code);
  }
  return out;
}

// Leaves the main and body elements open for the sections that follow. The file names go into the
// title, and with several files also into a list of links.
void WriteHtmlHead(const std::vector<std::u16string>& files, const std::string& version,
                   ReportOutput& out) {
  std::string names;
  // The title names at most three files and counts the rest: five files give three names and "und
  // 2 weitere".
  for (std::size_t k = 0; k < files.size() && k < 3; ++k) {
    names += (k == 0 ? "" : ", ") + ToUtf8(files[k]);
  }
  if (files.size() > 3) names += " und " + std::to_string(files.size() - 3) + " weitere";
  Put(out, "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n");
  Put(out, "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
  Put(out, "<meta name=\"generator\" content=\"" + Esc("hartmann-fit " + version) + "\">\n");
  Element(out, "title", "Hartmann-Fit: " + names);
  Put(out, "<style>\n");
  // The style goes in unescaped: browsers do not resolve references inside a style element, so an
  // escaped > would break the selectors that use it.
  Put(out, kStyle);
  Put(out, "</style>\n</head>\n<body>\n<main>\n<header class=\"page\">\n");
  Element(out, "h1", "Anpassung der Hartmann-Formel");
  Element(out, "p",
          "n = n0 + c / (x − x0) nach der Methode der kleinsten Quadrate · " +
              Counted(static_cast<std::int64_t>(files.size()), "Datei", "Dateien") +
              " · hartmann-fit " + version,
          "class=\"meta\"");
  Put(out, "</header>\n");
  if (files.size() > 1) {
    Put(out, "<nav>\n<ol>\n");
    for (std::size_t k = 0; k < files.size(); ++k) {
      // These targets count from 1 and must match the section ids that WriteHtmlFile builds from
      // its number argument.
      Put(out, "<li><a href=\"#datei-" + std::to_string(k + 1) + "\" class=\"path\">" +
                   Esc(ToUtf8(files[k])) + "</a></li>\n");
    }
    Put(out, "</ol>\n</nav>\n");
  }
}

// number must be the file's place in the list given to WriteHtmlHead, counted from 1, or the links
// lead to the wrong section. The blocks come in a fixed order, each under its own condition, and
// both ways out of the function close the section.
void WriteHtmlFile(const FileReport& r, std::size_t number, const std::string& svg,
                   const ReportOptions& options, ReportOutput& out) {
  Put(out, "<section class=\"file\" id=\"datei-" + std::to_string(number) + "\">\n");
  Put(out, "<h2><span class=\"number\">" + std::to_string(number) +
               ".</span> <span class=\"path\">" + Esc(FileName(r)) + "</span></h2>\n");
  // A file that was not loaded has just its reason to show; the section is closed here because the
  // rest is passed over.
  if (!r.loaded) {
    Put(out, "<p class=\"status bad\"><b>Die Datei kann nicht geladen werden:</b> " +
                 Esc(ToUtf8(r.load_reason)) + "</p>\n");
    Put(out, "</section>\n");
    return;
  }
  // A run that simply did its iterations counts as good here; the mark turns bad without a fit or
  // when the fit did not converge.
  const bool good = r.has_fit && r.run.end != FitEnd::kNotConverged;
  Put(out, std::string("<p class=\"status ") + (good ? "ok" : "bad") + "\"><b>Anpassung:</b> " +
               Esc(FitEndText(r)) + "</p>\n");
  WriteReading(r, out);
  if (r.has_fit) {
    Put(out, "<div class=\"block\">\n");
    Element(out, "h3", "Ergebnis");
    Put(out, "<div class=\"twin\">\n");
    WriteParameters(r, out);
    WriteQuality(r, out);
    WriteCorrelations(r, out);
    // Beside the correlations where the width allows: a file's page then often holds all.
    if (r.has_abbe) WriteAbbe(r, out);
    Put(out, "</div>\n</div>\n");
    WriteWeighting(r, out);
  } else if (r.has_abbe) {
    WriteAbbe(r, out);
  }
  WriteUnitAndRange(r, out);
  WritePicture(r, svg, out);
  // The requested positions need the fitted curve, so without a fit the table is left out even
  // when positions were given.
  if (r.has_fit && !r.at.empty()) WriteAt(r, out);
  if (r.has_comparison) WriteComparison(r.comparison, out);
  WriteWarnings(r, out);
  // This table needs both a fit and the option, and it comes last because it has as many rows as
  // the file has pairs.
  if (r.has_fit && options.residuals) WriteResiduals(r, out);
  Put(out, "</section>\n");
}

// Closes the main, body and html elements that WriteHtmlHead opened, so nothing may be written to
// the page after it.
void WriteHtmlTail(const std::string& version, ReportOutput& out) {
  Put(out, "<footer>\n");
  Element(out, "p",
          "Erstellt mit hartmann-fit " + version +
              ". Wie jede Zahl berechnet ist, beschreibt die Dokumentation des Berichts "
              "(docs/report.md).");
  Put(out, "</footer>\n</main>\n</body>\n</html>\n");
}

}  // namespace hartmann
