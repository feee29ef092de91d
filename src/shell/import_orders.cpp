// The order loop of the import run and the routes of one order: update, already imported,
// purchase and sales.

#include "erp/import_state.h"
#include "erp/master_data_lookups.h"
#include "erp/reference_reads.h"
#include "foundation/configuration.h"
#include "foundation/convert_helper.h"
#include "foundation/process_utils.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "orderimport/document_update.h"
#include "orderimport/purchase_document_import.h"
#include "orderimport/sales_document_import.h"
#include "orderimport/shop_order_id.h"
#include "partners/customer_resolution.h"
#include "partners/supplier_resolution.h"
#include "shell/import_run_support.h"
#include "statusfeedback/order_confirmation.h"
#include "transfer/order_fields.h"
#include "transfer/order_file_reader.h"

namespace zamo {
namespace {

// A head field of the current order through the order constants.
QString field(const QString& name) {
  return importValue(QString(), [&] { return gsXMLData(name, true); });
}

bool isDocType(const QString& docType, const char* value) {
  return docType.compare(QLatin1String(value), Qt::CaseInsensitive) == 0;
}

void confirmSalesOrder(const QString& orderNumber, const QString& account) {
  importStatement([&] { SetShopOrderStatus(orderNumber, account); });
}

void updateRoute(const QString& docType, const QString& transactionId) {
  const QString reference = field(QStringLiteral("RefTransactionID"));
  importLog(QStringLiteral("Beleg Update/Aktualisierung verarbeiten (DocType=") + docType +
            QStringLiteral(") , ID-Nr: ") + cfg.ShopID + transactionId + QStringLiteral(" , ReferenzID: ") + reference);
  if (reference.isEmpty()) {
    importLog(QStringLiteral(
        "FEHLER: Beleg fehlerhaft, Update/Aktualisierung nur mit Referenz möglich, RefTransactionID fehlt"));
    return;
  }
  if (!importValue(false, [] { return UpdateBelegFromOrder(gbEKBeleg); })) {
    importLog(QStringLiteral("FEHLER: Beleg Update/Aktualisierung fehlgeschlagen, ReferenzID: ") + reference);
    return;
  }
  // Purchase updates are reported through the sales confirmation as well: the shop knows the
  // reference, not the kind of document behind it.
  if (importValue(false, [&] { return SetShopOrderStatus(reference, QString()); })) {
    importLog(QStringLiteral("Beleg Update/Aktualisierung erfolgreich, ReferenzID: ") + reference);
  } else {
    importLog(QStringLiteral("FEHLER: Beleg HTTP-Update/Aktualisierung fehlgeschlagen, ReferenzID: ") + reference);
  }
}

void skipImportedOrder(const QString& transactionId) {
  if (gbEKBeleg) {
    importLog(QStringLiteral("XML-Beleg (EK-Beleg) übersprungen, wurde bereits verarbeitet, ID-Nr: ") + cfg.ShopID +
              transactionId);
    importStatement([&] { SetShopOrderStatusEK(transactionId); });
  } else {
    importLog(QStringLiteral("XML-Beleg übersprungen, wurde bereits verarbeitet, Bestell-Nr: ") + cfg.ShopID +
              transactionId);
    confirmSalesOrder(transactionId, field(QStringLiteral("DebNo")));
  }
}

void purchaseRoute(const QString& transactionId, ImportRunCounts& counts) {
  importLog(QStringLiteral("XML-Beleg (EK-Beleg) verarbeiten, ID-Nr: ") + cfg.ShopID + transactionId);
  bool newSupplier = false;
  bool addressChanged = false;
  const QString account =
      importValue(QString(), [&] { return gsImportSupplier(newSupplier, addressChanged, QString()); });
  if (account.isEmpty()) {
    importLog(QStringLiteral("FEHLER: Kreditorennummer nicht gefunden, EK-Beleg Verarbeitung nicht möglich"));
    return;
  }
  if (!importValue(false, [&] { return gbKreditorExists(account); })) {
    importLog(QStringLiteral("FEHLER: Kreditorennummer '") + account +
              QStringLiteral("' nicht gefunden, EK-Beleg Verarbeitung nicht möglich"));
    return;
  }
  if (importValue(false, [&] { return CreateEKBelegFromOrder(account, true); })) {
    ++counts.ordersProcessed;
    importLog(QStringLiteral("XML-Beleg (EK-Beleg) verarbeitet OK, Bestell-Nr: ") + cfg.ShopID + transactionId);
  } else {
    importLog(QStringLiteral("FEHLER: Beleganlage Fehlgeschlagen, Bestell-Nr: ") + cfg.ShopID + transactionId);
  }
}

void salesRoute(const QString& docType, const QString& transactionId, ImportRunCounts& counts) {
  importLog(QStringLiteral("XML-Beleg verarbeiten, Bestell-Nr: ") + cfg.ShopID + transactionId);
  // Both resolutions of a DUMMY order write these flags; the document import gets those of the
  // last one.
  bool newCustomer = false;
  bool addressChanged = false;
  QString account = importValue(QString(), [&] { return gsImportCustomer(newCustomer, addressChanged); });
  if (!account.isEmpty() && newCustomer) ++counts.newCustomers;
  // Under NoNewCustomers an unknown customer is no error of the run: the resolution has sent its
  // notice.
  if (account.isEmpty() && !cfg.NoNewCustomers) {
    importLog(QStringLiteral("FEHLER: Debitorennummer nicht gefunden oder Einmalkunde nicht definiert"));
  }

  if (isDocType(docType, "DUMMY")) {
    QString supplierAccount;
    const QString kredNoCreate = field(QStringLiteral("KredNoCreate"));
    if (importValue(std::int16_t{0}, [&] { return oConvertHelper.toInt(kredNoCreate); }) != 0) {
      const QString kredNo = field(QStringLiteral("KredNo"));
      importTrace(QStringLiteral("Kreditorenanlage/Update durch DocType=DUMMY und KredNoCreate=1 mit Angabe KredNo=") +
                  kredNo);
      supplierAccount = importValue(QString(), [&] { return gsImportSupplier(newCustomer, addressChanged, account); });
      if (supplierAccount.isEmpty()) {
        importLog(QStringLiteral("FEHLER: Kreditorenanlage/Suche fehlgeschlagen KredNo in XML:") + kredNo);
      }
    }
    if (cfg.NoDocImport && (!account.isEmpty() || !supplierAccount.isEmpty())) {
      if (importValue(false, [&] { return CreateVKBelegFromOrder(account, newCustomer, addressChanged, true); })) {
        importLog(QStringLiteral("XML-DUMMY-Beleg Rückmeldung OK, Transaction-ID: ") + transactionId);
      } else {
        importLog(QStringLiteral("FEHLER: DUMMY-Beleg Rückmeldung Fehlgeschlagen, Transaction-ID: ") + transactionId);
      }
    }
  }

  if (!account.isEmpty() && !cfg.NoDocImport) {
    if (importValue(false, [&] { return CreateVKBelegFromOrder(account, newCustomer, addressChanged, true); })) {
      ++counts.ordersProcessed;
      importLog(QStringLiteral("XML-Beleg verarbeitet OK, Bestell-Nr: ") + cfg.ShopID + transactionId);
    } else {
      importLog(QStringLiteral("FEHLER: Beleganlage Fehlgeschlagen, Bestell-Nr: ") + cfg.ShopID + transactionId);
    }
  }
}

void importOrder(ImportRunCounts& counts) {
  const QString transactionId = field(QStringLiteral("TransactionID"));
  if (transactionId.isEmpty()) {
    importLog(QStringLiteral("FEHLER: Beleg fehlerhaft, TransactionID fehlt"));
    return;
  }
  // "|" begins the status flags behind a stored shop order id: an id holding it could never take
  // its flags, and its documents would be reported under a shortened id.
  if (transactionId.contains(u'|')) {
    importLog(QStringLiteral("FEHLER: Beleg fehlerhaft, TransactionID enthält das Zeichen '|': ") + transactionId);
    return;
  }
  const QString docType = field(QStringLiteral("DocType"));
  gbEKBeleg = (docType.isEmpty() ? cfg.OLDocType : docType).startsWith(u'E', Qt::CaseInsensitive);

  if (isDocType(docType, "UPDATE") || isDocType(docType, "EKUPDATE")) {
    updateRoute(docType, transactionId);
    return;
  }

  // A check that failed has logged its error: the order is neither imported, which could store
  // it twice, nor confirmed as imported.
  const AlreadyImported imported =
      importValue(AlreadyImported::CheckFailed, [&] { return gbBelegIDVorhanden(cfg.ShopID + transactionId); });
  if (imported == AlreadyImported::CheckFailed) return;
  if (imported == AlreadyImported::Yes) {
    skipImportedOrder(transactionId);
    return;
  }

  if (gbEKBeleg) {
    purchaseRoute(transactionId, counts);
  } else {
    salesRoute(docType, transactionId, counts);
  }
}

}  // namespace

bool importOrdersOfFile(ImportRunCounts& counts) {
  for (;;) {
    importStatement([] { DoEvents(); });
    if (gbStopRequested) return false;
    importLog(QStringLiteral("XML-Beleg Start ------------------------------------------"));
    ++counts.ordersRead;
    importStatement([&] {
      // The order constants read their file for every field, and every position asks for the same
      // price lists and tax rows: within one order each is taken as first found (until this
      // program writes it).
      const IniReadingsHeld held;
      const ReferenceReadsHeld reads;
      importOrder(counts);
    });
    importLog(QStringLiteral("XML-Beleg Ende  ------------------------------------------"));
    if (!importValue(false, [] { return XMLNextOrder(); })) return true;
  }
}

}  // namespace zamo
