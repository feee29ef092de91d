/*
 * Runs SQL statements made from templates for the non-empty lines of a delimited text file. The
 * mode picks the delimiter and whether a header line is passed over; the section picks the
 * template pairs, which are read once before the first line. CsvSqlFile then walks the file: a
 * line is decoded, split into columns and handed to runPair for the pairs in rising number, where
 * fillTemplate makes a statement and run executes it. A failed statement does not stop the walk,
 * while an Error from reading the file ends it in ImportUpdateCSVFile.
 */
#include "articleimport/csv_sql_import.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <optional>
#include <utility>

#include "erp/lookup_support.h"
#include "foundation/convert_helper.h"
#include "foundation/file_utils.h"
#include "foundation/configuration.h"
#include "foundation/log.h"
#include "foundation/process_utils.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/utf8.h"
#include "platform/db/connection.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_database.h"
#include "platform/text/win1252.h"
#include "platform/values/error.h"
#include "transfer/order_constants.h"
#include "transfer/sql_template.h"
#include "transfer/template_text.h"
#include "transfer/text_line_reader.h"

namespace zamo {
namespace {

constexpr int kTemplates = 99;

struct Layout {
  QChar delimiter;
  bool header = false;
};

std::optional<Layout> layoutOf(int mode) {
  switch (mode) {
    case 11: return Layout{u';', true};
    case 12: return Layout{u';', false};
    case 13: return Layout{u'\t', true};
    case 14: return Layout{u'\t', false};
    default: return std::nullopt;
  }
}

// Template UPD<number> and its fallback INS<number>; at least one of them is set.
struct TemplatePair {
  int number = 0;
  QString update;
  QString insert;
};

QList<TemplatePair> readTemplates(int section) {
  const QString file = orderConstantsFile();
  const QString name = QStringLiteral("ImportUpdateCSV") + QString::number(section);
  QList<TemplatePair> pairs;
  // Numbers may have gaps: UPD1 and INS7 alone give two pairs, 1 and 7, since the search does not
  // stop at an unset number. The pair keeps its number for the log lines.
  for (int t = 1; t <= kTemplates; ++t) {
    TemplatePair pair{t, gsReadINI(file, name, QStringLiteral("UPD") + QString::number(t)),
                      gsReadINI(file, name, QStringLiteral("INS") + QString::number(t))};
    if (!pair.update.isEmpty() || !pair.insert.isEmpty()) pairs.append(std::move(pair));
  }
  return pairs;
}

// A column text read as a number by the conversion helper, written with "."; nothing for a text
// that is no number.
std::optional<QString> numberText(const QString& value) {
  // The Error is caught here so that a text such as "abc" costs one statement and not the rest of
  // the file.
  try {
    return oConvertHelper.toCurrency(Variant(value)).toInvariantText();
  } catch (const Error&) {
    return std::nullopt;
  }
}

// A template filled for one line.
struct Statement {
  enum class State {
    None,     // no template, or one that names a column whose value is empty
    Refused,  // a value cannot stand where the template puts it
    Ready,
  };
  State state = State::None;
  QString sql;
};

Statement fillTemplate(const QString& templateText, const QStringList& values) {
  if (templateText.isEmpty()) return {};
  TemplateText sql(templateText);
  // Column numbers count from 1, the list from 0: $COL1$ stands for values[0]. The closing sign
  // keeps $COL1$ apart from $COL10$.
  const auto dollar = [](qsizetype k) { return QStringLiteral("$COL%1$").arg(k); };
  const auto percent = [](qsizetype k) { return QStringLiteral("%COL%1%").arg(k); };
  // The named columns are tested for emptiness before any is converted, so an empty one wins over
  // a bad number: with "abc" for %COL1% and nothing for $COL2$ the result is None, not Refused,
  // and the INSERT of the pair may still run.
  for (qsizetype k = 1; k <= values.size(); ++k) {
    const bool named = sql.indexOf(dollar(k)) >= 0 || sql.indexOf(percent(k)) >= 0;
    if (named && oConvertHelper.isEmpty(Variant(values[k - 1]))) return {};
  }
  QList<TemplateText::Placeholder> placeholders;
  for (qsizetype k = 1; k <= values.size(); ++k) {
    if (sql.indexOf(dollar(k)) >= 0) placeholders.append({dollar(k), values[k - 1]});
    if (sql.indexOf(percent(k)) >= 0) {
      const std::optional<QString> number = numberText(values[k - 1]);
      if (!number) return {Statement::State::Refused, QString()};
      placeholders.append({percent(k), *number});
    }
  }
  placeholders.append({QStringLiteral("$1"), QString::number(loggedInMandant().number())});
  if (!fillSqlPlaceholders(sql, placeholders)) return {Statement::State::Refused, QString()};
  return {Statement::State::Ready, sql.text()};
}

void traceImport(const QString& line) { WriteLogExtended(gsLogFile, line); }
void logError(const QString& line) { WriteLog(gsLogFile, QStringLiteral("FEHLER: ") + line, true); }

class CsvSqlFile {
 public:
  CsvSqlFile(const QString& path, Layout layout, QList<TemplatePair> templates)
      : m_path(path), m_layout(layout), m_templates(std::move(templates)) {}

  bool import() {
    TextLineReader reader(m_path);
    if (reader.isEmptyFile()) return false;
    DoEvents();
    if (gbStopRequested) return false;
    m_utf8 = reader.firstByteEF() || cfg.XMLUTF8Convert;
    m_dropBom = reader.startsWithBom();

    QByteArray bytes;
    // The header goes through decode although its text is not used, because the first decode takes
    // off the byte-order mark; without it the first data line would lose three bytes. The header
    // is not counted, so the line after it is number 1 in the log.
    if (m_layout.header && reader.next(bytes)) decode(bytes);
    bool allRan = true;
    int lineNumber = 0;
    while (true) {
      DoEvents();
      // Asked before a line is read, so the pairs of a line already begun still run.
      if (gbStopRequested) return false;
      if (!reader.next(bytes)) break;
      ++lineNumber;
      const QString line = decode(bytes);
      if (oConvertHelper.isEmpty(Variant(line))) continue;
      // Empty columns keep their place: "A;;C" gives three values, the second empty.
      const QStringList values = line.split(m_layout.delimiter);
      // runPair stands to the left of && so that it is called even after a failure; the other way
      // round, one failed pair would keep the later ones from running.
      for (const TemplatePair& pair : m_templates) allRan = runPair(pair, values, lineNumber) && allRan;
    }
    return allRan;
  }

 private:
  QString decode(QByteArray bytes) {
    if (m_dropBom) bytes.remove(0, 3);
    m_dropBom = false;
    return m_utf8 ? decodeUtf8Bytes(bytes) : text::fromWin1252(bytes);
  }

  static QString lineText(int lineNumber) {
    return QStringLiteral("CSV Import/Update - Zeile Nr.") + QString::number(lineNumber);
  }
  static QString queryText(const char* kind, int number) {
    return QStringLiteral(" - %1 Query Nr.%2").arg(QLatin1String(kind)).arg(number);
  }

  static void logRefused(int lineNumber, const char* kind, int number) {
    logError(lineText(lineNumber) + queryText(kind, number) +
             QStringLiteral(" nicht ausgeführt: ein Wert der Zeile passt nicht an seine Stelle (keine Zahl)"));
  }
  static void logFailed(int lineNumber, const char* kind, int number, const Error& error) {
    logError(lineText(lineNumber) + queryText(kind, number) + QStringLiteral(" fehlgeschlagen: ") +
             QString::number(error.number()) + u'/' + error.description());
  }

  // Runs one statement, traced before it runs; the error it ended with, if any.
  static std::optional<Error> run(int lineNumber, const char* kind, int number, const QString& sql) {
    traceImport(lineText(lineNumber) + queryText(kind, number) + u':' + sql);
    // Hands the error back instead of raising it, because runPair decides what it means: a failed
    // UPDATE with an INSERT to fall back on is only traced, without one it is logged as an error.
    try {
      mandantDatabase().connection().executeOneStatement(sql);
      return std::nullopt;
    } catch (const Error& error) {
      return error;
    }
  }

  // True when the pair did what it was to do for the line.
  static bool runPair(const TemplatePair& pair, const QStringList& values, int lineNumber) {
    const Statement update = fillTemplate(pair.update, values);
    if (update.state == Statement::State::Refused) {
      // The INSERT is the fallback for a row the UPDATE could not change, not for a bad value.
      logRefused(lineNumber, "UPDATE", pair.number);
      return false;
    }
    std::optional<Error> updateError;
    if (update.state == Statement::State::Ready) {
      updateError = run(lineNumber, "UPDATE", pair.number, update.sql);
      // An UPDATE that ends without an Error closes the pair; the INSERT is not even filled.
      if (!updateError) return true;
    }
    const Statement insert = fillTemplate(pair.insert, values);
    // No INSERT for this line, either because none is set or because a column it names is empty. A
    // pair whose UPDATE was skipped too has had nothing to do and counts as true.
    if (insert.state == Statement::State::None) {
      if (updateError) logFailed(lineNumber, "UPDATE", pair.number, *updateError);
      return !updateError;
    }
    if (updateError) {
      traceImport(QStringLiteral("CSV Import/Update - Ausführung INSERT-Statement weil Update fehlgeschlagen ") +
                  QString::number(updateError->number()) + QStringLiteral("/'") + updateError->description() +
                  QStringLiteral("' bei Update ") + QString::number(pair.number) + QStringLiteral(": ") + update.sql);
    }
    if (insert.state == Statement::State::Refused) {
      logRefused(lineNumber, "INSERT", pair.number);
      return false;
    }
    if (const std::optional<Error> insertError = run(lineNumber, "INSERT", pair.number, insert.sql)) {
      logFailed(lineNumber, "INSERT", pair.number, *insertError);
      return false;
    }
    return true;
  }

  QString m_path;
  Layout m_layout;
  QList<TemplatePair> m_templates;
  bool m_utf8 = false;
  bool m_dropBom = false;
};

}  // namespace

bool ImportUpdateCSVFile(const QString& path, int mode, int section) {
  const std::optional<Layout> layout = layoutOf(mode);
  if (!layout) return false;
  if (!gbFileExists(path)) return false;
  // Reading the templates and the file both happen inside the try, since an Error from either has
  // to end as a log line and false.
  try {
    CsvSqlFile file(path, *layout, readTemplates(section));
    return file.import();
  } catch (const Error& error) {
    logError(QStringLiteral("CSV-Artikelupdate ") + QString::number(error.number()) + u'/' + error.description());
    return false;
  }
}

}  // namespace zamo
