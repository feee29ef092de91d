/*
 * Settles the taxation, EU country and VAT id in the head of a sales document and later reports a
 * taxation that does not fit the order. SetBelegTaxation takes one of two branches, the order's
 * own Taxation or the delivery address, and then lets the external EU fields override either. The
 * head must already hold the account's values and both addresses, since the branches compare them
 * and change only some fields. The flag deliveryAddressTaxation links the two entry points: set
 * when the delivery address changed the taxation, it keeps TaxationWarning silent.
 */
#include "orderimport/sales_taxation.h"

#include <QStringList>

#include "erp/tax_lookups.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/payment_data_mask.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "orderimport/order_elements.h"
#include "partners/partner_support.h"
#include "platform/officeline/document.h"
#include "platform/values/error.h"
#include "transfer/mail.h"

namespace zamo {
namespace {

void trace(const QString& line) { WriteLogExtended(gsLogFile, line); }

// Works on its own copy, because gbIsEUCountry can rewrite the country it is given; the caller's
// text stays as the order gave it.
bool isEUCountry(QString country) { return gbIsEUCountry(country); }

// Branch A: the order names the taxation itself.
void setManualTaxation(ol::DocumentHead& head) {
  const QString taxation = orderValue(QStringLiteral("Taxation"));
  const QString country = orderValue(QStringLiteral("Country"));
  const QString vatId = orderValue(QStringLiteral("EUUstID"));
  const bool vatIdGiven = orderElementGiven(QStringLiteral("EUUstID"));

  // Converted first, so a Taxation that raises leaves the EU fields of the head untouched.
  head.taxation = oConvertHelper.toInt(Variant(taxation));
  WriteLog(gsLogFile, QStringLiteral("WARNUNG: manuelle Besteuerung für Beleg angegeben: ") + taxation, true);

  // Inside the EU only 2 and 3 touch the EU fields; with any other number the country and VAT id
  // already in the head stay. With 2 and no EUUstID, the head gets the new country but keeps its
  // VAT id.
  if (isEUCountry(country)) {
    if (head.taxation == 2) {
      head.euCountry = country;
      trace(QStringLiteral("Besteuerung EU mit UstID - EULand gesetzt:") + head.euCountry);
      if (vatIdGiven) {
        head.euVatId = vatId;
        trace(QStringLiteral("Besteuerung EU mit UstID - EUUstID gesetzt:") + maskPaymentData(head.euVatId));
      }
    } else if (head.taxation == 3) {
      head.euCountry = country;
      trace(QStringLiteral("Besteuerung EU ohne UstID - EULand gesetzt:") + head.euCountry);
      head.euVatId.clear();
      trace(QStringLiteral("Besteuerung EU ohne UstID - EUUstID geleert"));
    }
    return;
  }
  // The two warnings are independent: Taxation 2 and a EUUstID with a Country outside the EU log
  // both. The taxation itself stays 2, and only the EU fields are emptied below.
  if (head.taxation == 2 || head.taxation == 3) {
    WriteLog(gsLogFile,
             QStringLiteral("WARNUNG: EU-Besteuerung angegeben: ") + taxation + QStringLiteral(", jedoch ist das Land ") +
                 country +
                 QStringLiteral(" kein EU-Land (Eintrag Lieferschwellen nicht vorhanden), EU-Land in Beleg wurde leer "
                                "gesetzt"),
             true);
  }
  if (vatIdGiven) {
    WriteLog(gsLogFile,
             QStringLiteral("WARNUNG: EUUstID angegeben: ") + maskPaymentData(vatId) + QStringLiteral(", jedoch ist das Land ") + country +
                 QStringLiteral(" kein EU-Land (Eintrag Lieferschwellen nicht vorhanden), EUUstID in Beleg wurde leer "
                                "gesetzt"),
             true);
  }
  head.euCountry.clear();
  head.euVatId.clear();
  trace(QStringLiteral("Land ist kein EU-Land (Eintrag Lieferschwellen nicht vorhanden), Felder EU-Land und EUUstID "
                       "wurden geleert"));
}

// Branch B: the account's taxation, unless the delivery address decides it.
void setDeliveryAddressTaxation(ol::Document& document, bool& deliveryAddressTaxation) {
  ol::DocumentHead& head = document.head();
  // Cleared before the checks, so each early return reports that the delivery address decided
  // nothing.
  deliveryAddressTaxation = false;
  trace(QStringLiteral("Lieferadresse abweichend prüfen"));
  if (!IsDeliveryAddressDifferent(document)) {
    trace(QStringLiteral("Lieferadresse ist nicht abweichend, Besteuerung bleibt erhalten aus Kundenstamm"));
    return;
  }
  trace(QStringLiteral("Lieferadresse ist abweichend, Besteuerung nach Lieferanschrift prüfen"));
  if (!orderElementGiven(QStringLiteral("DACountry")) || !cfg.TaxFromDeliveryAddress) return;

  const QString country = orderValue(QStringLiteral("DACountry"));
  const std::int16_t taxation =
      gnTaxationByCountry(country, orderValue(QStringLiteral("DAEUUstID")), gnOtherTemplateTaxation());
  // The flag follows a change, not the check: if the head holds 2 and the delivery country also
  // gives 2, nothing is logged and the flag stays false; if it gives 3, the head becomes 3 and the
  // flag true. The EU fields below are handled in both cases.
  if (taxation != head.taxation) {
    head.taxation = taxation;
    WriteLog(gsLogFile,
             QStringLiteral("Besteuerung nach Lieferanschrift gesetzt (") + gsTaxationName(taxation) + u')', true);
    deliveryAddressTaxation = true;
  }
  // A separate variable, since gbIsEUCountry rewrites its argument in place and the head is to
  // take the rewritten form.
  QString euCountry = country;
  if (gbIsEUCountry(euCountry)) {
    head.euCountry = euCountry;  // "GR" reads "EL" now
    if (orderElementGiven(QStringLiteral("DAEUUstID"))) head.euVatId = orderValue(QStringLiteral("DAEUUstID"));
  } else {
    head.euCountry.clear();
    head.euVatId.clear();
  }
}

// Branch C: the shop forces the EU fields.
void setExternalEUFields(ol::DocumentHead& head) {
  // Each field is overridden on its own, without looking at the taxation or at whether the country
  // is in the EU.
  if (orderElementGiven(QStringLiteral("EUCountryExternal"))) {
    head.euCountry = orderValue(QStringLiteral("EUCountryExternal"));
    WriteLog(gsLogFile,
             QStringLiteral("WARNUNG: EULand explizit gesetzt/übersteuert durch <EUCountryExternal> : ") + head.euCountry,
             true);
  }
  if (orderElementGiven(QStringLiteral("EUUstIDExternal"))) {
    head.euVatId = orderValue(QStringLiteral("EUUstIDExternal"));
    WriteLog(gsLogFile,
             QStringLiteral("WARNUNG: EUUstID explizit gesetzt/übersteuert durch <EUUstIDExternal> : ") +
                 maskPaymentData(head.euVatId),
             true);
  }
}

void mailTaxationWarning(const ol::Document& document, const QString& comparison) {
  const QString body =
      QStringList{QStringLiteral("Shop-Bestellnummer: ") + orderValue(QStringLiteral("TransactionID")),
                  QStringLiteral("Belegnummer: %1-%2").arg(document.documentYear()).arg(document.documentNumber()),
                  QStringLiteral("Kunde: ") + document.recipientAccount() + QStringLiteral(" - ") +
                      document.recipientName(),
                  comparison}
          .join(QStringLiteral("\r\n"));
  clsEMail mail;
  QString status;
  QString error;
  const QString sent =
      mail.gbSendEMail(cfg.LOGEMailAddressSender, cfg.LOGEMailAddressReceiver,
                       QStringLiteral("ZAMO Warnung: Besteuerung abweichend"), maskPaymentData(body),
                       cfg.LOGEMailSMTPServer, cfg.LOGEMailSMTPUser, cfg.LOGEMailSMTPPassword, status, error);
  // gbSendEMail answers with a text, and nothing but the exact "True" counts as sent. A failed
  // mail is only logged and changes nothing for the caller.
  if (sent == QStringLiteral("True")) {
    WriteLog(gsLogFile, QStringLiteral("EMail mit Warnung 'Besteuerung abweichend' wurde gesendet"), true);
  } else {
    WriteLog(gsLogFile,
             QStringLiteral("FEHLER: EMail mit Warnung 'Besteuerung abweichend' konnte nicht gesendet werden, Status:") +
                 status + QStringLiteral(", Fehler:") + error,
             true);
  }
}

}  // namespace

bool IsDeliveryAddressDifferent(const ol::Document& document) {
  try {
    if (oConvertHelper.toBool(Variant(orderValue(QStringLiteral("ForceDATaxationCheck"))))) return true;
  } catch (const Error&) {
    // A flag that reads as no Boolean forces nothing; the addresses still decide.
  }
  const ol::DocumentAddress& main = document.head().mainAddress;
  const ol::DocumentAddress& delivery = document.head().deliveryAddress;
  // One differing field is enough, and the comparison is exact: "Hauptstr. 1" with and without a
  // trailing blank counts as two different addresses.
  return main.name1 != delivery.name1 || main.name2 != delivery.name2 || main.name3 != delivery.name3 ||
         main.city != delivery.city || main.zipCode != delivery.zipCode || main.street != delivery.street ||
         main.country != delivery.country;
}

void SetBelegTaxation(ol::Document& document, bool& deliveryAddressTaxation) {
  if (orderElementGiven(QStringLiteral("Taxation"))) {
    setManualTaxation(document.head());
  } else {
    setDeliveryAddressTaxation(document, deliveryAddressTaxation);
  }
  // Has to come last, because both branches can set or empty the EU fields and would undo the
  // forced values.
  setExternalEUFields(document.head());
}

void TaxationWarning(const ol::Document& document, bool deliveryAddressTaxation) {
  if (cfg.TaxationWarning != 1 && cfg.TaxationWarning != 2) return;
  // Uses the order's main Country and EUUstID, not the delivery ones. A lookup that fails raises
  // here even if the flag below would have ended the check.
  const std::int16_t orderTaxation = gnTaxationByCountry(
      orderValue(QStringLiteral("Country")), orderValue(QStringLiteral("EUUstID")), gnOtherTemplateTaxation());
  const std::int16_t documentTaxation = document.head().taxation;
  if (orderTaxation == documentTaxation || deliveryAddressTaxation) return;

  const QString comparison = QStringLiteral("Besteuerung Kundenstamm/Beleg: ") + gsTaxationName(documentTaxation) +
                             QStringLiteral(" , Besteuerung Shop-Beleg-Daten: ") + gsTaxationName(orderTaxation);
  WriteLog(gsLogFile, QStringLiteral("WARNUNG: Besteuerung abweichend (") + comparison + u')', true);
  if (cfg.TaxationWarning == 2 && IsEMailConfigured()) mailTaxationWarning(document, comparison);
}

}  // namespace zamo
