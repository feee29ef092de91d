#include "transfer/order_file_reader.h"

#include "transfer/order_fields.h"

#include <algorithm>
#include <exception>

#include "foundation/file_utils.h"
#include "foundation/payment_data_mask.h"
#include "foundation/log.h"
#include "foundation/program_info.h"
#include "foundation/replace_patterns.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/text/paths.h"
#include "platform/values/error.h"
#include "platform/xml/document.h"
#include "transfer/order_fields.h"
#include "transfer/order_reader_state.h"
#include "transfer/xml_clean_chars.h"
#include "transfer/xml_diagnostic_copy.h"
#include "transfer/xml_transformation.h"

namespace zamo {
namespace {

const QString kWebOrder = QStringLiteral("OLWebOrder");
const QString kOrderList = QStringLiteral("OLOrders");

// A trace line quoting order content. Trace lines exist only in the extended log, so the content
// is neither serialised nor masked while ExtendedLogging is off.
template <typename ContentFn>
void traceContent(const QString& prefix, ContentFn content) {
  if (!cfg.ExtendedLogging) return;
  WriteLogExtended(gsLogFile, prefix + maskPaymentData(content()));
}

QString xmlOf(const DocumentPtr& document) { return document ? document->xml() : QString(); }

// The elements whose values are payment data, wherever an order of the file holds them. The card
// holder's name and a contact's birth date are masked with them: they are private data that the
// contact step and the traces of the order would otherwise show.
constexpr const char* kPaymentElements[] = {"KKNummer", "DebBankAccount", "DebBankIBAN", "KKInhaber",
                                            "ContactBirthdate"};

// Tells the payment data mask the private values of `file` and the TransactionID of `order`
// (its first), so that log lines and mails mask those values and never that id.
void rememberPaymentData(const DocumentPtr& file, const DocumentPtr& order) {
  OrderPaymentData data;
  if (file) {
    for (const char* name : kPaymentElements) {
      for (const xml::Element& element : file->elementsByTagName(QString::fromLatin1(name))) {
        const QString value = element.text();
        if (value.isEmpty()) continue;
        data.values << value;
        // The traces show the order as XML, where a name such as "Berg & Co" is escaped.
        QString escaped = value;
        escaped.replace(u'&', QStringLiteral("&amp;"))
            .replace(u'<', QStringLiteral("&lt;"))
            .replace(u'>', QStringLiteral("&gt;"));
        if (escaped != value) data.values << escaped;
      }
    }
  }
  if (order) {
    const QList<xml::Element> ids = order->elementsByTagName(QStringLiteral("TransactionID"));
    if (!ids.isEmpty()) data.transactionId = ids.first().text();
  }
  setOrderPaymentData(data);
}

// The same for the current order of the loaded file.
void rememberPaymentData() {
  const OrderReaderState& state = orderReaderState();
  rememberPaymentData(state.orderFile ? state.orderFile : state.currentOrder, state.currentOrder);
}

// Reads, repairs and parses the file; null when it does not parse even after the clean-up.
DocumentPtr loadSource(const QString& path) {
  auto source = std::make_shared<xml::Document>();
  QString content = gsReadTextFile(path);
  QString patternFile = cfg.SellOrderImport.ReplacePatternsFile;

  if (cfg.XMLForceReplacePatterns) {
    WriteLogExtended(gsLogFile, QStringLiteral("XMLForceReplacePatterns mit Datei ") +
                                    cfg.SellOrderImport.ReplacePatternsFile);
    content = gsApplyReplacePatterns(content, true, patternFile);
    source->loadText(content);
    traceContent(QStringLiteral("XMLForceReplacePatterns Ergebnis: "), [&] { return content; });
  } else if (!source->loadText(content)) {
    content = gsApplyReplacePatterns(content, true, patternFile);
    source->loadText(content);
  }
  if (!source->isEmpty()) return source;

  WriteLog(gsLogFile,
           QStringLiteral("WARNUNG: XML-Datei fehlerhaft oder Format/Zeichensatz ungültig, Datei: ") + path +
               QStringLiteral(", Inhalt: ") + maskPaymentData(content),
           true);
  WriteLog(gsLogFile, QStringLiteral("XML-Datei wird auf ungültige Zeichen geprüft und bereinigt..."), false);
  content = gsXMLCleanChars(content);
  if (!source->loadText(content)) {
    WriteLog(gsLogFile,
             QStringLiteral("FEHLER: XML-Datei nach Bereinigung noch immer fehlerhaft, Datei: ") + path +
                 QStringLiteral(", Inhalt: ") + maskPaymentData(content),
             true);
    return nullptr;
  }
  WriteLog(gsLogFile,
           QStringLiteral("XML-Datei wurde bereinigt, Datei: ") + path + QStringLiteral(", Inhalt: ") +
               maskPaymentData(content),
           true);
  return source;
}

// Recognises the version of oXMLOrders and selects the first order.
bool selectFirstOrder(const QString& path, const QString& fileName) {
  OrderReaderState& state = orderReaderState();
  const xml::Document& file = *oXMLOrders;
  const xml::Element root = file.documentElement();

  if (!file.elementsByTagName(QStringLiteral("Version1.0")).isEmpty()) {
    state.version = OrderFileVersion::V1_0;
    if (root.name() != kWebOrder) return false;
    state.currentOrder = std::make_shared<xml::Document>(xml::Document::copyOf(root));
    rememberPaymentData();
    traceContent(QStringLiteral("XMLInit-WebOrder: "), [&] { return file.xml(); });
    return true;
  }

  if (!file.elementsByTagName(QStringLiteral("Version1.1")).isEmpty()) {
    state.version = OrderFileVersion::V1_1;
    if (root.name() != kOrderList) return false;
    const QList<xml::Node> orders = root.childNodes();
    if (orders.isEmpty() || orders.size() > kMaxOrderChildNodes) return false;
    state.orderFile = oXMLOrders;
    state.orders = orders;
    state.ordersTaken = 0;
    const bool selected = XMLNextOrder();
    traceContent(QStringLiteral("XMLInit-WebOrder: "), [&] { return file.xml(); });
    return selected;
  }

  WriteLog(gsLogFile, QStringLiteral("FEHLER: XML-Datei fehlerhaft falsche Versionsangabe, Datei: ") + path, true);
  writeDiagnosticCopy(fileName, QStringLiteral("_Error.xml"), oXMLOrders);
  oXMLOrders.reset();
  return false;
}

bool loadOrderFile(const QString& path, const QString& fileName) {
  const DocumentPtr source = loadSource(path);
  if (!source) return false;
  // The source is quoted before any order of it is current.
  rememberPaymentData(source, source);
  traceContent(QStringLiteral("XMLInit-SourceDoc: "), [&] { return source->xml(); });

  const QString xslFile = cfg.SellOrderImport.XSLFile;
  oXMLOrders = std::make_shared<xml::Document>();
  if (!XMLTransformation(source, oXMLOrders, xslFile)) {
    WriteLog(gsLogFile, QStringLiteral("FEHLER: XSL-Transformation fehlgeschlagen, Datei: ") + path, true);
    writeDiagnosticCopy(fileName, QStringLiteral("_Error.xml"), oXMLOrders);
    return false;
  }
  if (!xslFile.isEmpty() && cfg.ExtendedLogging) {
    traceContent(QStringLiteral("XMLTransformation-WebOrder: "), [&] { return xmlOf(oXMLOrders); });
    writeDiagnosticCopy(fileName, QStringLiteral("_Transformed.xml"), oXMLOrders);
  }
  return selectFirstOrder(path, fileName);
}

}  // namespace

bool XMLInit(const QString& path, const QString& fileName) {
  resetOrderReaderState();
  installOrderFieldAccess();
  try {
    return loadOrderFile(path, fileName);
  } catch (const std::exception&) {
    return false;
  }
}

bool XMLNextOrder() {
  OrderReaderState& state = orderReaderState();
  bool selected = false;
  try {
    if (state.version == OrderFileVersion::V1_1) {
      xml::Node node;
      while (state.ordersTaken < state.orders.size()) {
        node = state.orders.at(state.ordersTaken++);
        if (node.isElement() && node.name() == kWebOrder) break;
      }
      if (node.isElement() && node.name() == kWebOrder) {
        state.currentOrder = std::make_shared<xml::Document>(xml::Document::copyOf(node.toElement()));
        selected = true;
      }
    }
  } catch (const std::exception&) {
    selected = false;
  }
  rememberPaymentData();
  traceContent(QStringLiteral("XMLNextOrder-WebOrder: "), [&] { return xmlOf(state.currentOrder); });
  return selected;
}

}  // namespace zamo
