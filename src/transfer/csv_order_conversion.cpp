/*
 * Converts a CSV file into numbered XML files, reading it line by line. convert() decodes and
 * splits each line, collects its cells in one open record and passes that record to ChunkWriter
 * when the next record begins or the input ends. ChunkWriter holds one document at a time and
 * saves it when the next begins or on finish(). Failures travel as exceptions to gbCSV2XML, which
 * logs them and returns false.
 */
#include "transfer/csv_order_conversion.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include "foundation/convert_helper.h"
#include "foundation/file_utils.h"
#include "foundation/folder_files.h"
#include "foundation/log.h"
#include "foundation/process_utils.h"
#include "foundation/replace_patterns.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/utf8.h"
#include "platform/text/paths.h"
#include "platform/text/win1252.h"
#include "platform/values/error.h"
#include "platform/xml/document.h"
#include "transfer/text_line_reader.h"

namespace zamo {
namespace {

// A new output file begins before every line whose number is a multiple of this.
constexpr qint64 kLinesPerFile = 1000;
// NameCheck's limit of 0xFF belongs to this character set; change both together.
const QString kOutputEncoding = QStringLiteral("iso-8859-1");

struct CsvLayout {
  bool header = false;
  std::optional<QChar> separator;  // none: the whole line is one cell
};

CsvLayout layoutOf(int mode) {
  switch (mode) {
    case 1: return {true, QChar(u';')};
    case 2: return {false, QChar(u';')};
    case 3: return {true, QChar(u'\t')};
    case 4: return {false, QChar(u'\t')};
    default: return {false, std::nullopt};
  }
}

struct Cell {
  QString name;
  QString value;
};

// One DATA_Line: its own cells, and with grouping one DATA_LineSub per line of the group.
struct Record {
  QList<Cell> cells;
  QList<QList<Cell>> subLines;
};

// The output files of one conversion: one document at a time, each written when the next one
// begins or at the end.
class ChunkWriter {
 public:
  explicit ChunkWriter(const QString& csvPath) {
    // Cuts four characters whatever the extension is, so "orders.csvx" leaves "orders.". The
    // minimum keeps the cut within a path shorter than that.
    const QString stemPath = text::normalizePath(csvPath).chopped(std::min<qsizetype>(4, csvPath.size()));
    m_folder = text::folderOf(stemPath).isEmpty() ? QStringLiteral(".") : text::folderOf(stemPath);
    m_stem = text::fileNameOf(stemPath);
    // Must come last, because the search reads m_folder and m_stem.
    m_lastNumber = highestExistingNumber();
  }

  // Writes the open document, if any, and opens the next one.
  void beginFile() {
    // Saves before the number is raised, since save() builds the file name from m_lastNumber.
    if (m_document) save();
    ++m_lastNumber;
    m_document.emplace();
    m_root = m_document->createElement(QStringLiteral("DATA_CSVDATA"));
    m_document->appendChild(m_root);
  }

  // Needs an open document, so beginFile() must have run before. convert() ensures this by opening
  // a file at its first data line.
  void add(const Record& record) {
    xml::Element line = m_document->createElement(QStringLiteral("DATA_Line"));
    appendCells(line, record.cells);
    for (const QList<Cell>& subLine : record.subLines) {
      xml::Element sub = m_document->createElement(QStringLiteral("DATA_LineSub"));
      appendCells(sub, subLine);
      line.appendChild(sub);
    }
    m_root.appendChild(line);
  }

  // Writes the open document.
  void finish() {
    if (!m_document) throw Error(errors::kObjectNotSet, QStringLiteral("Keine XML-Datei begonnen"));
    save();
  }

 private:
  // The highest number of the files "<stem>_<digits>.xml" already in the folder, 0 when none: the
  // new files number on after it, so a file still waiting there is never overwritten.
  qint64 highestExistingNumber() const {
    // Matched against what follows the stem: for the stem "orders", "orders_007.xml" leaves
    // "_007.xml" and counts as 7, so the next file gets 8, while "orders_old_003.xml" does not
    // match. The limit of 15 digits keeps the number within qint64.
    const QRegularExpression numbered(QStringLiteral("^_(\\d{1,15})\\.xml$"), QRegularExpression::CaseInsensitiveOption);
    qint64 highest = 0;
    for (const QString& name : listFilesByMask(m_folder, QStringLiteral("*.*"))) {
      if (!name.startsWith(m_stem, Qt::CaseInsensitive)) continue;
      const QRegularExpressionMatch match = numbered.match(name.mid(m_stem.size()));
      if (match.hasMatch()) highest = std::max(highest, match.captured(1).toLongLong());
    }
    return highest;
  }

  void appendCells(xml::Element& parent, const QList<Cell>& cells) {
    for (const Cell& cell : cells) {
      xml::Element element = m_document->createElement(cell.name);
      element.setText(cell.value);
      parent.appendChild(element);
    }
  }

  void save() {
    // Three digits are a minimum width: 7 becomes "007", 1000 stays "1000".
    const QString name = m_stem + u'_' + QStringLiteral("%1").arg(m_lastNumber, 3, 10, QLatin1Char('0')) +
                         QStringLiteral(".xml");
    const FolderWrite written = writeNewFile(m_folder, name, m_document->toBytes(kOutputEncoding));
    if (!written.ok) throw Error(errors::kPathFileAccess, written.error);
  }

  QString m_folder;
  QString m_stem;
  qint64 m_lastNumber = 0;
  std::optional<xml::Document> m_document;
  xml::Element m_root;
};

// Raises the XML library's error when the name is no plain element name that the output's
// character set can write, before the name reaches a record, so the conversion fails at the line
// that brings it. A name cannot hold a character reference, so a letter outside ISO-8859-1 would
// make a file that does not parse; a prefix ("a:b") would need a namespace the file never declares.
class NameCheck {
 public:
  // A name is remembered only after it passed every test, so the column names that recur on each
  // line cost one lookup. The scratch document serves just to let the library judge the name; the
  // element is never attached.
  void require(const QString& name) {
    if (m_valid.contains(name)) return;
    const auto refuse = [&](const char* why) {
      throw Error(xml::kXmlFailure, QStringLiteral("Invalid XML element name: '%1' (%2)").arg(name, QLatin1String(why)));
    };
    if (name.contains(u':')) refuse("a prefix needs a namespace");
    for (const QChar c : name) {
      if (c.unicode() > 0xFF) refuse("the file is written in iso-8859-1");
    }
    m_scratch.createElement(name);
    m_valid.insert(name);
  }

 private:
  xml::Document m_scratch;
  QSet<QString> m_valid;
};

// Column numbers here are 1-based, as in the settings.
struct Grouping {
  int keyColumn = 0;
  QSet<int> subColumns;
  bool on = false;
};

Grouping groupingFromSettings() {
  Grouping grouping;
  grouping.keyColumn = oConvertHelper.toInt(Variant(cfg.CSV2XMLKeyColumn));
  // Grouping needs both settings; a key column of 0 or below turns it off even when sub columns
  // are given.
  grouping.on = !oConvertHelper.isEmpty(Variant(cfg.CSV2XMLSubColumns)) && grouping.keyColumn > 0;
  if (grouping.on) {
    for (const QString& piece : cfg.CSV2XMLSubColumns.split(u';')) {
      grouping.subColumns.insert(oConvertHelper.toInt(Variant(piece)));
    }
  }
  return grouping;
}

QString lineText(qint64 lineNumber) { return QStringLiteral("Zeile ") + QString::number(lineNumber) + QStringLiteral(": "); }

// Works with one record of lookahead: a record stays in `open` until a later line starts another,
// because only then is it known that no further line belongs to it.
void convert(const QString& csvPath, const CsvLayout& layout, const Grouping& grouping) {
  TextLineReader reader(text::normalizePath(csvPath));
  const bool utf8 = reader.firstByteEF() || cfg.XMLUTF8Convert;
  bool firstLineOfFile = true;
  // Keeps state: the first call, for the header or else the first data line, drops the three bytes
  // of the mark. They must go before decoding, so that they do not end up in the first cell or
  // column name.
  const auto decode = [&](QByteArray bytes) {
    if (firstLineOfFile && reader.startsWithBom()) bytes.remove(0, 3);
    firstLineOfFile = false;
    return utf8 ? decodeUtf8Bytes(bytes) : text::fromWin1252(bytes);
  };
  const auto split = [&](const QString& line) {
    return layout.separator ? line.split(*layout.separator) : QStringList{line};
  };

  QByteArray bytes;
  QStringList header;
  if (layout.header && reader.next(bytes)) {
    for (QString name : split(decode(bytes))) {
      // "Kunde's Nr" becomes "Kundes_Nr". The names are not checked here but when a data line uses
      // them.
      header << name.replace(u' ', u'_').remove(u'\'');
    }
  }
  const qint64 headerLines = layout.header ? 1 : 0;

  QString patternFile;  // empty: ReplacePatterns.INI in the program's folder
  NameCheck names;
  ChunkWriter writer(csvPath);
  std::optional<Record> open;
  QString groupKey;
  qint64 count = 0;
  while (reader.next(bytes)) {
    ++count;
    if (count == 1 || count % kLinesPerFile == 0) writer.beginFile();
    const QString line = decode(bytes);
    if (line.isEmpty()) continue;
    const QStringList cells = split(line);
    const qint64 lineNumber = count + headerLines;

    bool firstLineOfGroup = true;
    if (!grouping.on) {
      if (open) writer.add(*open);
      open.emplace();
    } else {
      // Guards the index below; a short line is refused only when it lacks the key column.
      if (cells.size() < grouping.keyColumn) {
        throw Error(errors::kSubscriptOutOfRange, lineText(lineNumber) + QString::number(cells.size()) +
                                                      QStringLiteral(" Spalte(n), die Schlüsselspalte ") +
                                                      QString::number(grouping.keyColumn) + QStringLiteral(" fehlt"));
      }
      const QString& key = cells[grouping.keyColumn - 1];
      // The raw cell is compared, before any replace pattern. Keys A, empty, A, B form two groups,
      // but A, B, A form three, because only neighbouring lines are joined.
      if (key.isEmpty() || key == groupKey) {
        // Only filled keys are stored in groupKey, so this happens just for lines with an empty
        // key ahead of the first group.
        if (!open) {
          throw Error(
              errors::kObjectNotSet,
              lineText(lineNumber) + QStringLiteral("die Zeile setzt eine Gruppe fort, aber es ist keine begonnen"));
        }
        firstLineOfGroup = false;
      } else {
        if (open) writer.add(*open);
        groupKey = key;
        open.emplace();
      }
    }

    QList<Cell> subLine;
    for (qsizetype i = 0; i < cells.size(); ++i) {
      const int column = static_cast<int>(i) + 1;
      // Only surplus cells are an error; a line with fewer cells than the header simply gets fewer
      // elements.
      if (layout.header && i >= header.size()) {
        throw Error(errors::kSubscriptOutOfRange, lineText(lineNumber) + QString::number(cells.size()) +
                                                      QStringLiteral(" Spalten, die Kopfzeile benennt nur ") +
                                                      QString::number(header.size()));
      }
      const QString name = layout.header ? header[i] : QStringLiteral("DATA_Column") + QString::number(column);
      names.require(name);
      Cell cell{name, gsApplyReplacePatterns(cells[i], false, patternFile)};
      // With key column 1 and sub columns 3;4, the lines "10;A;x;1" and "10;B;y;2" give one
      // DATA_Line with 10 and A and two DATA_LineSub, x with 1 and y with 2. The B is dropped, as
      // it is neither a sub column nor on the group's first line.
      if (!grouping.on) {
        open->cells << std::move(cell);
      } else if (grouping.subColumns.contains(column)) {
        subLine << std::move(cell);
      } else if (firstLineOfGroup) {
        open->cells << std::move(cell);
      }
    }
    // Added even when the line had no sub column cells, so the number of DATA_LineSub equals the
    // number of lines in the group.
    if (grouping.on) open->subLines << subLine;
  }
  // Without any data line no file was begun. A file with only empty data lines passes this test
  // and gives a document with just its root.
  if (count == 0)
    throw Error(errors::kObjectNotSet, QStringLiteral("Die Datei enthält nach der Kopfzeile keine Datenzeile"));
  // The last record has no successor to push it out. ChunkWriter saves nothing on destruction, so
  // the last file exists only through finish(), and an exception before it leaves no file for the
  // chunk in progress.
  if (open) writer.add(*open);
  writer.finish();
}

void logFailure(int number, const QString& description) {
  WriteLog(gsLogFile,
           QStringLiteral("FEHLER: CSV nach XML konvertieren ") + QString::number(number) + u'/' + description, true);
}

}  // namespace

bool gbCSV2XML(const QString& csvPath, int mode) {
  try {
    const CsvLayout layout = layoutOf(mode);
    // Read before the file is looked at, so a failure raised by the settings is logged even when
    // the CSV file is missing.
    const Grouping grouping = groupingFromSettings();
    if (!gbFileExists(csvPath) || QFileInfo(text::normalizePath(csvPath)).size() == 0) return false;
    DoEvents();
    if (gbStopRequested) return false;
    convert(csvPath, layout, grouping);
    return true;
  } catch (const Error& e) {
    logFailure(e.number(), e.description());
  } catch (const std::exception& e) {
    // Exceptions that carry no error number are logged with 0.
    logFailure(0, QString::fromLocal8Bit(e.what()));
  }
  return false;
}

}  // namespace zamo
