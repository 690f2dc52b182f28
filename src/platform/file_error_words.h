#pragma once

// The program's own words for the common reasons why a file cannot be read or written, which
// both back ends give instead of the system's text (English on most systems, in a German
// sentence): "„daten.csv“ kann nicht geladen werden: die Datei gibt es nicht". The system's
// text is given only for the rarer causes.
namespace hartmann::platform::file_error_words {

inline constexpr char16_t kNoSuchFile[] = u"die Datei gibt es nicht";
inline constexpr char16_t kNoSuchFolder[] = u"den Ordner gibt es nicht";
inline constexpr char16_t kFolder[] = u"ein Ordner, keine Datei";
inline constexpr char16_t kNotRegular[] = u"keine reguläre Datei";
inline constexpr char16_t kNoReadPermission[] = u"keine Leseberechtigung";
inline constexpr char16_t kNoWritePermission[] = u"keine Schreibberechtigung";
inline constexpr char16_t kTooLarge[] = u"die Datei ist zu groß";
inline constexpr char16_t kDiskFull[] = u"der Datenträger ist voll";
inline constexpr char16_t kWriteProtected[] = u"der Datenträger ist schreibgeschützt";
inline constexpr char16_t kHeldOpen[] = u"die Datei ist in einem anderen Programm geöffnet";
inline constexpr char16_t kInvalidName[] = u"kein gültiger Dateiname";

}  // namespace hartmann::platform::file_error_words
