#pragma once

#include <QString>

#include <cstdint>

#include "foundation/settings.h"

namespace zamo {

// One numbered export profile of [CustomerExport], [OrderStatusExport] or [ProductExport]: the
// keys a run hands to its builder and writers, copied out of the settings for profile n.
struct ExportProfile {
  int number = 0;
  QString DataCfgFile;
  QString ExportFile;
  QString ExportFormat;
  QString DelimiterCSV;
  QString TextSeperatorCSV;
  QString ReplacePatternsFile;
  QString XSLFile;
  QString XMLEncoding;
  QString ArchiveFile;
  bool XMLTextFormatCDATA = false;
  // Records per XML part file; 0 for one file.
  std::int32_t XMLSplitFile = 0;

  // A profile takes part in a run only when both are set.
  bool configured() const { return !DataCfgFile.isEmpty() && !ExportFile.isEmpty(); }
  // "ARCHIV" in the data configuration file's path: earlier dated files of the profile stay.
  bool archiveOption() const;
  // "NOHEADER" in that path: a CSV file without header line.
  bool noHeaderOption() const;
};

// Profile n of an export section (a member of cfg); n outside 1 to the section's profile count
// gives an empty profile, which is not configured.
template <typename Section>
ExportProfile exportProfile(const Section& section, int n) {
  ExportProfile profile;
  if (n < 1 || n > Section::kProfiles) return profile;
  profile.number = n;
  profile.DataCfgFile = section.DataCfgFile[n];
  profile.ExportFile = section.ExportFile[n];
  profile.ExportFormat = section.ExportFormat[n];
  profile.DelimiterCSV = section.DelimiterCSV[n];
  profile.TextSeperatorCSV = section.TextSeperatorCSV[n];
  profile.ReplacePatternsFile = section.ReplacePatternsFile[n];
  profile.XSLFile = section.XSLFile[n];
  profile.XMLEncoding = section.XMLEncoding[n];
  profile.ArchiveFile = section.ArchiveFile[n];
  profile.XMLTextFormatCDATA = section.XMLTextFormatCDATA[n];
  profile.XMLSplitFile = section.XMLSplitFile[n];
  return profile;
}

}  // namespace zamo
