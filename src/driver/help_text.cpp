#include "driver/help_text.h"

#include <string>

#include "fit/models.h"
#include "platform/installed_files.h"
#include "text/utf8.h"

#ifndef HARTMANN_FIT_VERSION
#error "the build passes the project version as HARTMANN_FIT_VERSION"
#endif

namespace hartmann {
namespace {

// The installed copy where there is one; run from a build folder, the one in the sources.
std::string ReportDocumentName() {
  const std::u16string installed = platform::InstalledReportDocument();
  return installed.empty() ? std::string("docs/report.md") : ToUtf8(installed);
}

}  // namespace

std::string HelpText() {
  const std::string compare = "  --compare              " + std::string(FormulaCountInGerman()) +
                              " Dispersionsformeln nebeneinander anpassen\n";
  return "Aufruf: hartmann-fit [DATEI]\n"
         "       hartmann-fit --report [OPTIONEN] DATEI...\n"
         "       hartmann-fit --desktop-report [DATEI...]\n"
         "\n"
         "Passt n = n0 + c / (x - x0) (Hartmanns Dispersionsformel) an Messpaare x,n an,\n"
         "ein Paar je Zeile. Ohne DATEI fragt das Programm nach der Datei; mit DATEI\n"
         "öffnet es sie gleich. Jedes Enter rechnet eine weitere Iteration.\n"
         "\n"
         "Die Datei: ein Paar je Zeile, x vor dem ersten Komma, Punkt als Dezimalzeichen\n"
         "(400,1.53085). Der Bericht liest auch Semikolon, Tabulator, Leerzeichen und\n"
         "Dezimalkomma und übergeht Kopf-, Kommentar- und Leerzeilen; sonst --strict.\n"
         "\n"
         "Optionen:\n"
         "  --report               jede DATEI ohne Dialog anpassen und berichten\n"
         "  --format text|json|csv|html  Bericht als Text (Vorgabe), JSON-Zeilen, CSV\n"
         "                         oder eine HTML-Seite zum Ansehen und Drucken\n"
         "  -o, --output DATEI     den Bericht in DATEI schreiben statt auf die Ausgabe\n"
         "  --csv-dialect excel-de CSV für Excel und LibreOffice auf Deutsch: Semikolon,\n"
         "                         Dezimalkomma, UTF-8 mit BOM (Vorgabe rfc4180: Komma, Punkt)\n"
         "  --precision double|float  kleinste Quadrate in double (Vorgabe) oder die\n"
         "                         float-Iterationen des interaktiven Programms\n"
         "  --strict               jede Zeile als Paar x,n lesen wie das interaktive Programm\n"
         "  --columns X,N[,S]      Spalten für x, n und die Unsicherheit von n (Nummer ab 1\n"
         "                         oder Name aus der Kopfzeile); mit S gewichtet\n"
         "  --scale-errors         gewichtete Fehler mal √(χ²/(N - 3))\n"
         "  --exclude ZEILEN       ohne diese Zeilen der Datei anpassen, etwa 7 oder 3,12-14\n" +
         compare +
         "  --at LISTE             n ± Fehler bei x, Linien i h g F' F e d D C' C r s t\n"
         "  --unit nm|um|A         Einheit von x (Vorgabe: aus Kopfzeile oder Daten)\n"
         "  --residuals            jedes Paar mit angepasstem n und Residuum auflisten\n"
         "                         (mit --format csv: eine Zeile je Paar statt je Datei)\n"
         "  --iterations N         genau N Iterationen, ohne Konvergenztest\n"
         "  --max-iterations N     höchstens N Iterationen (Vorgabe 100)\n"
         "  --plot BILD            Bild der Anpassung (nur mit einer DATEI): BILD.svg, oder\n"
         "                         BILD.png und BILD.pdf, wo librsvg mit cairo da ist\n"
         "  --plot-dir ORDNER      ein SVG-Bild je DATEI in ORDNER, benannt nach der DATEI;\n"
         "                         ORDNER wird angelegt, wenn es ihn nicht gibt\n"
         "  --desktop-report       der Bericht als HTML-Seite im Browser (der Eintrag\n"
         "                         „Hartmann-Fit Bericht“); ohne DATEI ein Dateidialog\n"
         "  --help                 diese Hilfe zeigen\n"
         "  --version              die Version zeigen\n"
         "\n"
         "LISTE: durch Kommas getrennt, etwa --at d,F,632.8 (Zahlen in der Einheit von x).\n"
         "Ein Wert geht auch mit =, etwa --format=json; -- beendet die Optionen.\n"
         "\n"
         "Exit-Status: 0 alles angepasst; 1 eine Datei nicht lesbar, ohne Anpassung\n"
         "oder nicht konvergiert (die anderen werden trotzdem berichtet), der Bericht\n"
         "nicht schreibbar (eine DATEI von --output bleibt dann, wie sie war), oder die\n"
         "Dateiwahl abgebrochen; 2 falscher Aufruf; 3 Ausgabe verloren.\n"
         "\n"
         "Mehr: man hartmann-fit; jede Zahl des Berichts erklärt " +
         ReportDocumentName() + ".\n";
}

std::string VersionText() {
  return std::string("hartmann-fit ") + HARTMANN_FIT_VERSION + "\n";
}

std::string VersionNumber() {
  return HARTMANN_FIT_VERSION;
}

}  // namespace hartmann
