/*
 * Judges the bytes of one export file and returns the first fault found, or an empty text. The CSV
 * functions share one parser that rejects nothing: it records how the text ended, so csvFault can
 * report a file cut short while the counting functions still get its records. exportFileFault
 * chooses between the CSV and XML checks by the profile's format.
 */
#include "export_file_check.h"

#include "kill_job.h"
#include "platform/xml/document.h"
#include "platform/xml/node.h"

namespace zamo::killtest {
namespace {

// The records of a CSV text; `open` tells whether it ended inside a quoted value, `ended` whether
// its last record was ended by CR LF.
struct CsvRecords {
  QList<QStringList> records;
  bool open = false;
  bool ended = true;
};

CsvRecords parseCsv(const QByteArray& bytes) {
  CsvRecords parsed;
  QStringList record;
  QByteArray value;
  bool quoted = false;
  bool any = false;  // something of the current record was read
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    any = true;
    if (quoted) {
      if (c != '"') {
        value += c;
      } else if (i + 1 < bytes.size() && bytes[i + 1] == '"') {
        value += '"';
        // Steps over the second quote of a doubled pair, which would otherwise close the value:
        // "a""b" is read as a"b.
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ';') {
      record << QString::fromLatin1(value);
      value.clear();
    } else if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      record << QString::fromLatin1(value);
      parsed.records << record;
      record.clear();
      value.clear();
      any = false;
      ++i;
    } else {
      // A CR without LF after it, or an LF alone, lands here and stays part of the value.
      value += c;
    }
  }
  parsed.open = quoted;
  parsed.ended = !any;
  // Keeps the unfinished record: "a;b" CR LF "c" gives two records with `ended` false. Empty input
  // gives none and counts as ended.
  if (any) parsed.records << (record << QString::fromLatin1(value));
  return parsed;
}

}  // namespace

QString csvFault(const QByteArray& bytes, const QStringList& header) {
  const CsvRecords parsed = parseCsv(bytes);
  // Tested before `ended`, because an open quote leaves the last record unended too.
  if (parsed.open) return QStringLiteral("a quoted value is never closed");
  if (!parsed.ended) return QStringLiteral("its last record is not ended by CR LF");
  if (parsed.records.isEmpty() || parsed.records.first() != header) {
    return QStringLiteral("its header is not ") + header.join(u';');
  }
  if (parsed.records.size() < 2) return QStringLiteral("it holds no record");
  // Starts past the header at index 0, so `i` is also the record's number in the message.
  for (qsizetype i = 1; i < parsed.records.size(); ++i) {
    if (parsed.records[i].size() != header.size()) {
      return QStringLiteral("record %1 has %2 values, the header %3").arg(i).arg(parsed.records[i].size()).arg(header.size());
    }
  }
  return QString();
}

// Empty input has no header to subtract, and the bound turns its -1 into 0.
int csvRecordCount(const QByteArray& bytes) { return std::max<int>(0, static_cast<int>(parseCsv(bytes).records.size()) - 1); }

QList<QStringList> csvRecords(const QByteArray& bytes) {
  QList<QStringList> records = parseCsv(bytes).records;
  if (!records.isEmpty()) records.removeFirst();
  return records;
}

QString xmlFault(const QByteArray& bytes, const QString& root) {
  xml::Document document;
  if (!document.loadBytes(bytes)) {
    const xml::ParseError& error = document.parseError();
    return QStringLiteral("not well formed: %1 (line %2, column %3)").arg(error.reason).arg(error.line).arg(error.column);
  }
  const xml::Element element = document.documentElement();
  if (element.isNull() || element.name() != root) return QStringLiteral("its document element is not ") + root;
  if (element.childElements().isEmpty()) return QStringLiteral("it holds no record");
  return QString();
}

QString exportFileFault(const ExportProfile& profile, const QByteArray& bytes) {
  return profile.format == QLatin1String("CSV") ? csvFault(bytes, profile.csvHeader) : xmlFault(bytes, profile.xmlRoot);
}

}  // namespace zamo::killtest
