/*
 * Carries the order's payment terms and card data into the payment entries of the document. Both
 * public functions walk the entries, which count from 1, and change only those that qualify:
 * flagged ones for the terms, credit card conditions for the card data. Order values are read as
 * text and converted or cut to width on the way.
 */
#include "orderimport/payment_terms.h"

#include "erp/master_data_lookups.h"
#include "foundation/convert_helper.h"
#include "foundation/date_helper.h"
#include "foundation/log.h"
#include "foundation/payment_data_mask.h"
#include "foundation/run_state.h"
#include "orderimport/position_support.h"
#include "partners/partner_support.h"
#include "platform/officeline/document.h"
#include "platform/values/date_text.h"

namespace zamo {
namespace {

constexpr int kCardCompanyWidth = 50;
constexpr int kCardNumberWidth = 20;
constexpr int kCardHolderWidth = 50;
constexpr int kApprovalCodeWidth = 20;

// Put in front of a number of days: NetDays "30" is stored as "1;30".
const QString kDayKind = QStringLiteral("1;");

// The day of ValDate when it names a valid date (a time of day falls away), else the document date.
QDateTime valueDate(const ol::Document& document) {
  const QString text = orderValue(QStringLiteral("ValDate"));
  // A missing or unreadable ValDate falls back to the document date without a warning.
  if (positions::isGiven(text) && oDateHelper.isDate(Variant(text))) {
    return makeDateTime(oDateHelper.toDate(Variant(text)).date());
  }
  return document.head().date;
}

}  // namespace

void SetBelegPaymentTerms(ol::Document& document) {
  const QString netDays = orderValue(QStringLiteral("NetDays"));
  const QString discountDays = orderValue(QStringLiteral("SktoDays"));
  const QString discount = orderValue(QStringLiteral("Skto"));
  const QDateTime date = valueDate(document);
  ol::PaymentEntries& entries = document.paymentEntries();
  for (int i = 1; i <= entries.count(); ++i) {
    ol::PaymentEntry& entry = entries.item(i);
    if (!entry.flag) continue;
    // Without NetDays the entry keeps its days and discount, even if SktoDays and Skto are given.
    if (positions::isGiven(netDays)) {
      entry.netDays = kDayKind + netDays;
      // A discount needs both its days and its percentage. If one is missing, "1;0" and zero
      // percent replace whatever the entry held, so no old discount survives beside the new net
      // days.
      if (positions::isGiven(discountDays) && positions::isGiven(discount)) {
        entry.discountDays = kDayKind + discountDays;
        entry.discountPercent = oConvertHelper.toCurrency(Variant(discount));
      } else {
        entry.discountDays = kDayKind + QStringLiteral("0");
        entry.discountPercent = Currency();
      }
    }
    // Set for flagged entries even when the order names no NetDays.
    entry.valueDate = date;
  }
  // Comes after the loop, so that the document takes over the finished entries.
  document.takeOverPaymentEntries(true, true);
}

void SetBelegCreditCard(ol::Document& document) {
  ol::PaymentEntries& entries = document.paymentEntries();
  for (int i = 1; i <= entries.count(); ++i) {
    ol::PaymentEntry& entry = entries.item(i);
    if (!gbPayCondIsCreditCard(Variant(entry.paymentCondition))) continue;
    const QString company = cutText(orderValue(QStringLiteral("KKGesellschaft")), kCardCompanyWidth);
    // Searched with the name already cut to 50 characters, the same text that is stored if no code
    // is found.
    const QString code = gsFindCardCompany(Variant(company));
    if (code.isEmpty()) {
      entry.cardCompany = company;
      WriteLog(gsLogFile,
               QStringLiteral("WARNUNG: Kreditkarte '") + maskPaymentData(company) +
                   QStringLiteral("' in Office Line nicht gefunden"),
               true);
    } else {
      entry.cardCompany = code;
    }
    entry.cardNumber = cutText(orderValue(QStringLiteral("KKNummer")), kCardNumberWidth);
    entry.cardValidity = oConvertHelper.toInt(Variant(orderValue(QStringLiteral("KKGueltigkeit"))));
    entry.cardHolder = cutText(orderValue(QStringLiteral("KKInhaber")), kCardHolderWidth);
    entry.approvalCode = cutText(orderValue(QStringLiteral("KKGenehmigung")), kApprovalCodeWidth);
  }
}

}  // namespace zamo
