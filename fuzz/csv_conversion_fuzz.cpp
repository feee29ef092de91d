// The CSV order conversion: convert a CSV file of any bytes in the order folder, in any mode, with
// any grouping settings, beside files still waiting there.
//
// Input: settings NUL key column NUL sub columns NUL CSV bytes. The settings' first byte chooses
// the mode (its value modulo 6: 0 and 5 make each line one cell), a second byte "1" sets
// XMLUTF8Convert.
// Properties:
// - every file the conversion writes parses as written (its declared encoding) and as the order
//   file reader first reads it (gsReadTextFile);
// - it writes nothing but "orders_<number>.xml" files into the order folder, and nothing outside
//   it (the log lies in a folder of its own);
// - a file waiting in the order folder keeps its bytes;
// - the result is true exactly when at least one file was written and no error line was logged.
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "foundation/file_utils.h"
#include "foundation/program_info.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "fuzz_support.h"
#include "platform/text/win1252.h"
#include "platform/xml/document.h"
#include "transfer/csv_order_conversion.h"

namespace {

using zamo::fuzz::check;

// Files already waiting in the order folder when a conversion starts, with their bytes.
const struct {
  const char* name;
  const char* bytes;
} kWaiting[] = {
    {"orders_001.xml", "<waiting>1</waiting>"},
    {"ORDERS_003.XML", "<waiting>3</waiting>"},
    {"orders_x.xml", "not numbered"},
};

// Every file and folder below `root`, relative to it.
QSet<QString> everything(const QString& root) {
  QSet<QString> found;
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) found.insert(QDir(root).relativeFilePath(it.next()));
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zamo::fuzz::ensureApplication();
  static QTemporaryDir dir;
  const QString orders = dir.filePath(QStringLiteral("orders"));
  const QString program = dir.filePath(QStringLiteral("program"));
  QDir(orders).removeRecursively();
  QDir(program).removeRecursively();
  QDir().mkpath(orders);
  QDir().mkpath(program);

  const QList<QByteArray> parts = zamo::fuzz::fields(data, size, 3);
  const QByteArray settings = parts[0];
  const int mode = settings.isEmpty() ? 0 : static_cast<unsigned char>(settings[0]) % 6;

  zamo::resetFoundationState();
  zamo::setProgramFolderOverride(program);
  zamo::gsLogFile = QDir(program).filePath(QStringLiteral("fuzz.LOG"));
  zamo::cfg.XMLUTF8Convert = settings.size() > 1 && settings[1] == '1';
  zamo::cfg.CSV2XMLKeyColumn = zamo::text::fromWin1252(parts[1]);
  zamo::cfg.CSV2XMLSubColumns = zamo::text::fromWin1252(parts[2]);

  for (const auto& waiting : kWaiting) zamo::fuzz::writeFile(QDir(orders).filePath(QLatin1String(waiting.name)), waiting.bytes);
  const QString csv = QDir(orders).filePath(QStringLiteral("orders.csv"));
  zamo::fuzz::writeFile(csv, parts[3]);
  const QSet<QString> before = everything(dir.path());

  const bool converted = zamo::gbCSV2XML(csv, mode);
  const bool errorLogged = zamo::gnErrorCount > 0;

  for (const auto& waiting : kWaiting) {
    check(zamo::fuzz::readFile(QDir(orders).filePath(QLatin1String(waiting.name))) == waiting.bytes, "a waiting file keeps its bytes",
          QLatin1String(waiting.name));
  }
  check(zamo::fuzz::readFile(csv) == parts[3], "the CSV file keeps its bytes");

  static const QRegularExpression output(QStringLiteral("^orders/orders_\\d{3,}\\.xml$"));
  int written = 0;
  for (const QString& entry : everything(dir.path())) {
    if (before.contains(entry) || entry == QLatin1String("program/fuzz.LOG")) continue;
    check(output.match(entry).hasMatch(), "only numbered XML files are written, into the order folder", entry);
    ++written;
    const QString path = dir.filePath(entry);
    zamo::xml::Document asWritten;
    check(asWritten.loadBytes(zamo::fuzz::readFile(path)), "a written file parses as written",
          entry + QStringLiteral(": ") + asWritten.parseError().reason);
    zamo::xml::Document asRead;
    check(asRead.loadText(zamo::gsReadTextFile(path)), "a written file parses as the order file reader reads it",
          entry + QStringLiteral(": ") + asRead.parseError().reason);
    check(asWritten.documentElement().name() == QLatin1String("DATA_CSVDATA"), "the root is DATA_CSVDATA", entry);
  }
  check(converted == (written > 0 && !errorLogged), "true exactly when files were written without an error line",
        QStringLiteral("result %1, %2 files, %3 errors").arg(converted).arg(written).arg(zamo::gnErrorCount));

  zamo::resetFoundationState();
  return 0;
}
