#pragma once

#include <QString>

#include <functional>

#include "transfer/export_profile.h"

namespace zamo {

// The loop that every export run makes over its numbered profiles, and the profile lines they
// share. The export's own work for one profile (query, writer, file) is the caller's.

// What tells one export's lines apart.
struct ExportRunTexts {
  QString startLine;    // logged before the first profile
  QString runningText;  // shown in the window's export time field meanwhile
  QString endLine;      // logged after the last profile
  // The export's name in its error lines: "FEHLER: <errorName>, SQL-Selektion fehlerhaft" and so on.
  QString errorName;

  // "FEHLER: <errorName>, SQL-Selektion fehlerhaft": the builder gave no statement.
  void logEmptySelect() const;
  // "FEHLER: <errorName>, Exportformat nicht definiert oder unbekannt " and the format as configured.
  void logUnknownFormat(const QString& format) const;
};

struct ExportProfileLoop {
  ExportRunTexts texts;
  int first = 1;
  int last = 1;
  // Whether the run refuses to start when profile `first` is not configured.
  bool guardFirst = true;
  // Profile n of the export's section.
  std::function<ExportProfile(int n)> profile;
  // Shows a text in the window's export time field; may be empty (nothing shown).
  std::function<void(const QString& text)> showExportTime;
  // Work of the whole run before its first profile, after the start line; may be empty.
  std::function<void()> beforeProfiles;
  // The export's work for one configured profile whose data configuration file exists.
  std::function<void(const ExportProfile& profile)> runProfile;
};

// Runs the loop: with guardFirst, returns false at once, without a line, when profile `first` is
// not configured. Otherwise logs the start line, shows the running text, calls beforeProfiles
// (an error it raises is logged like one of runProfile) and, for each profile from
// first to last: lets pending window messages run and returns false at once when gbStopRequested
// is set (no end line; the field keeps its text); passes over a profile that is not configured
// without a line; logs "FEHLER: <errorName>, Export-Konfigurationsdatei '<path>' nicht vorhanden"
// for a data configuration file that does not exist; else calls runProfile. An error that
// runProfile raises is logged as "FEHLER: <errorName>: " and its description, and the loop goes
// on. After the last profile it shows the empty text, logs the end line and returns true.
bool runExportProfiles(const ExportProfileLoop& loop);

}  // namespace zamo
