#include "orderimport/document_addresses.h"

#include <cstring>

#include "erp/import_state.h"
#include "erp/lookup_support.h"
#include "erp/tax_lookups.h"
#include "foundation/log.h"
#include "foundation/payment_data_mask.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "orderimport/order_elements.h"
#include "partners/address_fields.h"
#include "partners/address_recognition.h"
#include "partners/delivery_address_links.h"
#include "partners/partner_support.h"
#include "platform/db/recordset.h"
#include "platform/officeline/document.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_database.h"

namespace zamo {
namespace {

// The width of the address column that an order element (a base name) fills.
int widthOf(const char* element) {
  for (const AddressField& field : kAddressFields) {
    if (std::strcmp(field.element, element) == 0) return field.width;
  }
  return 0;
}

QString cut(const QString& value, const char* element) { return cutText(value, widthOf(element)); }

QString element(const QString& prefix, const char* baseName) {
  return orderValue(prefix + QString::fromLatin1(baseName));
}

bool completeGroup(const QString& prefix) {
  for (const char* baseName : {"Name1", "Street", "ZIPCode", "City"}) {
    if (!orderElementGiven(prefix + QString::fromLatin1(baseName))) return false;
  }
  return true;
}

// The address group of the order under `prefix`, each field cut and trimmed; the country is left
// to the caller.
ol::DocumentAddress orderAddress(const QString& prefix) {
  ol::DocumentAddress address;
  address.title = cut(element(prefix, "Title"), "Title");
  address.name1 = cut(element(prefix, "Name1"), "Name1");
  address.name2 = cut(element(prefix, "Name2"), "Name2");
  address.name3 = cut(element(prefix, "Name3"), "Name3");
  address.street = cut(element(prefix, "Street"), "Street");
  address.zipCode = cut(element(prefix, "ZIPCode"), "ZIPCode");
  address.city = cut(element(prefix, "City"), "City");
  return address;
}

// The order's country element under `prefix` cut to its width when given, else `fallback` as it
// is.
QString countryOr(const QString& prefix, const QString& fallback) {
  const QString name = prefix + QStringLiteral("Country");
  return orderElementGiven(name) ? cut(orderValue(name), "Country") : fallback;
}

bool differsWithoutTitle(const ol::DocumentAddress& a, const ol::DocumentAddress& b) {
  return a.name1 != b.name1 || a.name2 != b.name2 || a.name3 != b.name3 || a.street != b.street ||
         a.zipCode != b.zipCode || a.city != b.city || a.country != b.country;
}

// Step 1: the order's own address, when complete and different from the stored one.
void takeOrderAddress(ol::DocumentHead& head) {
  if (!completeGroup(QString())) return;
  const ol::DocumentAddress& main = head.mainAddress;
  if (main.zipCode == orderValue(QStringLiteral("ZIPCode")) && main.street == orderValue(QStringLiteral("Street")) &&
      main.name3 == orderValue(QStringLiteral("Name3")) && main.name2 == orderValue(QStringLiteral("Name2")) &&
      main.name1 == orderValue(QStringLiteral("Name1"))) {
    return;
  }
  ol::DocumentAddress address = orderAddress(QString());
  address.country = countryOr(QString(), gsMandantCountry());
  head.mainAddress = address;
  // The copy is cut like every value of the order; only the Mandant's country may need it.
  head.deliveryAddress = address;
  head.deliveryAddress.country = cut(address.country, "Country");
}

// Step 2, first branch: the stored delivery address that DAReferenceID names.
void takeReferencedDeliveryAddress(ol::DocumentHead& head, const QString& reference) {
  db::Recordset rs = mandantDatabase().openRecordset(
      QStringLiteral("SELECT a.Name1, a.Name2, a.LieferZusatz, a.LieferStrasse, a.LieferLand, a.LieferPLZ, a.LieferOrt, "
                     "a.Adresse FROM KHKAdressenVerweise v INNER JOIN KHKAdressen a ON a.Adresse=v.Adresse AND "
                     "a.Mandant=v.Mandant WHERE v.Mandant=%1 AND v.Kategorie=41 AND v.Funktion='*' AND "
                     "(v.Verweis LIKE ?%2 OR a.Referenz=?) ORDER BY a.Adresse")
          .arg(loggedInMandant().number())
          .arg(likeEscapeClause()),
      {Variant(likeEscaped(reference)), Variant(reference)}, ol::kOpenStatic, ol::kLockReadOnly);
  if (rs.isEOF()) {
    WriteLogExtended(gsLogFile, QStringLiteral("Lieferanschrift mit <DAReferenceID> = ") + maskPaymentData(reference) +
                                    QStringLiteral(" konnte nicht gefunden werden"));
    return;
  }
  ol::DocumentAddress& delivery = head.deliveryAddress;
  delivery.name1 = rs.value(QStringLiteral("Name1")).toText();
  delivery.name2 = rs.value(QStringLiteral("Name2")).toText();
  delivery.name3 = rs.value(QStringLiteral("LieferZusatz")).toText();
  delivery.street = rs.value(QStringLiteral("LieferStrasse")).toText();
  delivery.country = rs.value(QStringLiteral("LieferLand")).toText();
  delivery.zipCode = rs.value(QStringLiteral("LieferPLZ")).toText();
  delivery.city = rs.value(QStringLiteral("LieferOrt")).toText();
  WriteLogExtended(gsLogFile, QStringLiteral("Lieferanschrift über <DAReferenceID> ermittelt und eingetragen"));
  if (delivery.country != head.mainAddress.country) {
    WriteLog(gsLogFile,
             QStringLiteral("WARNUNG: Lieferanschrift über <DAReferenceID> ermittelt und eingetragen, abweichendes "
                            "Länderkürzel in Lieferanschrift, möglicherweise abweichende Besteuerung nicht unterstützt, "
                            "bitte prüfen"),
             true);
  }
  const std::int32_t addressId = rs.value(QStringLiteral("Adresse")).toInt32();
  if (addressId > 0) head.deliveryAddressNumber = addressId;
}

// Step 3: keep the order's delivery address with the account and link the document to it.
void storeAndLinkDeliveryAddress(ol::Document& document) {
  ol::DocumentHead& head = document.head();
  // A prospect's document carries an address number where the account would stand: a link made
  // with it would give some other account a delivery address.
  if (gbEKBeleg || document.isProspect()) return;
  if (cfg.SaveDeliveryAddress && differsWithoutTitle(head.mainAddress, head.deliveryAddress)) {
    gbCreateDeliveryAddress(document.recipientAccount());
  }
  QString account = document.recipientAccount();
  const std::int32_t addressId = CheckAddress(account, true, false, false);
  if (addressId > 0) head.deliveryAddressNumber = addressId;
}

// Step 4: a separate invoice address of a sales order.
void takeInvoiceAddress(ol::DocumentHead& head) {
  if (gbEKBeleg || !completeGroup(QStringLiteral("Inv"))) return;
  ol::DocumentAddress address = orderAddress(QStringLiteral("Inv"));
  address.country = countryOr(QStringLiteral("Inv"), cut(orderValue(QStringLiteral("Country")), "Country"));
  head.mainAddress = address;
}

}  // namespace

void SetBelegAddresses(ol::Document& document) {
  ol::DocumentHead& head = document.head();
  takeOrderAddress(head);

  const QString reference = orderValue(QStringLiteral("DAReferenceID"));
  if (orderElementGiven(QStringLiteral("DAReferenceID"))) {
    takeReferencedDeliveryAddress(head, reference);
  } else if (completeGroup(QStringLiteral("DA"))) {
    ol::DocumentAddress address = orderAddress(QStringLiteral("DA"));
    address.country = countryOr(QStringLiteral("DA"), head.mainAddress.country);
    head.deliveryAddress = address;
    storeAndLinkDeliveryAddress(document);
  }

  takeInvoiceAddress(head);
}

}  // namespace zamo
