/*
 * Turns the account elements of an order into column values of one account row. Each rule reads
 * its element, tests or converts it, and ends in set() for an accepted value or, for most rules,
 * in keep() otherwise. The template pointer is the one switch between creating and updating:
 * keep() copies from it when it is there and does nothing when it is null. The rules for
 * representative, analysis flag and group may also create missing master data. Values only go into
 * the record set; storing the row is left to the caller.
 */
#include "partners/account_elements.h"

#include "erp/master_data_lookups.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "partners/partner_support.h"
#include "partners/representatives.h"
#include "platform/db/recordset.h"
#include "platform/values/number_text.h"

namespace zamo {
namespace {

// The lookup and the creation of a group must use the same type, or a newly created group would
// not be found by the next order that names it.
constexpr std::int32_t kCustomerGroupType = 11;
constexpr std::int32_t kSupplierGroupType = 12;
constexpr std::int32_t kAnalysisFlagGroupType = 52;

void warn(const QString& message) { WriteLog(gsLogFile, QStringLiteral("WARNUNG: ") + message); }

}  // namespace

// Neither record set is copied or owned. The prefix is fixed here, so one object serves a single
// account kind: suffix "Group" reads "DebGroup" or "KredGroup".
AccountElements::AccountElements(db::Recordset& row, db::Recordset* templateRow, bool creditor)
    : m_row(row),
      m_template(templateRow),
      m_creditor(creditor),
      m_prefix(creditor ? QStringLiteral("Kred") : QStringLiteral("Deb")) {}

QString AccountElements::element(const QString& suffix) const { return orderValue(m_prefix + suffix); }

void AccountElements::set(const QString& column, const Variant& value) { m_row[column] = value; }

// Rules call this without knowing whether they create or update; the null test here spares them
// the distinction.
void AccountElements::keep(const QString& column) {
  if (m_template) set(column, templateValue(column));
}

// There is no null test, so code outside keep() may call this only while creating an account.
Variant AccountElements::templateValue(const QString& column) const { return m_template->value(column); }

void AccountElements::text(const QString& suffix, const QString& column, int width, Absent absent) {
  const QString value = element(suffix);
  if (value.isEmpty()) {
    // Absent matters for creation alone: in an update both choices leave the stored value, since
    // keep() has no template to copy from.
    if (absent == Absent::Keep) keep(column);
    return;
  }
  set(column, Variant(width > 0 ? cutText(value, width) : value));
}

void AccountElements::integer(const QString& suffix, const QString& column) {
  const QString value = element(suffix);
  if (value.isEmpty()) return keep(column);
  set(column, Variant::fromInt16(oConvertHelper.toInt(Variant(value))));
}

void AccountElements::currency(const QString& suffix, const QString& column) {
  const QString value = element(suffix);
  if (value.isEmpty()) return keep(column);
  set(column, Variant(oConvertHelper.toCurrency(Variant(value))));
}

void AccountElements::creditLimit() {
  const QString column = QStringLiteral("Kreditlimit");
  const QString value = element(QStringLiteral("CreditLimit"));
  // Reading just the leading number lets "5000 EUR" pass as 5000. A text without one, such as
  // "none", gives 0 and so replaces the template's or stored limit instead of keeping it.
  if (value.isEmpty()) return keep(column);
  set(column, Variant(oConvertHelper.toCurrency(Variant(leadingNumber(value)))));
}

void AccountElements::reminder() {
  const QString column = QStringLiteral("Mahnwesen");
  const QString value = element(QStringLiteral("Reminder"));
  if (value.isEmpty()) return keep(column);
  const std::int16_t reminder = oConvertHelper.toInt(Variant(value));
  // "2" is written, while "3" or "-1" falls through to keep(). A text that is no number has
  // already raised in the conversion above.
  if (reminder >= 0 && reminder <= 2) return set(column, Variant::fromInt16(reminder));
  keep(column);
}

void AccountElements::priceIsGross() {
  const QString column = QStringLiteral("Preiskennzeichen");
  const QString value = element(QStringLiteral("PriceIsGross"));
  // Any number other than 0 is normalised to -1, so "1" and "5" both store -1.
  if (value.isEmpty()) return keep(column);
  set(column, Variant::fromInt16(oConvertHelper.toInt(Variant(value)) != 0 ? -1 : 0));
}

void AccountElements::costCentre(const QString& suffix, const QString& column, const QString& label) {
  const QString value = element(suffix);
  if (value.isEmpty()) return keep(column);
  // A refused value does not end in keep(): a new account then gets no cost centre at all, whereas
  // an empty element takes over the template's.
  if (gbCostCentreExists(value)) return set(column, Variant(value));
  warn(label + QStringLiteral(" '") + value + QStringLiteral("' nicht gefunden, Angabe wurde übersprungen"));
}

void AccountElements::paymentCondition() {
  const QString column = QStringLiteral("Zahlungskond");
  const QString value = element(QStringLiteral("OLPayCond"));
  // The whole text is looked up, and the cut applies only to what is stored. An unknown condition
  // is dropped without a warning.
  if (!value.isEmpty() && gbPayCondExists(value)) return set(column, Variant(cutText(value, 10)));
  keep(column);
}

void AccountElements::groupCode(const QString& suffix, const QString& column, std::int32_t groupType) {
  const QString value = element(suffix);
  if (!value.isEmpty() && gbGroupExists(value, groupType, false)) return set(column, Variant(cutText(value, 10)));
  keep(column);
}

void AccountElements::priceList(bool warnRefused) {
  const QString column = QStringLiteral("Preisliste");
  const QString value = element(QStringLiteral("Pricelist"));
  if (value.isEmpty()) return keep(column);
  // An id of 0 or below means that no price list was found for the text.
  const std::int32_t id = gnPriceListId(value);
  if (id > 0) return set(column, Variant(static_cast<int>(id)));
  if (warnRefused)
    warn(QStringLiteral("Preisliste '") + value + QStringLiteral("' nicht gefunden, Angabe wurde übersprungen"));
  keep(column);
}

void AccountElements::invoiceDebtor() {
  const QString value = element(QStringLiteral("InvoiceDebNo"));
  // Unlike most rules this one never calls keep(), so the template's invoice recipient is not
  // carried over to a new account.
  if (value.isEmpty()) return;
  if (gbDebitorExists(value)) return set(QStringLiteral("Rechnungsempfaenger"), Variant(value));
  warn(QStringLiteral("Abw. Rechnungsempfänger '") + value +
       QStringLiteral("' nicht gefunden, Angabe wurde übersprungen"));
}

void AccountElements::representative() {
  const QString column = QStringLiteral("Vertreter");
  const QString number = orderValue(QStringLiteral("Representative"));
  // A known number wins and the match code is not read. An unknown number is not reported; it
  // falls through to the match code, and without one the column is kept.
  if (!number.isEmpty() && gbRepExists(number)) return set(column, Variant(cutText(number, 10)));
  const QString matchcode = orderValue(QStringLiteral("RepMatchcode"));
  if (matchcode.isEmpty()) return keep(column);
  QString found = gsRepNoByMatchcode(matchcode);
  // Creation is tried only after the search by match code found nothing, so an existing
  // representative is reused. The returned text decides: empty means failure, anything else is
  // stored.
  if (found.isEmpty()) {
    QString newNumber;
    found = gsCreateRepresentative(newNumber);
  }
  if (found.isEmpty()) {
    warn(QStringLiteral("Vertreter-Neuanlage '") + matchcode +
         QStringLiteral("' fehlgeschlagen, Angabe wurde übersprungen"));
    return;
  }
  set(column, Variant(found));
}

void AccountElements::analysisFlag() {
  const QString column = QStringLiteral("Auswertungskennzeichen");
  const QString flag = element(QStringLiteral("AnalysisFlag"));
  if (flag.isEmpty()) return keep(column);
  // The cut comes before the lookup, so the code that is tested, created and stored is the same
  // one.
  const QString code = cutText(flag, 10);
  if (gbGroupExists(code, kAnalysisFlagGroupType, false)) return set(column, Variant(code));
  const QString description = element(QStringLiteral("AnalysisFlagDescription"));
  // Without a description no group is created, and an unknown flag ends in keep() without a
  // warning.
  if (!description.isEmpty() && gbCreateGroup(code, description, kAnalysisFlagGroupType)) {
    WriteLog(gsLogFile, QStringLiteral("Neues Auswertungskennzeichen Kontokorrent wurde angelegt: ") + code);
    return set(column, Variant(code));
  }
  keep(column);
}

void AccountElements::group(const QString& createdText) {
  const QString column = QStringLiteral("Gruppe");
  const QString value = element(QStringLiteral("Group"));
  if (value.isEmpty()) return keep(column);
  // Customer and supplier groups are separate types, so a code that exists only as a customer
  // group is unknown for a creditor.
  const std::int32_t type = m_creditor ? kSupplierGroupType : kCustomerGroupType;
  const QString code = cutText(value, 10);
  if (gbGroupExists(value, type, false)) return set(column, Variant(code));
  const QString description = element(QStringLiteral("GroupDescription"));
  // The description is tested first, so creation is attempted only when there is one; the log line
  // follows only a successful creation.
  if (!description.isEmpty() && gbCreateGroup(code, description, type)) {
    WriteLog(gsLogFile, createdText + code);
    return set(column, Variant(code));
  }
  keep(column);
}

// The condition is plain text without parameters, so the account number has to go through sqlText
// to become a literal. For address 812 it starts with "Adresse=812 AND Kto=".
QString accountUserFieldFilter(std::int32_t addressId, const QString& accountNumber) {
  return QStringLiteral("Adresse=") + QString::number(addressId) + QStringLiteral(" AND Kto=") +
         oConvertHelper.sqlText(accountNumber);
}

}  // namespace zamo
