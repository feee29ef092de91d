/*
 * Finds or adds the address of the current order and returns its id. CreateAddress asks
 * CheckAddress first, and an id of 0 leads on to addAddress, which opens the debtor template's
 * address, draws a new id and has an AddressBuilder fill the row by walking kAddressFields. That
 * table gives each column its element, width and gap rule; the match code and the analysis flag
 * have rules of their own in the builder. The row is saved only after every column is set, and an
 * Error on the way is logged and turned into 0.
 */
#include "partners/address_creation.h"

#include "erp/lookup_support.h"
#include "erp/master_data_lookups.h"
#include "erp/user_fields.h"
#include "foundation/clock.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "partners/address_fields.h"
#include "partners/address_recognition.h"
#include "partners/partner_support.h"
#include "partners/template_accounts.h"
#include "platform/officeline/mandant.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

// Lookup and creation must use the same type, otherwise a group created for one order would not be
// found for the next.
constexpr int kAnalysisFlagGroupType = 51;

// The address of the debtor template account, read only where a value of it is needed: a
// template without an address fails at the first value asked for.
class TemplateAddress {
 public:
  explicit TemplateAddress(const QString& templateAccount) {
    // The condition text starts with the bare column name Mandant, so the table name in front of
    // it is needed: both joined tables have that column. KtoArt='D' matches the debtor template
    // that addAddress asks for.
    m_rs = mandantDatabase().openRecordset(
        QStringLiteral("SELECT KHKAdressen.* FROM KHKAdressen INNER JOIN KHKKontokorrent ON "
                       "KHKAdressen.Mandant=KHKKontokorrent.Mandant AND KHKAdressen.Adresse=KHKKontokorrent.Adresse "
                       "WHERE KHKKontokorrent.") +
            mandantCondition() + QStringLiteral(" AND KHKKontokorrent.KtoArt='D' AND KHKKontokorrent.Kto=?"),
        {Variant(templateAccount)}, ol::kOpenStatic, ol::kLockReadOnly);
  }

  Variant stored(const QString& column) const { return m_rs.value(column); }
  Variant asText(const QString& column) const { return Variant(m_rs.value(column).toText()); }

 private:
  db::Recordset m_rs;
};

// An empty city counts as already present, so no bare ", " is appended. The comparison is
// case-sensitive: "Muster, Köln" ends with "Köln", "Muster, KÖLN" does not.
bool endsWithCity(const QString& matchcode, const QString& city) {
  return city.isEmpty() || matchcode.right(city.size()) == city;
}

// Fills one new row for one kind of address. It keeps references to the template and the row, so
// both must outlive it.
class AddressBuilder {
 public:
  AddressBuilder(AddressKind kind, bool prospect, const TemplateAddress& templateAddress, db::Recordset& row)
      : m_kind(kind), m_prefix(addressPrefix(kind)), m_prospect(prospect), m_template(templateAddress), m_row(row) {}

  QString element(const char* baseName) const { return orderValue(m_prefix + QString::fromLatin1(baseName)); }

  void fill(const AddressField& field) {
    const QString column = QString::fromLatin1(field.column);
    const QString value = element(field.element);
    // Must come before the empty test, because a missing match code is built from name and city
    // and not by fillGap.
    if (column == QLatin1String("Matchcode")) {
      m_row[column] = Variant(matchcode(value, field.width));
    } else if (oConvertHelper.isEmpty(value)) {
      fillGap(field, column);
    } else if (column == QLatin1String("Auswertungskennzeichen")) {
      // The flag is cut before the group lookup, so the code checked, created and stored is the
      // same text.
      m_row[column] = analysisFlag(cutText(value, field.width));
    } else {
      m_row[column] = Variant(field.width > 0 ? cutText(value, field.width) : value);
    }
  }

 private:
  QString matchcode(QString value, int width) const {
    if (oConvertHelper.isEmpty(value)) return cutText(element("Name1") + QStringLiteral(", ") + element("City"), width);
    if (m_kind == AddressKind::Representative) {
      const QString city = element("City");
      if (!endsWithCity(value, city)) value += QStringLiteral(", ") + city;
    }
    // The cut comes after the city is appended, so a long match code loses the end of the city: 45
    // characters plus ", Köln" make 51, and the last letter is dropped at width 50.
    return cutText(value, width);
  }

  void fillGap(const AddressField& field, const QString& column) {
    switch (field.gap) {
      case AddressGap::TemplateStored:
        m_row[column] = m_template.stored(column);
        break;
      case AddressGap::TemplateText:
        m_row[column] = m_template.asText(column);
        break;
      case AddressGap::EmptyText:
        m_row[column] = Variant(QString());
        break;
      case AddressGap::Germany:
        m_row[column] = Variant(QStringLiteral("DE"));
        break;
      case AddressGap::Group:
        // Tested before the prospect flag, so a representative's address never gets "INT"; the
        // column is left unassigned.
        if (m_kind == AddressKind::Representative) break;
        m_row[column] = m_prospect ? Variant(QStringLiteral("INT")) : m_template.asText(column);
        break;
      case AddressGap::NameAndCity:  // the match code has its own rule
      case AddressGap::NotSet:
        break;
    }
  }

  // An analysis flag is kept only when its group exists or can be created; else the template's.
  Variant analysisFlag(const QString& code) const {
    const QString column = QStringLiteral("Auswertungskennzeichen");
    if (gbGroupExists(code, kAnalysisFlagGroupType, false)) return Variant(code);
    // Read without the kind's prefix, so a delivery or representative flag takes its group
    // description from the same element as the main address.
    const QString description = orderValue(QStringLiteral("AddrAnalysisFlagDescription"));
    // The fallback keeps a NULL of the template as NULL, whereas an order without any flag gets
    // the template's value as text through fillGap.
    if (oConvertHelper.isEmpty(description)) return m_template.stored(column);
    if (!gbCreateGroup(code, description, kAnalysisFlagGroupType)) return m_template.stored(column);
    WriteLog(gsLogFile, QStringLiteral("Neues Auswertungskennzeichen Adresse wurde angelegt: ") + code);
    return Variant(code);
  }

  AddressKind m_kind;
  QString m_prefix;
  bool m_prospect;
  const TemplateAddress& m_template;
  db::Recordset& m_row;
};

// Adds the address; its id, or 0 after logging the failure.
std::int32_t addAddress(AddressKind kind, bool prospect) {
  try {
    ol::Mandant& mandant = loggedInMandant();
    const QString templateAccount = gsTemplateKto(false);
    WriteLogExtended(gsLogFile, QStringLiteral("Adressenanlage - Template laden"));
    // Opened before an id is drawn, so a failing template query ends the attempt without using up
    // an id.
    const TemplateAddress templateAddress(templateAccount);

    // The query serves to open a writable recordset for addNew, not to read an address; 0 is also
    // what these functions return for "no address".
    db::Recordset row = mandant.database().openRecordset(QStringLiteral("SELECT * FROM KHKAdressen WHERE Adresse=0"),
                                                         ol::kOpenDynamic, ol::kLockOptimistic);
    row.addNew();
    row[QStringLiteral("Mandant")] = Variant::fromInt16(mandant.number());
    const std::int32_t id = mandant.nextId(QStringLiteral("KHKAdressen"), 1);
    WriteLogExtended(gsLogFile, QStringLiteral("Adressenanlage - Neue Adress-ID:") + QString::number(id));
    row[QStringLiteral("Adresse")] = Variant(static_cast<int>(id));
    row[QStringLiteral("Kategorie")] = Variant::fromInt16(0);

    AddressBuilder builder(kind, prospect, templateAddress, row);
    for (const AddressField& field : kAddressFields) {
      builder.fill(field);
      // Logged from the row and not from the order, because the stored match code may have been
      // built, extended or cut.
      if (qstrcmp(field.column, "Matchcode") == 0) {
        WriteLogExtended(
            gsLogFile, QStringLiteral("Adressenanlage - Matchcode:") + row.value(QStringLiteral("Matchcode")).toText());
      }
    }
    row[QStringLiteral("Erstkontakt")] = Variant(clock().now());
    // Every recognition search asks for Aktiv=-1, so without this value the new address would not
    // be found for the next order.
    row[QStringLiteral("Aktiv")] = Variant::fromInt16(-1);
    WriteLogExtended(gsLogFile, QStringLiteral("Adressenanlage - Datensatz speichern"));
    row.update();
    row.close();
    return id;
  } catch (const Error& error) {
    WriteLog(gsLogFile, QStringLiteral("FEHLER: Adressenanlage (CreateAddress), ") + QString::number(error.number()) +
                            u'-' + error.description());
    return 0;
  }
}

}  // namespace

std::int32_t CreateAddress(QString& accountNumber, bool delivery, bool representative, bool prospect) {
  const AddressKind kind = addressKindOf(delivery, representative);
  // The last argument asks for a debtor, so a recognised main address may replace accountNumber
  // with its debtor account. The result is also 0 when recognition is switched off or fails, and a
  // new address is then tried.
  std::int32_t id = CheckAddress(accountNumber, delivery, representative, false);
  if (id == 0) {
    // Only the main address has to pass this test; the other kinds go straight to addAddress. A
    // recognised address skips the whole block and keeps its stored columns.
    if (kind == AddressKind::Main) {
      bool anyGiven = false;
      for (const char* name : {"Name1", "Street", "ZIPCode", "City"}) {
        if (!oConvertHelper.isEmpty(orderValue(QString::fromLatin1(name)))) anyGiven = true;
      }
      if (!anyGiven) {
        WriteLog(gsLogFile,
                 QStringLiteral("FEHLER: Adressdaten unvollständig, Adressanlage nicht möglich, Bestell-Nr: ") +
                     shopOrderNumber());
        return 0;
      }
    }
    id = addAddress(kind, prospect);
    if (id == 0) return 0;
  }
  if (kind == AddressKind::Main) {
    // Runs after addAddress has saved the row, since the filter picks the stored address by its
    // id.
    UserFieldsClass(QStringLiteral("Adresse"), QStringLiteral("KHKAdressen"),
                    QStringLiteral("Adresse=") + QString::number(id));
  }
  return id;
}

}  // namespace zamo
