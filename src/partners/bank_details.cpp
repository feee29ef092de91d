#include "partners/bank_details.h"

#include "erp/lookup_support.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/payment_data_mask.h"
#include "foundation/run_state.h"
#include "partners/partner_support.h"
#include "partners/sepa_mandate.h"
#include "platform/officeline/mandant.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

const QString kTable = QStringLiteral("KHKBankverbindungenD");
constexpr std::int16_t kBankCodeDirectory = 1;
constexpr std::int16_t kBicDirectory = 2;

QString digitsOf(const QString& text) {
  QString digits;
  for (const QChar c : text) {
    if (c.isDigit()) digits += c;
  }
  return digits;
}

// The IBAN as it is stored and compared: without blanks, in upper case.
QString normalisedIban(const QString& text) {
  QString iban;
  for (const QChar c : text) {
    if (!c.isSpace()) iban += c;
  }
  return iban.toUpper();
}

// An account number or bank code as it is compared: without blanks and, for an account number
// (`account`), without leading zeros, the form in which an IBAN holds it. Other characters stay,
// so two numbers that differ in anything else stay different.
QString comparedNumber(const QString& text, bool account) {
  QString number;
  for (const QChar c : text) {
    if (!c.isSpace() && !(account && number.isEmpty() && c == u'0')) number += c;
  }
  return number;
}

Variant flag(bool on) { return Variant::fromInt16(on ? -1 : 0); }

// The order's bank values, worked as the connection stores them.
struct BankOrder {
  QString accountNumber;
  QString bankCode;
  QString iban;
  QString bic;
  QString country;
  bool debit = false;
  bool directDebit = false;
  std::int16_t sepaDebit = 0;
  bool payment = false;
  std::int16_t mandateType = 0;  // both read only where a mandate is due
  QString mandateNumber;

  // The account values, which every line of the step quotes.
  void readAccount() {
    accountNumber = digitsOf(orderValue(QStringLiteral("DebBankAccount")));
    bankCode = digitsOf(orderValue(QStringLiteral("DebBankCode")));
    iban = normalisedIban(orderValue(QStringLiteral("DebBankIBAN")));
    bic = orderValue(QStringLiteral("DebBankBIC"));
    country = orderValue(QStringLiteral("DebBankCountry")).toUpper();
    // A German IBAN holds the bank code and the account number.
    if (!iban.isEmpty() && accountNumber.isEmpty() && bankCode.isEmpty() && iban.startsWith(QLatin1String("DE"))) {
      accountNumber = iban.right(10);
      bankCode = iban.mid(4, 8);
    }
    accountNumber = comparedNumber(accountNumber, true);
  }

  // The flags and numbers, all read before anything is written: a value the shop wrote in a form
  // that cannot be read raises here and leaves the address's connections as they were.
  void readSettings() {
    debit = oConvertHelper.toBool(orderValue(QStringLiteral("DebBankDebit")));
    directDebit = oConvertHelper.toBool(orderValue(QStringLiteral("DebBankDirectDebit")));
    sepaDebit = oConvertHelper.toInt(orderValue(QStringLiteral("DebBankSEPADebit")));
    payment = oConvertHelper.toBool(orderValue(QStringLiteral("DebBankPayment")));
    if (sepaMandate()) {
      mandateType = oConvertHelper.toInt(orderValue(QStringLiteral("DebBankSEPAMandatSingular")));
      mandateNumber = orderValue(QStringLiteral("DebBankSEPAMandatNo"));
    }
  }

  // A SEPA debit with its mandate: neither of the older debit kinds asked for.
  bool sepaMandate() const { return !debit && !directDebit && (sepaDebit == 1 || sepaDebit == 2); }

  QString matchcode() const { return QStringLiteral("Blz ") + bankCode + QStringLiteral(" Kto ") + accountNumber; }
  QString ibanMatchcode() const {
    return QStringLiteral("IBAN ") + iban + (bic.isEmpty() ? QString() : QStringLiteral(" BIC ") + bic);
  }

  // ", KontoNr: <number>, IBAN: <iban>" with both masked.
  QString maskedNumbers(const QString& separator) const {
    return QStringLiteral(", KontoNr:") + separator + maskPaymentValue(accountNumber) + QStringLiteral(", IBAN:") +
           separator + maskPaymentValue(iban);
  }
};

// The id of the address's connection that the order names; 0 when there is none. Stored values are
// compared in their normal form, as people type them into the ERP: IBANs in groups or in lower case,
// account numbers with leading zeros or blanks, bank codes in groups; the stored values themselves
// stay as typed. A connection with the order's IBAN comes first; else one with the order's account
// number and bank code, whatever IBAN it holds, which then takes the order's. An address has few
// connections, so they are all read (by the address index) and compared here.
std::int32_t findConnection(std::int32_t addressId, const BankOrder& o) {
  db::Recordset rs = mandantDatabase().openRecordset(
      QStringLiteral("SELECT Id, Konto, BLZ, IBAN FROM KHKBankverbindungenD WHERE Mandant=? AND Adresse=? ORDER BY Id"),
      {Variant::fromInt16(loggedInMandant().number()), Variant(static_cast<int>(addressId))}, ol::kOpenForwardOnly,
      ol::kLockReadOnly);
  const bool legacyGiven = !o.accountNumber.isEmpty() && !o.bankCode.isEmpty();
  std::int32_t byLegacy = 0;
  for (; !rs.isEOF(); rs.moveNext()) {
    const std::int32_t id = oConvertHelper.toLong(rs.value(0));
    if (!o.iban.isEmpty() && normalisedIban(oConvertHelper.toText(rs.value(3))) == o.iban) return id;
    if (legacyGiven && byLegacy == 0 && comparedNumber(oConvertHelper.toText(rs.value(1)), true) == o.accountNumber &&
        comparedNumber(oConvertHelper.toText(rs.value(2)), false) == o.bankCode) {
      byLegacy = id;
    }
  }
  return byLegacy;
}

// Debit and payment flags; true when the connection gets a SEPA mandate.
bool setFlags(db::Recordset& row, const BankOrder& o) {
  QString code;
  if (o.debit) {
    code = QStringLiteral("04");
  } else if (o.directDebit) {
    code = QStringLiteral("05");
  } else if (o.sepaMandate()) {
    code = QStringLiteral("99");
  }
  row[QStringLiteral("Lastschrift")] = flag(!code.isEmpty());
  row[QStringLiteral("LastschriftStandard")] = flag(!code.isEmpty());
  if (!code.isEmpty()) row[QStringLiteral("Lastschriftkennzeichen")] = Variant(code);
  if (o.payment) {
    row[QStringLiteral("Zahlung")] = flag(true);
    row[QStringLiteral("ZahlungStandard")] = flag(true);
  }
  return o.sepaMandate();
}

// The address's other connections lose their standard flags: the debit flags (and the payment
// flags with DebBankPayment) when `debits`, else the payment flags when DebBankPayment.
void resetOtherConnections(std::int32_t addressId, std::int32_t connectionId, const BankOrder& o, bool debits) {
  QString columns;
  if (debits) {
    columns = QStringLiteral("Lastschrift=0, LastschriftStandard=0");
    if (o.payment) columns += QStringLiteral(", Zahlung=0, ZahlungStandard=0");
  } else if (o.payment) {
    columns = QStringLiteral("Zahlung=0, ZahlungStandard=0");
  } else {
    return;
  }
  mandantDatabase().execute(
      QStringLiteral("UPDATE KHKBankverbindungenD SET ") + columns + QStringLiteral(" WHERE Mandant=? AND Adresse=? AND Id<>?"),
      {Variant::fromInt16(loggedInMandant().number()), Variant(static_cast<int>(addressId)),
       Variant(static_cast<int>(connectionId))});
}

db::Recordset openConnection(std::int32_t id) {
  return mandantDatabase().openRecordset(QStringLiteral("SELECT * FROM KHKBankverbindungenD WHERE Mandant=? AND Id=?"),
                                         {Variant::fromInt16(loggedInMandant().number()), Variant(static_cast<int>(id))},
                                         ol::kOpenDynamic, ol::kLockOptimistic);
}

struct Recorded {
  std::int32_t id = 0;
  bool mandate = false;
  QString country;  // as the mandate gets it
};

Recorded createConnection(std::int32_t addressId, const QString& account, BankOrder& o) {
  ol::Mandant& mandant = loggedInMandant();
  db::Recordset row = openConnection(0);
  row.addNew();
  Recorded done;
  done.id = mandant.nextId(kTable, 1);
  row[QStringLiteral("Id")] = Variant(static_cast<int>(done.id));
  row[QStringLiteral("Mandant")] = Variant::fromInt16(mandant.number());
  row[QStringLiteral("Adresse")] = Variant(static_cast<int>(addressId));
  row[QStringLiteral("Matchcode")] = Variant(o.matchcode());
  if (!o.iban.isEmpty()) row[QStringLiteral("MatchcodeIban")] = Variant(o.ibanMatchcode());
  row[QStringLiteral("Konto")] = Variant(o.accountNumber);
  row[QStringLiteral("BLZ")] = Variant(o.bankCode);
  row[QStringLiteral("IBAN")] = Variant(o.iban);
  row[QStringLiteral("Swift")] = Variant(o.bic);
  if (o.country.isEmpty()) o.country = QStringLiteral("DE");

  const QString bank = orderValue(QStringLiteral("DebBank"));
  if (!oConvertHelper.isEmpty(bank)) {
    row[QStringLiteral("Institut")] = Variant(cutText(bank, 40));
  } else if (!o.bic.isEmpty()) {
    row[QStringLiteral("Institut")] = Variant(gsBankName(o.country, kBicDirectory, o.bic).toText());
  } else if (!o.bankCode.isEmpty()) {
    row[QStringLiteral("Institut")] = Variant(gsBankName(o.country, kBankCodeDirectory, o.bankCode).toText());
  } else if (o.iban.size() > 12) {
    o.bankCode = o.iban.mid(4, 8);
    row[QStringLiteral("Institut")] = Variant(gsBankName(o.country, kBankCodeDirectory, o.bankCode).toText());
  }
  const QString comment = orderValue(QStringLiteral("DebBankComment"));
  if (!oConvertHelper.isEmpty(comment)) row[QStringLiteral("Bemerkung")] = Variant(comment);

  if (o.country == QLatin1String("DE")) {
    row[QStringLiteral("Attribut")] = Variant::fromInt16(1);
  } else if (o.country.size() == 2) {
    const QString fees = orderValue(QStringLiteral("DebBankFeeRegulation"));
    const QString kind = orderValue(QStringLiteral("DebBankTransactionType"));
    row[QStringLiteral("Attribut")] = Variant::fromInt16(2);
    row[QStringLiteral("Laenderschluessel")] = Variant(o.country);
    row[QStringLiteral("Entgeltregelung")] =
        Variant::fromInt16(oConvertHelper.isEmpty(fees) ? 0 : oConvertHelper.toInt(fees));
    row[QStringLiteral("Transaktionsart")] =
        Variant::fromInt16(oConvertHelper.isEmpty(kind) ? 1 : oConvertHelper.toInt(kind));
  } else {
    row[QStringLiteral("Attribut")] = Variant::fromInt16(1);
    WriteLog(gsLogFile,
             QStringLiteral("FEHLER: Country-Angabe (") + o.country +
                 QStringLiteral(") der Bankverbindung fehlerhaft, Länderkürzel muss 2-stellig sein, Angabe nicht "
                                "verarbeitet! Kto: ") +
                 account + o.maskedNumbers(QStringLiteral(" ")));
  }
  const QString owner = orderValue(QStringLiteral("DebBankOwner"));
  if (!oConvertHelper.isEmpty(owner)) row[QStringLiteral("Kontoinhaber")] = Variant(cutText(owner, 27));
  done.mandate = setFlags(row, o);
  row.update();
  row.close();

  // A new connection for any kind of debit becomes the address's only debit connection.
  resetOtherConnections(addressId, done.id, o, o.sepaDebit > 0 || o.directDebit || o.debit);
  done.country = o.country;
  return done;
}

Recorded updateConnection(std::int32_t addressId, std::int32_t id, const BankOrder& o) {
  db::Recordset row = openConnection(id);
  Recorded done;
  done.id = oConvertHelper.toLong(row.value(QStringLiteral("Id")));
  if (oConvertHelper.isEmpty(row.value(QStringLiteral("Matchcode")))) {
    row[QStringLiteral("Matchcode")] = Variant(o.matchcode());
  }
  if (!o.iban.isEmpty()) {
    if (row.value(QStringLiteral("IBAN")).toText() != o.iban) row[QStringLiteral("IBAN")] = Variant(o.iban);
    row[QStringLiteral("MatchcodeIban")] = Variant(o.ibanMatchcode());
  }
  if (!o.bic.isEmpty() && row.value(QStringLiteral("Swift")).toText() != o.bic) {
    row[QStringLiteral("Swift")] = Variant(o.bic);
  }
  done.mandate = setFlags(row, o);
  const QString owner = orderValue(QStringLiteral("DebBankOwnerUpdate"));
  if (!oConvertHelper.isEmpty(owner)) row[QStringLiteral("Kontoinhaber")] = Variant(cutText(owner, 27));
  row.update();
  row.close();

  resetOtherConnections(addressId, done.id, o, o.directDebit || o.debit);
  done.country = o.country;
  return done;
}

}  // namespace

bool orderHasBankDetails() {
  if (!normalisedIban(orderValue(QStringLiteral("DebBankIBAN"))).isEmpty()) return true;
  return !oConvertHelper.isEmpty(orderValue(QStringLiteral("DebBankAccount"))) &&
         !oConvertHelper.isEmpty(orderValue(QStringLiteral("DebBankCode")));
}

bool gbImportBankAccount(std::int32_t addressId, const QString& account) {
  if (!orderHasBankDetails()) return true;
  BankOrder o;
  Recorded done;
  QString message;
  try {
    o.readAccount();
    o.readSettings();
    const std::int32_t found = findConnection(addressId, o);
    if (found == 0) {
      done = createConnection(addressId, account, o);
      message = QStringLiteral("Neue Bankverbindung wurde angelegt, Kto:");
    } else {
      done = updateConnection(addressId, found, o);
      message = QStringLiteral("Bankverbindung wurde aktualisiert, Kto:");
    }
  } catch (const Error&) {
    WriteLog(gsLogFile, QStringLiteral("FEHLER: Anlage der Bankverbindung fehlgeschlagen, Kto: ") + account +
                            o.maskedNumbers(QStringLiteral(" ")));
    return false;
  }
  WriteLog(gsLogFile, message + account + QStringLiteral(", Blz:") + o.bankCode + o.maskedNumbers(QString()));
  if (done.mandate) {
    gbCreateSepaMandate(account, addressId, done.id, o.mandateNumber, o.iban, o.bic, done.country, o.sepaDebit,
                        o.mandateType);
  }
  return true;
}

Variant gsBankName(const QString& country, std::int16_t directory, const QString& key) {
  db::Recordset rs = loggedInMandant().systemDatabase().openRecordset(
      QStringLiteral("SELECT Bezeichnung FROM KHKLeitzahlen WHERE Land=? AND Verzeichnis=? AND Leitzahl=?"),
      {Variant(country), Variant::fromInt16(directory), Variant(key)}, ol::kOpenForwardOnly, ol::kLockReadOnly);
  return rs.isEOF() ? Variant(key) : rs.value(0);
}

}  // namespace zamo
