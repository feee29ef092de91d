#pragma once

#include <QString>
#include <array>
#include <initializer_list>

#include "shell/configeditor/config_window.h"

namespace zamo::configeditor {

// The tables the item table is written in: one Row per setting row, a Row without key ends a group
// (a spacer follows it).

enum class RowKind { Text, Password, YesNo, Choice, Dir, File, FileEdit };

struct Row {
  const char* key = nullptr;
  const char* caption = nullptr;
  RowKind kind = RowKind::Text;
  const char* list = nullptr;     // the entries of a choice row
  const char* rowName = nullptr;  // where the row's name is not the key
  int element = 0;                // the element of a numbered setting the row shows
};

inline constexpr Row kGroupEnd{};

// The spacer rows' colour, as the value of a section row.
inline constexpr const char* kSpacerColour = "12832165";
inline constexpr const char* kYesNoList = "0,Nein|1,Ja";

// "ComboList:=" followed by the list.
QString comboOption(const QString& list);

// The setting in effect as its row shows it: numbers in decimal, Yes/No as "1" or "0", element
// `element` of a numbered setting. Raises for a key the settings do not know.
QString shownSetting(const QString& section, const QString& key, int element = 0);

// Adds the rows of the table, each a step of its own: a row whose value cannot be had is left out.
void addRows(frmConfigList& window, const QString& section, std::initializer_list<Row> rows);

// A section header and a spacer, as the item table adds them.
void addSectionHeader(frmConfigList& window, const QString& caption);
void addSpacer(frmConfigList& window);

// The "tmp" rows of an export entry group: "tmp", the group ("Customer", "Product", "Process") and
// the suffix make the name of the row that shows the value.
struct ExportEntryField {
  const char* rowSuffix;
  QString ExportEntryValues::*value;
};
inline constexpr std::array<ExportEntryField, 8> kExportEntryFields{{
    {"ExportFormat", &ExportEntryValues::ExportFormat},
    {"XMLEncoding", &ExportEntryValues::XMLEncoding},
    {"DelimiterCSV", &ExportEntryValues::DelimiterCSV},
    {"TextSeperatorCSV", &ExportEntryValues::TextSeperatorCSV},
    {"ExportCfgFile", &ExportEntryValues::DataCfgFile},
    {"ExportFile", &ExportEntryValues::ExportFile},
    {"XSLFile", &ExportEntryValues::XSLFile},
    {"ReplacePatternsFile", &ExportEntryValues::ReplacePatternsFile},
}};

// The "tmp" rows of the upload folder group.
struct UploadEntryField {
  const char* rowName;
  QString UploadEntryValues::*value;
};
inline constexpr std::array<UploadEntryField, 3> kUploadEntryFields{{
    {"tmpUploadDataDir", &UploadEntryValues::DataDir},
    {"tmpUploadZIPFilenameData", &UploadEntryValues::ZIPFilenameData},
    {"tmpUploadRemoteDir", &UploadEntryValues::RemoteDir},
}};

inline QString exportEntryRow(const QString& group, const ExportEntryField& field) {
  return QStringLiteral("tmp") + group + QString::fromLatin1(field.rowSuffix);
}

}  // namespace zamo::configeditor
