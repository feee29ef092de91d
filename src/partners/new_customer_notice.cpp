/*
 * Reports an order refused because new customers are not accepted, once in the log and once by
 * mail. A single pass over one field table builds both texts, so they share order, labels and
 * masking. The log lines are written before the mail is sent, so the customer's data is on record
 * even if sending fails. There is no handler here: an error raised while reading the order leaves
 * the function before any mail goes out.
 */
#include "partners/new_customer_notice.h"

#include <QStringList>

#include "foundation/log.h"
#include "foundation/payment_data_mask.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "partners/partner_support.h"
#include "transfer/mail.h"

namespace zamo {
namespace {

struct NoticeField {
  const char* label;
  const char* element;
  bool inLogLine;  // the mail shows every field
};

// The order of the rows is the order of the entries in both texts. A new row appears in the mail
// at once, and in the log only with its flag set.
constexpr NoticeField kNoticeFields[] = {
    {"Shop-Bestellnummer: ", "TransactionID", true},
    {"E-Mail-Adresse: ", "EMail", true},
    {"Name1: ", "Name1", true},
    {"Name2: ", "Name2", true},
    {"Name3: ", "Name3", true},
    {"Strasse: ", "Street", true},
    {"PLZ: ", "ZIPCode", true},
    {"Ort: ", "City", true},
    {"Land: ", "Country", false},
    {"Telefon: ", "AddrTelefon", false},
    {"Fax: ", "AddrFax", false},
    {"ZKD: ", "BelOLPayCond", false},
};

}  // namespace

void gbMailNoNewCustomer() {
  WriteLog(gsLogFile, QStringLiteral("WARNUNG: Option 'Keine Neukunden' ist aktiviert, Kunde (oder Lieferant) und "
                                     "Beleg wird nicht angelegt"));
  const QString transactionId = orderValue(QStringLiteral("TransactionID"));
  QStringList logEntries;
  QStringList mailLines{
      QStringLiteral("Nachfolgende Bestellung eines Neukunden wurde aufgrund der Einstellung "
                     "'Keine Neukunden' nicht importiert:")};
  for (const NoticeField& field : kNoticeFields) {
    const QString element = QString::fromLatin1(field.element);
    // The shop's order number is the notice's key, which the subject shows as well.
    const QString value =
        element == QLatin1String("TransactionID") ? transactionId : maskPaymentData(orderValue(element));
    // The labels carry their own colon and space, so "Ort: " and "Berlin" join to "Ort: Berlin"
    // without further formatting.
    const QString entry = QString::fromUtf8(field.label) + value;
    if (field.inLogLine) logEntries << entry;
    mailLines << entry;
  }
  WriteLog(gsLogFile, QStringLiteral("Daten des Neukunden: ") + logEntries.join(QStringLiteral(", ")));

  clsEMail mail;
  QString status;
  QString error;
  // The outcome comes back as text, and anything other than exactly "True" is logged as a failure
  // with the status and error filled in by the call.
  const QString sent = mail.gbSendEMail(
      cfg.LOGEMailAddressSender, cfg.LOGEMailAddressReceiver,
      QStringLiteral("ZAMO Neukunden-Bestellung wurde nicht importiert, Shop-Bestellnummer: ") + transactionId,
      mailLines.join(QStringLiteral("\r\n")), cfg.LOGEMailSMTPServer, cfg.LOGEMailSMTPUser, cfg.LOGEMailSMTPPassword,
      status, error);
  if (sent == QLatin1String("True")) {
    WriteLog(gsLogFile, QStringLiteral("EMail mit Neukunden-Info wurde gesendet"));
  } else {
    WriteLog(gsLogFile, QStringLiteral("FEHLER: EMail mit Neukunden-Info konnte nicht gesendet werden, Status:") +
                            status + QStringLiteral(", Fehler:") + error);
  }
}

}  // namespace zamo
