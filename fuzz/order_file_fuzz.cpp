// The order file reader: load a file of any bytes, then walk every order, every position and the
// serial numbers of each, reading fields as the import does.
//
// Input: the bytes of an order file.
// Properties:
// - loading and walking end, within the limits the reader sets (at most kMaxOrderChildNodes
//   orders and positions per order);
// - a field's value has no XML white space at either end (values are trimmed);
// - without a loaded file there is no order: no next order, no position, no field.
#include <QFile>
#include <QTemporaryDir>

#include "foundation/program_info.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "fuzz_support.h"
#include "transfer/order_fields.h"
#include "transfer/order_file_reader.h"
#include "transfer/order_reader_state.h"

namespace {

using zamo::fuzz::check;

bool isXmlSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

void checkTrimmed(const QString& value, const char* field) {
  check(value.isEmpty() || (!isXmlSpace(value.front()) && !isXmlSpace(value.back())), "field values are trimmed",
        QString::fromLatin1(field) + QStringLiteral(": [") + value + u']');
}

const char* const kHeadFields[] = {"TransactionID", "RefTransactionID", "DocType", "OrderDate", "Name1",
                                   "Customer",      "EMail",            "Currency"};
const char* const kPositionFields[] = {"LineNo", "ArticleNo", "Quantity", "ArticleText1", "SN"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zamo::fuzz::ensureApplication();
  static QTemporaryDir dir;
  zamo::resetFoundationState();
  zamo::setProgramFolderOverride(dir.path());
  zamo::gsLogFile = dir.filePath(QStringLiteral("fuzz.LOG"));
  zamo::cfg.XMLLogDir = dir.path();
  zamo::cfg.XMLUTF8Convert = true;
  QFile::remove(zamo::gsLogFile);

  const QString path = dir.filePath(QStringLiteral("order.xml"));
  zamo::fuzz::writeFile(path, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));

  if (zamo::XMLInit(path, QStringLiteral("order.xml"))) {
    qsizetype orders = 0;
    do {
      check(++orders <= zamo::kMaxOrderChildNodes, "the orders end");
      for (const char* name : kHeadFields) checkTrimmed(zamo::gsXMLData(QString::fromLatin1(name), false), name);
      if (!zamo::XMLFirstPos()) continue;
      qsizetype positions = 0;
      do {
        check(++positions <= zamo::kMaxOrderChildNodes, "the positions end");
        for (const char* name : kPositionFields) {
          checkTrimmed(zamo::gsXMLPosData(QString::fromLatin1(name), false, false), name);
          (void)zamo::gsXMLPosData(QString::fromLatin1(name), false, true);
        }
        (void)zamo::gsXMLSerialNumbers();
      } while (zamo::XMLNextPos());
    } while (zamo::XMLNextOrder());
  }

  zamo::resetOrderReaderState();
  check(!zamo::XMLNextOrder() && !zamo::XMLFirstPos() && zamo::gsXMLData(QStringLiteral("Name1"), false).isEmpty(),
        "without a file there is no order");
  zamo::resetFoundationState();
  return 0;
}
