/*
 * Works out an article line's tax code in three steps on the Mandant's connection. It first
 * settles the country key, then reads the class's code under that key, and last checks from which
 * date the code is valid. Only the last step depends on the date, and it can swap the code for its
 * predecessor.
 */
#include "platform/officeline/tax_code.h"

#include "platform/officeline/mandant.h"

namespace zamo::ol {
namespace {

Variant firstValue(db::Connection& connection, const QString& sql, const QList<Variant>& parameters) {
  db::Recordset rs = connection.openRecordset(sql, parameters);
  return rs.isEOF() ? Variant() : rs.value(0);
}

}  // namespace

std::int16_t articleTaxCode(Mandant& mandant, std::int16_t taxClass, std::int16_t taxation, const QString& euCountry,
                            const QDateTime& date) {
  db::Connection& connection = mandant.database().connection();
  QString key = firstValue(connection, QStringLiteral("SELECT Kurzbezeichnung FROM KHKBesteuerungsarten WHERE Nummer = ?"),
                           {Variant::fromInt16(taxation)})
                    .toText();
  // A taxation number without a row, or with an empty short name, is treated as home.
  if (key.isEmpty()) key = QStringLiteral("*");
  if (key == QLatin1String("*O") && !euCountry.isEmpty()) {
    const QString country = euCountry.compare(QLatin1String("GR"), Qt::CaseInsensitive) == 0 ? QStringLiteral("EL") : euCountry;
    const bool exceeded =
        firstValue(connection, QStringLiteral("SELECT Ueberschreitung FROM KHKLieferschwellen WHERE Mandant = ? AND Land = ?"),
                   {Variant::fromInt16(mandant.number()), Variant(country)})
            .toBool();
    const bool countryRow = !firstValue(connection,
                                        QStringLiteral("SELECT Lieferung FROM KHKSteuerklassen WHERE Steuerklasse = ? AND Land = ?"),
                                        {Variant::fromInt16(taxClass), Variant(country)})
                                 .isEmpty();
    // Both conditions must hold, otherwise the key stays "*O". Without the row check, a class that
    // has no rate for the country would end up with code 0.
    if (exceeded && countryRow) key = country;
  }
  const std::int16_t code =
      firstValue(connection, QStringLiteral("SELECT Lieferung FROM KHKSteuerklassen WHERE Steuerklasse = ? AND Land = ?"),
                 {Variant::fromInt16(taxClass), Variant(key)})
          .toInt16();
  db::Recordset validity = connection.openRecordset(
      QStringLiteral("SELECT GueltigAb, AltBuchenAuf FROM KHKSteuertabelle WHERE Steuercode = ?"), {Variant::fromInt16(code)});
  // The comparison is strict: a code valid from 1 January gives its predecessor for 31 December
  // and itself from 1 January on. The predecessor is returned without looking at its own validity.
  if (!validity.isEOF() && date.isValid() && !validity.value(0).isBlank() && validity.value(0).toDateTime() > date &&
      validity.value(1).toInt16() > 0) {
    return validity.value(1).toInt16();
  }
  return code;
}

}  // namespace zamo::ol
