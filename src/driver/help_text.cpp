#include "driver/help_text.h"

#ifndef HARTMANN_FIT_VERSION
#error "the build passes the project version as HARTMANN_FIT_VERSION"
#endif

namespace hartmann {

std::string HelpText() {
  return "Aufruf: hartmann-fit [DATEI]\n"
         "       hartmann-fit --report [OPTIONEN] DATEI...\n"
         "\n"
         "Passt n = n0 + c / (x - x0) (Hartmanns Dispersionsformel) an Messpaare x,n an,\n"
         "ein Paar je Zeile. Ohne DATEI fragt das Programm nach der Datei; mit DATEI\n"
         "öffnet es sie gleich. Jedes Enter rechnet eine weitere Iteration.\n"
         "\n"
         "Optionen:\n"
         "  --report               jede DATEI ohne Dialog anpassen und berichten\n"
         "  --format text|json|csv Bericht als Text (Vorgabe), JSON-Zeilen oder CSV\n"
         "  --at LISTE             n ± Fehler bei x, Linien i h g F' F e d D C' C r s t\n"
         "  --unit nm|um           Einheit von x (Vorgabe: aus den Daten geschätzt)\n"
         "  --residuals            jedes Paar mit angepasstem n und Residuum auflisten\n"
         "  --iterations N         genau N Iterationen, ohne Konvergenztest\n"
         "  --max-iterations N     höchstens N Iterationen (Vorgabe 100)\n"
         "  --plot DATEI.svg       SVG-Bild der Anpassung (nur mit einer DATEI)\n"
         "  --plot-dir ORDNER      ein SVG-Bild je DATEI in ORDNER, benannt nach der DATEI\n"
         "  --help                 diese Hilfe zeigen\n"
         "  --version              die Version zeigen\n"
         "\n"
         "LISTE: durch Kommas getrennt, etwa --at d,F,632.8 (Zahlen in der Einheit von x).\n"
         "Ein Wert geht auch mit =, etwa --format=json; -- beendet die Optionen.\n"
         "\n"
         "Exit-Status: 0 alles angepasst; 1 eine Datei nicht lesbar, ohne Anpassung\n"
         "oder nicht konvergiert (die anderen werden trotzdem berichtet), oder die\n"
         "Dateiwahl abgebrochen; 2 falscher Aufruf; 3 Ausgabe verloren.\n";
}

std::string VersionText() {
  return std::string("hartmann-fit ") + HARTMANN_FIT_VERSION + "\n";
}

}  // namespace hartmann
