#pragma once

#include <QString>
#include <cstdint>

#include "platform/values/variant.h"

namespace zamo {

namespace db {
class Recordset;
}

// The account elements of an order and the rules that account creation and account update share
// for them. Elements are read with the order constants mapping, behind the prefix "Deb" for a
// debtor and "Kred" for a creditor (DebCurrency, KredGroup) unless a rule says otherwise. An
// element is empty when it is missing or empty.
//
// Each rule writes its column when the element is given and accepted. Otherwise it keeps the
// column: creation copies the template account's value, the update leaves the stored one; a few
// rules leave the column unwritten in creation too (Absent::Skip), and refusals of the cost centre
// and invoice debtor tests never write. Conversions that fail and values longer than their columns
// raise to the caller (error 13, or the record set's error); so does a missing template row where a
// value is copied from it.
class AccountElements {
 public:
  // What creation does for an empty element: copy the template's value or leave the column unset.
  enum class Absent { Keep, Skip };

  // `row` is the account being written. `templateRow` is the template account of a new account,
  // positioned on its row (possibly EOF); null for an update. Both must outlive this object.
  AccountElements(db::Recordset& row, db::Recordset* templateRow, bool creditor);

  bool creditor() const { return m_creditor; }
  // "Deb" or "Kred".
  const QString& prefix() const { return m_prefix; }
  // The prefixed element.
  QString element(const QString& suffix) const;

  void set(const QString& column, const Variant& value);
  // Creation: the template's value; update: nothing.
  void keep(const QString& column);
  // The template's value (creation only).
  Variant templateValue(const QString& column) const;

  // The element's text: the first `width` characters trimmed, or in full for width 0.
  void text(const QString& suffix, const QString& column, int width, Absent absent = Absent::Keep);
  // The element as a 16-bit integer by the conversion helper.
  void integer(const QString& suffix, const QString& column);
  // The element as currency by the conversion helper.
  void currency(const QString& suffix, const QString& column);
  // CreditLimit: the number the text begins with ("." as decimal point, 0 for none), as currency.
  void creditLimit();
  // Reminder: 0, 1 and 2 are written; any other number keeps the column.
  void reminder();
  // PriceIsGross: -1 for any number but 0, else 0.
  void priceIsGross();
  // A cost centre or cost objective, in full, when gbCostCentreExists accepts it; else not
  // written, with "WARNUNG: <label> '<text>' nicht gefunden, Angabe wurde übersprungen".
  void costCentre(const QString& suffix, const QString& column, const QString& label);
  // OLPayCond: the first 10 characters, trimmed, when the payment condition exists.
  void paymentCondition();
  // A code that must be a group of `groupType` (carriers, delivery conditions): first 10
  // characters, trimmed.
  void groupCode(const QString& suffix, const QString& column, std::int32_t groupType);
  // Pricelist: the id gnPriceListId finds for the text, when above 0; a refusal keeps the column,
  // with "WARNUNG: Preisliste '<text>' nicht gefunden, Angabe wurde übersprungen" when `warn`.
  void priceList(bool warn);
  // InvoiceDebNo: in full, when an active debtor account has that number; else not written, with
  // "WARNUNG: Abw. Rechnungsempfänger '<text>' nicht gefunden, Angabe wurde übersprungen".
  void invoiceDebtor();
  // Representative and RepMatchcode (no prefix): an existing representative's number (first 10
  // characters, trimmed); else the one whose match code is RepMatchcode, or one created for it
  // (gsCreateRepresentative, representatives.h); without one, "WARNUNG: Vertreter-Neuanlage
  // '<match code>' fehlgeschlagen, Angabe wurde übersprungen" and the column is not written. With
  // neither a known number nor a match code the column is kept.
  void representative();
  // AnalysisFlag (first 10 characters, trimmed): stored when a group of type 52 has that code, or
  // after creating it with AnalysisFlagDescription ("Neues Auswertungskennzeichen Kontokorrent
  // wurde angelegt: <code>"); else kept.
  void analysisFlag();
  // Group: the first 10 characters, trimmed, when the whole text is a customer group (type 11) or
  // supplier group (12, creditors); else created with GroupDescription, logging `createdText`
  // followed by the code; else kept.
  void group(const QString& createdText);

 private:
  db::Recordset& m_row;
  db::Recordset* m_template;
  bool m_creditor;
  QString m_prefix;
};

// The WHERE condition (without the Mandant, which UserFieldsClass adds) that selects an account
// for its user-defined fields: its address and its number as an SQL literal.
QString accountUserFieldFilter(std::int32_t addressId, const QString& accountNumber);

}  // namespace zamo
