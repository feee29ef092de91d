#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace zamo {

// The error that platform layers raise: a number and a description, as the log lines quote them
// ("FEHLER: ... " + number + "/" + description). Negative numbers are failures of a connection or
// an outside component; positive numbers are runtime errors such as the ones below.
class Error : public std::exception {
 public:
  Error(int number, QString description);

  int number() const noexcept { return m_number; }
  const QString& description() const noexcept { return m_description; }
  const char* what() const noexcept override { return m_what.constData(); }

 private:
  int m_number;
  QString m_description;
  QByteArray m_what;
};

// Runtime error numbers with the texts a German Windows runtime gives them.
namespace errors {
inline constexpr int kInvalidProcedureCall = 5;  // "Ungültiger Prozeduraufruf oder ungültiges Argument"
inline constexpr int kOverflow = 6;              // "Überlauf"
inline constexpr int kSubscriptOutOfRange = 9;   // "Index außerhalb des gültigen Bereichs"
inline constexpr int kDivisionByZero = 11;       // "Division durch Null"
inline constexpr int kTypeMismatch = 13;         // "Typen unverträglich"
inline constexpr int kInternalError = 51;        // "Interner Fehler"
inline constexpr int kBadFileName = 52;          // "Dateiname oder -nummer falsch"
inline constexpr int kFileNotFound = 53;         // "Datei nicht gefunden"
inline constexpr int kPathFileAccess = 75;       // "Fehler beim Zugriff auf Pfad/Datei"
inline constexpr int kPathNotFound = 76;         // "Pfad nicht gefunden"
inline constexpr int kObjectNotSet = 91;         // "Objektvariable oder With-Blockvariable nicht festgelegt"
inline constexpr int kInvalidUseOfNull = 94;     // "Unzulässige Verwendung von Null"

[[noreturn]] void overflow();
[[noreturn]] void divisionByZero();
[[noreturn]] void typeMismatch();
[[noreturn]] void invalidUseOfNull();
}  // namespace errors

}  // namespace zamo
