/*
 * Keeps the contact persons of a stored address in line with the current order. gbUpdateContact
 * checks the address, works out the contact's name and number, and then takes one of two paths:
 * updateContact finds or creates a contact and lets ContactFields copy the order's elements into
 * it, while recordCardHolder only adds the card holder when no such contact exists. Both paths
 * read the order through orderValue and store into the same table. The helpers let errors pass up
 * to gbUpdateContact, which logs them and returns false.
 */
#include "partners/contact_persons.h"

#include "erp/lookup_support.h"
#include "erp/user_fields.h"
#include "foundation/convert_helper.h"
#include "foundation/date_helper.h"
#include "foundation/log.h"
#include "foundation/payment_data_mask.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "partners/address_recognition.h"
#include "partners/partner_support.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_database.h"
#include "platform/values/date_text.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

// Used for the lookup, the new numbers and the user-defined fields; the SELECT texts below spell
// the table name out themselves, so a change of table has to reach both.
const QString kContacts = QStringLiteral("KHKAnsprechpartner");

bool given(const QString& value) { return !oConvertHelper.isEmpty(value); }

// The order's card holder and birth date count as its payment data (payment_data_mask.h): every
// line of this step masks them.
void logLine(const QString& text) { WriteLog(gsLogFile, maskPaymentData(text)); }
void traceLine(const QString& text) { WriteLogExtended(gsLogFile, maskPaymentData(text)); }

// The last four characters appear only when the number is longer than that, so a short value is
// not shown whole: "12345678" gives "Karteninhaber XX5678", "5678" gives "Karteninhaber".
QString cardHolderPosition() {
  const QString cardNumber = orderValue(QStringLiteral("KKNummer"));
  if (cardNumber.size() <= 4) return QStringLiteral("Karteninhaber");
  return QStringLiteral("Karteninhaber XX") + cardNumber.right(4);
}

// The contact's own mail address, else the customer's; empty when the order has neither.
QString mailAddress() {
  const QString contactMail = orderValue(QStringLiteral("ContactEMail"));
  return given(contactMail) ? contactMail : orderValue(QStringLiteral("EMail"));
}

bool addressExists(std::int32_t addressId) {
  return given(firstValue(QStringLiteral("Adresse"), QStringLiteral("KHKAdressen"),
                          mandantCondition() + QStringLiteral(" AND Adresse=") + QString::number(addressId),
                          QStringLiteral("Adresse"))
                   .toText());
}

// The ContactID when it names a contact of this address, else 0: a contact of another address is
// never touched through its number.
std::int32_t contactOfAddress(std::int32_t addressId) {
  const std::int32_t number = oConvertHelper.toLong(orderValue(QStringLiteral("ContactID")));
  if (number <= 0) return 0;
  // The search goes by number alone and the owner is compared afterwards: if contact 57 belongs to
  // address 12, a call for address 10 gives 0 and the caller falls back to the name.
  const Variant owner = firstValue(QStringLiteral("Adresse"), kContacts,
                                   mandantCondition() + QStringLiteral(" AND Nummer=") + QString::number(number),
                                   QStringLiteral("Nummer"));
  return oConvertHelper.toLong(owner) == addressId ? number : 0;
}

// Writes the order's contact elements into the current row of `row`.
class ContactFields {
 public:
  explicit ContactFields(db::Recordset& row) : m_row(row) {}

  // Only assigns to the row: the caller must have it on a record or call addNew before, and call
  // update after.
  void fill() {
    // Written without a condition, unlike the columns that go through marked(): an order with
    // neither mail element puts an empty text here.
    m_row[QStringLiteral("EMail")] = Variant(mailAddress());
    if (given(orderValue(QStringLiteral("KKInhaber")))) {
      m_row[QStringLiteral("Position")] = Variant(cardHolderPosition());
    } else {
      marked("Position", "ContactPosition");
    }
    marked("Anrede", "ContactTitle");
    marked("Vorname", "ContactPrename");
    // Two spellings of the element are accepted; ContactSurename is read only when ContactSurname
    // is empty.
    marked("Nachname", given(orderValue(QStringLiteral("ContactSurname"))) ? "ContactSurname" : "ContactSurename");
    marked("Telefon", "ContactTelefon");
    marked("Telefax", "ContactFax");
    marked("Mobilfunk", "ContactMobil");
    marked("Gruppe", "ContactGroup");
    marked("Abteilung", "ContactDepartment");
    marked("Briefanrede", "ContactBriefness");
    marked("ZuHaendenText", "ContactTotext");
    birthDate();
    marked("Memo", "ContactMemo");
  }

 private:
  // An empty element keeps the column; the clear marker empties it.
  void marked(const char* column, const char* element) {
    const QString value = orderValue(QString::fromLatin1(element));
    if (!given(value)) return;
    m_row[QString::fromLatin1(column)] = Variant(gbIsEmptyMarker(value) ? QString() : value);
  }

  // The day only; a text that names no date keeps what is stored.
  void birthDate() {
    const QString value = orderValue(QStringLiteral("ContactBirthdate"));
    const QString column = QStringLiteral("Geburtsdatum");
    if (!given(value)) return;
    if (gbIsEmptyMarker(value)) {
      // Null, where marked() would write an empty text, because an empty text is no date.
      m_row[column] = Variant::null();
    } else if (oDateHelper.isDate(Variant(value))) {
      m_row[column] = Variant(makeDateTime(oDateHelper.toDate(Variant(value)).date()));
    }
  }

  db::Recordset& m_row;
};

// Needs a positive number or a name, which gbUpdateContact makes sure of. The number, already
// confirmed as belonging to this address, takes precedence over the name in the search. When no
// row matches, a new contact is created; either way the order's elements are then filled in.
void updateContact(std::int32_t addressId, std::int32_t number, const QString& nameElement, const QString& name) {
  ol::Mandant& mandant = loggedInMandant();
  QString sql = QStringLiteral("SELECT * FROM KHKAnsprechpartner WHERE ") + mandantCondition() +
                QStringLiteral(" AND Adresse=?");
  QList<Variant> parameters{Variant(static_cast<int>(addressId))};
  if (number > 0) {
    traceLine(QStringLiteral("Ansprechpartnerupdate: Suche über ContactID=") + QString::number(number));
    sql += QStringLiteral(" AND Nummer=?");
    parameters << Variant(static_cast<int>(number));
  } else {
    traceLine(QStringLiteral("Ansprechpartnerupdate: Suche über ContactNode ") + nameElement + u'=' + name);
    sql += QStringLiteral(" AND Ansprechpartner=?");
    parameters << Variant(name);
  }
  // Of several contacts with the same name, the one with the lowest number is updated.
  db::Recordset row = mandant.database().openRecordset(sql + QStringLiteral(" ORDER BY Nummer"), parameters,
                                                       ol::kOpenDynamic, ol::kLockOptimistic);
  std::int32_t contact = 0;
  if (row.isEOF()) {
    traceLine(QStringLiteral("Ansprechpartnerupdate: Kein Ansprechpartnber gefunden - Neuanlage Asp:") + name);
    contact = mandant.nextId(kContacts, 1);
    row.addNew();
    row[QStringLiteral("Mandant")] = Variant::fromInt16(mandant.number());
    row[QStringLiteral("Adresse")] = Variant(static_cast<int>(addressId));
    row[QStringLiteral("Nummer")] = Variant(static_cast<int>(contact));
    row[QStringLiteral("Ansprechpartner")] = Variant(name);
  } else {
    contact = oConvertHelper.toLong(row.value(QStringLiteral("Nummer")));
    // The order's spelling wins, also where the database saw no difference.
    if (!name.isEmpty() && name != row.value(QStringLiteral("Ansprechpartner")).toText()) {
      row[QStringLiteral("Ansprechpartner")] = Variant(name);
    }
  }
  ContactFields(row).fill();
  row.update();
  row.close();
  // The filter finds the contact by its number, so a new row has to be saved before this runs.
  UserFieldsClass(QStringLiteral("Ansprechpartner"), kContacts,
                  QStringLiteral("Adresse=") + QString::number(addressId) + QStringLiteral(" AND Nummer=") +
                      QString::number(contact));
  logLine(QStringLiteral("Ansprechpartnerupdate XML, Ansprechpartnerstammdaten wurden angelegt/aktualisiert: ") +
          name + u',' + orderValue(QStringLiteral("EMail")));
}

// Adds the card holder as a contact unless the address has one whose name fits; an existing
// contact is left as it is. The name is compared as a lower-case pattern, so a holder "MUSTER-BAU
// GmbH" becomes "muster%bau%gmbh" and finds the stored "Muster Bau GmbH". The escape clause is
// needed because gsLikePattern escapes wildcard characters that occur in the name itself.
void recordCardHolder(std::int32_t addressId) {
  const QString holder = orderValue(QStringLiteral("KKInhaber"));
  if (!given(holder)) return;
  ol::Mandant& mandant = loggedInMandant();
  db::Recordset row = mandant.database().openRecordset(
      QStringLiteral("SELECT * FROM KHKAnsprechpartner WHERE ") + mandantCondition() +
          QStringLiteral(" AND Adresse=? AND LOWER(Ansprechpartner) LIKE ?") + likeEscapeClause(),
      {Variant(static_cast<int>(addressId)), Variant(gsLikePattern(holder, false))}, ol::kOpenDynamic,
      ol::kLockOptimistic);
  if (row.isEOF()) {
    const QString mail = mailAddress();
    row.addNew();
    row[QStringLiteral("Mandant")] = Variant::fromInt16(mandant.number());
    row[QStringLiteral("Adresse")] = Variant(static_cast<int>(addressId));
    row[QStringLiteral("Nummer")] = Variant(static_cast<int>(mandant.nextId(kContacts, 1)));
    row[QStringLiteral("Ansprechpartner")] = Variant(holder);
    row[QStringLiteral("Position")] = Variant(cardHolderPosition());
    row[QStringLiteral("EMail")] = Variant(mail);
    row.update();
    logLine(QStringLiteral("Ansprechpartnerupdate XML, Kontoinhaber wurde eingetragen: ") + holder + u',' + mail);
  } else {
    traceLine(QStringLiteral("Ansprechpartner KKInhaber=") + holder +
              QStringLiteral(" bereits vorhanden, keine Neuanlage erfolgt"));
  }
  row.close();
}

}  // namespace

bool gbUpdateContact(std::int32_t addressId) {
  try {
    if (!addressExists(addressId)) {
      logLine(QStringLiteral("FEHLER: Ansprechpartner anlegen/update, Adresse nicht gefunden, Bestell-Nr: ") +
              shopOrderNumber());
      return false;
    }
    // The setting names the order element that holds the contact's name; Name2 serves when the
    // setting is empty.
    const QString nameElement = given(cfg.ContactXMLNode) ? cfg.ContactXMLNode : QStringLiteral("Name2");
    const QString name = orderValue(nameElement);
    const std::int32_t number = contactOfAddress(addressId);
    // With UpdateContactData off, or with neither a confirmed number nor a name, only the card
    // holder is recorded. On the other path the card holder adds no contact of its own and shows
    // only in the position column.
    if (cfg.UpdateContactData && (number > 0 || given(name))) {
      updateContact(addressId, number, nameElement, name);
    } else {
      recordCardHolder(addressId);
    }
    return true;
  } catch (const Error& error) {
    // Customer resolution goes on without looking at the result: without this line a contact
    // that was to be kept would be lost unseen.
    logLine(QStringLiteral("FEHLER: Ansprechpartner anlegen/update (gbUpdateContact), ") +
            QString::number(error.number()) + u'-' + error.description() + QStringLiteral(", Bestell-Nr: ") +
            shopOrderNumber());
    return false;
  }
}

}  // namespace zamo
