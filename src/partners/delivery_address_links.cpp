/*
 * Links the order's delivery address to a customer account under the next running number.
 * Recognition comes first and ends the work when it finds the address; otherwise the address is
 * created, the existing links are scanned for their highest number, and the new link is added
 * through the same recordset.
 */
#include "partners/delivery_address_links.h"

#include <algorithm>
#include <cstdint>

#include "erp/lookup_support.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "partners/address_creation.h"
#include "partners/address_recognition.h"
#include "partners/partner_support.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_database.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

constexpr std::int16_t kDeliveryAddressLink = 41;

// The running number of a Verweis: behind its last ".", else its last four characters; 0 when
// that is no number.
std::int64_t runningNumber(const QString& reference) {
  // "10001.0003" yields "0003" and so 3; without a dot, "100010007" yields its last four
  // characters and so 7. Text that is no number, or nothing behind the dot, counts as 0 and cannot
  // raise the maximum.
  const qsizetype dot = reference.lastIndexOf(u'.');
  const QString digits = dot >= 0 ? reference.mid(dot + 1) : reference.right(4);
  bool ok = false;
  const std::int64_t number = digits.toLongLong(&ok);
  return ok && number > 0 ? number : 0;
}

}  // namespace

bool gbCreateDeliveryAddress(const QString& accountNumber) {
  try {
    QString account = accountNumber;
    if (CheckAddress(account, true, false, false) != 0) return true;
    // Recognition may have changed the copy, so creation starts again from the caller's number.
    account = accountNumber;
    const std::int32_t addressId = CreateAddress(account, true, false, false);
    if (addressId <= 0) return true;

    ol::Mandant& mandant = loggedInMandant();
    db::Recordset links = mandant.database().openRecordset(
        QStringLiteral("SELECT * FROM KHKAdressenVerweise WHERE Verweis LIKE ?") + likeEscapeClause() +
            QStringLiteral(" ORDER BY Verweis DESC"),
        {Variant(likeEscaped(accountNumber) + u'%')}, ol::kOpenDynamic, ol::kLockOptimistic);
    std::int64_t last = 0;
    // The first row is not enough although the rows are sorted: Verweis sorts as text, which puts
    // "10001.9999" ahead of "10001.10000". Hence each row is read and the largest number kept.
    for (; !links.isEOF(); links.moveNext()) {
      last = std::max(last, runningNumber(links.value(QStringLiteral("Verweis")).toText()));
    }
    links.addNew();
    links[QStringLiteral("Mandant")] = Variant::fromInt16(mandant.number());
    links[QStringLiteral("Adresse")] = Variant(static_cast<int>(addressId));
    links[QStringLiteral("Kategorie")] = Variant::fromInt16(kDeliveryAddressLink);
    links[QStringLiteral("Funktion")] = Variant(QStringLiteral("*"));
    links[QStringLiteral("Eigentuemer")] = Variant::fromInt16(-1);
    // Four digits are a minimum width: 3 in use gives ".0004", 9999 in use gives ".10000".
    links[QStringLiteral("Verweis")] =
        Variant(accountNumber + u'.' + QStringLiteral("%1").arg(last + 1, 4, 10, QLatin1Char('0')));
    links.update();
    WriteLog(gsLogFile, QStringLiteral("Neue Lieferadresse angelegt: ") + links.value(QStringLiteral("Verweis")).toText());
    links.close();
    return true;
  } catch (const Error& error) {
    // The document import does not look at the result: without this line a delivery address that
    // was to be kept with the customer would be lost unseen.
    WriteLog(gsLogFile, QStringLiteral("FEHLER: Lieferadresse anlegen (gbCreateDeliveryAddress), ") +
                            QString::number(error.number()) + u'-' + error.description());
    return false;
  }
}

}  // namespace zamo
