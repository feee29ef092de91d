/*
 * Runs the connector calls as a fixed chain, each wrapped by exportStatement or exportValue so
 * that an error in one does not stop the rest. The file names come from gsArtExportFiles, so the
 * article export must have filled that list first. The data and the stock path each initialise the
 * connector themselves.
 */
#include "shell/connector_handover.h"

#include "foundation/file_utils.h"
#include "foundation/settings.h"
#include "shell/export_run_support.h"
#include "transfer/export_file_lists.h"
#include "transfer/plenty_connector.h"

namespace zamo {
namespace {

void initConnector() {
  exportStatement([] { gbPlentyInit(true); });
}

void handOverData() {
  exportLog(QStringLiteral("PLENTY-Connector: Update läuft ..."));
  initConnector();
  exportLog(QStringLiteral("PLENTY-Connector: Übertragung Categories ..."));
  // The fallback false makes a raising AddCategories count as failed, so the products are skipped
  // then too.
  const bool categories =
      exportValue(false, [] { return AddCategories(gsArtExportFiles[1], gsArtExportFiles[2]); });
  if (categories) {
    exportLog(QStringLiteral("PLENTY-Connector: Übertragung Products ..."));
    const bool products =
        exportValue(false, [] { return AddProducts(gsArtExportFiles[3], gsPathOf(cfg.DataDir[1])); });
    if (!products) exportLog(QStringLiteral("FEHLER: PLENTY-Connector: Products konnten nicht übetragen werden"));
  } else {
    exportLog(QStringLiteral("FEHLER: PLENTY-Connector: Categories konnten nicht übetragen werden"));
  }
  exportLog(QStringLiteral("PLENTY-Connector: Update abgeschlossen"));
}

void handOverStock() {
  exportLog(QStringLiteral("PLENTY-Connector: Lager-Update läuft ..."));
  initConnector();
  // A raising UpdateStock leaves the empty fallback, which is not "OK", so the failure line below
  // follows as well.
  const QString answer =
      exportValue(QString(), [] { return UpdateStock(gsArtExportFiles[kFirstStockProfile]); });
  if (answer.compare(QLatin1String("OK"), Qt::CaseInsensitive) != 0) {
    exportLog(QStringLiteral("FEHLER: PLENTY-Connector: ") + answer);
  }
  exportLog(QStringLiteral("PLENTY-Connector: Lager-Update abgeschlossen"));
}

}  // namespace

void handOverToConnector(bool stock) {
  if (stock) {
    handOverStock();
  } else {
    handOverData();
  }
}

}  // namespace zamo
