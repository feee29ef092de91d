#include "articleexport/product_group_export.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <vector>

#include "erp/lookup_support.h"
#include "foundation/file_utils.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/upload_files.h"
#include "platform/officeline/ol_database.h"
#include "platform/values/error.h"
#include "platform/xml/document.h"
#include "transfer/data_config_file.h"
#include "transfer/export_output_file.h"
#include "transfer/export_value_patterns.h"
#include "transfer/export_xml.h"

namespace zamo {
namespace {

// The first written column: the four fixed fields and the file's first column item come before.
constexpr int kFirstWrittenColumn = 5;
constexpr int kLevels = 3;

const QString kImagePrefix = QStringLiteral("$DataDir");

// The files of an image value "$DataDir<n>\<mask>": the names in DataDir<n>'s folder that the mask
// matches, joined by ",", or "missing.jpg". Raises for a value of another form.
QString imageList(const QString& value) {
  const qsizetype slash = value.indexOf(QRegularExpression(QStringLiteral("[\\\\/]")));
  bool numeric = false;
  const int folder = slash > kImagePrefix.size() ? value.mid(kImagePrefix.size(), slash - kImagePrefix.size()).toInt(&numeric) : -1;
  if (!value.startsWith(kImagePrefix) || !numeric || folder < 0 || folder > kUploadFolders) {
    throw Error(errors::kInvalidProcedureCall, QStringLiteral("Bildangabe ungültig: '") + value + u'\'');
  }
  return gsCollectUploadFiles(gsPathOf(cfg.DataDir[folder]) + value.mid(slash + 1), QStringLiteral(","),
                              QStringLiteral("missing.jpg"), 0);
}

// One written column: its element name and its level (0 to 2), or -1 for another level tag.
struct GroupColumn {
  int index;
  QString name;
  int level;
};

class GroupDocument {
 public:
  GroupDocument(db::Recordset& rs, const QString& encoding, const ExportValuePatterns& patterns)
      : m_rs(rs), m_document(newExportDocument(encoding)), m_patterns(patterns) {
    m_root = m_document->createElement(QStringLiteral("OLProductgroups"));
    const std::array<QString, kLevels> tags{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")};
    for (int c = kFirstWrittenColumn; c < rs.fields().count(); ++c) {
      const QString alias = rs.field(c).name();
      const auto tag = std::find(tags.begin(), tags.end(), dataColumnTable(alias));
      m_columns.push_back({c, dataColumnName(alias), tag == tags.end() ? -1 : static_cast<int>(tag - tags.begin())});
    }
  }

  // Adds the rows; gives their count.
  int build();
  const DocumentPtr& document() const { return m_document; }

 private:
  QString elementText(int column, const QString& name) const {
    const QString value = m_rs.value(column).toText();
    if (value == QLatin1String("EMPTY")) return QString();
    if (name.toUpper() == QLatin1String("IMAGES")) return imageList(value);
    return m_patterns.apply(value);
  }

  db::Recordset& m_rs;
  DocumentPtr m_document;
  const ExportValuePatterns& m_patterns;
  xml::Element m_root;
  std::vector<GroupColumn> m_columns;
};

int GroupDocument::build() {
  std::array<QString, kLevels> previous;
  std::array<xml::Element, kLevels> nodes;
  int rows = 0;
  while (!m_rs.isEOF()) {
    std::array<QString, kLevels> codes;
    for (int level = 0; level < kLevels; ++level) codes[level] = m_rs.value(level).toText();
    WriteLogExtended(gsLogFile, QStringLiteral("ArtGrpExportXML-Node-Start: ") + codes[0] + QStringLiteral(" - ") +
                                    codes[1] + QStringLiteral(" - ") + codes[2]);
    // A new group on a level starts new groups below it as well. An empty code means the row has
    // no group on that level (nor below it): nothing of that level is built, and its columns,
    // whose values are empty there, are not read.
    std::array<bool, kLevels> fresh{};
    for (int level = 0; level < kLevels; ++level) {
      const bool present = !codes[level].isEmpty() && (level == 0 || !codes[level - 1].isEmpty());
      if (!present) codes[level].clear();
      fresh[level] = present && (codes[level] != previous[level] || (level > 0 && fresh[level - 1]));
      if (fresh[level]) {
        nodes[level] = m_document->createElement(QStringLiteral("NODE_Productgroup%1").arg(level + 1));
      }
    }
    for (const GroupColumn& column : m_columns) {
      if (column.level < 0 || !fresh[column.level]) continue;
      nodes[column.level].appendChild(newDataElement(*m_document, column.name, elementText(column.index, column.name), false));
    }
    for (int level = kLevels - 1; level >= 0; --level) {
      if (fresh[level]) (level == 0 ? m_root : nodes[level - 1]).appendChild(nodes[level]);
    }
    // What the row added: its highest new node, which holds the new ones below it (nothing for a
    // row that repeats the one before). Tracing the tree so far instead would write it again for
    // every row, and the extended log would grow with the square of the groups. Only worth
    // serialising when the extended log records it.
    if (cfg.ExtendedLogging) {
      const auto added = std::find(fresh.begin(), fresh.end(), true);
      WriteLogExtended(gsLogFile, QStringLiteral("ArtGrpExportXML-Product-Node: ") +
                                      (added == fresh.end() ? QString() : nodes[added - fresh.begin()].xml()));
    }
    previous = codes;
    ++rows;
    m_rs.moveNext();
  }
  m_document->appendChild(m_root);
  return rows;
}

}  // namespace

bool ArtGrpExportXML(const QString& sql, const QString& exportFile, const QString& xslFile, const QString& encoding,
                     const QString& replacePatternFile) {
  const ExportFileNames names = exportFileNames(exportFile);
  const QString& file = names.target;
  try {
    db::Recordset rs = mandantDatabase().openRecordset(sql, ol::kOpenStatic, ol::kLockReadOnly);
    if (rs.isEOF()) {
      rs.close();
      WriteLog(gsLogFile, QStringLiteral("Artikelgruppen-Export (XML): Datei '") + file +
                              QStringLiteral("', keine Datensätze für Export gefunden"));
      return false;
    }
    QString patternFile = replacePatternFile;
    const ExportValuePatterns patterns(patternFile);
    GroupDocument document(rs, encoding, patterns);
    const int rows = document.build();
    rs.close();
    if (!transformAndSaveExport(document.document(), xslFile, file,
                                QStringLiteral("ArtGrpExportXML-Products-Complete: "), names.temporary)) {
      return false;
    }
    if (!finishExportFile(names, QString(), QStringLiteral("Artikelgruppen-Export"))) return false;
    WriteLog(gsLogFile, QStringLiteral("Artikelgruppen-Export (XML): Datei '") + file + QStringLiteral("',") +
                            QString::number(rows) + QStringLiteral(" Artikelgruppendatensätze wurden exportiert"));
    return true;
  } catch (const Error& e) {
    QFile::remove(names.temporary);
    WriteLog(gsLogFile, QStringLiteral("FEHLER: Artikelgruppen-Export (XML): Datei '") + file + QStringLiteral("',") +
                            e.description());
    return false;
  }
}

}  // namespace zamo
