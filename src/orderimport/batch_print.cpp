/*
 * Takes a stored document through batch printing in a fixed sequence: find the process, prepare
 * its print marks, advance the print state. A step runs only when the one before it succeeded. The
 * order's PrintProcess is read here just to decide whether printing is configured and which
 * warning fits; the process lookup itself receives the document type and side, not the name.
 */
#include "orderimport/batch_print.h"

#include "erp/batch_printing.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "orderimport/order_elements.h"
#include "partners/partner_support.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

constexpr bool kExtendedPrintControl = true;

// The wording follows the source of the name: an order element outranks the setting, so an order
// naming a process gets the first line even when the setting is AUTO.
void warnNoProcess(const QString& printProcess, const QString& docType) {
  QString line;
  if (!printProcess.isEmpty()) {
    line = QStringLiteral("WARNUNG: Stapel-Druckprozess nicht gefunden (aus XML-Datei) ") + printProcess +
           QStringLiteral(" für Belegart ") + docType;
  } else if (cfg.OLPrintProcess.toUpper() == QStringLiteral("AUTO")) {
    // With AUTO there is no configured name to report, so the line names the document type alone.
    line = QStringLiteral("WARNUNG: Kein Stapel-Druckprozess definiert für Belegart/Belegkennzeichen ") + docType;
  } else {
    line = QStringLiteral("WARNUNG: Stapel-Druckprozess nicht gefunden ") + cfg.OLPrintProcess +
           QStringLiteral(" für Belegart ") + docType;
  }
  WriteLog(gsLogFile, line, true);
}

}  // namespace

bool PrintBelegToBatch(std::int32_t documentId, const QString& docType, bool sales) {
  const QString printProcess = orderElementGiven(QStringLiteral("PrintProcess")) ? orderValue(QStringLiteral("PrintProcess")) : QString();
  if (oConvertHelper.isEmpty(Variant(cfg.OLPrintProcess)) && printProcess.isEmpty()) return false;
  try {
    const std::int32_t process = gnBatchPrintProcess(docType, sales, kExtendedPrintControl);
    // Process number 0 means nothing was found; it must not reach the preparation call.
    if (process == 0) {
      warnNoProcess(printProcess, docType);
      return false;
    }
    if (!gbPrepareBatchPrint(documentId, process, sales, kExtendedPrintControl)) {
      WriteLog(gsLogFile, QStringLiteral("FEHLER: Stapeldruck konnte nicht initialisiert werden"), true);
      return false;
    }
    gbAdvancePrintState(documentId, sales, kExtendedPrintControl);
    return true;
  } catch (const Error&) {
    return false;
  }
}

}  // namespace zamo
