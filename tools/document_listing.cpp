/*
 * Turns the documents of one Mandant into lines of text by reading the head and position tables
 * through an open connection. documentListing runs listClass once per document class with that
 * class's table names. listClass appends a head line for each document and then one positionLine
 * per position, all to the same output list. The code only runs SELECT statements, and the values
 * shown, totals included, are read from the rows rather than recalculated.
 */
#include "document_listing.h"

#include "platform/db/connection.h"
#include "platform/officeline/document_tables.h"
#include "platform/values/variant.h"

namespace zamo::tools {
namespace {

const QString kUserField = QStringLiteral("USER_ZAMOWebCommerceID");

// QString::number ignores the system locale, so the decimal separator is a point on German systems
// too: 16.8 gives "16.80".
QString amount(const Variant& value) { return QString::number(value.toDouble(), 'f', 2); }

// A quantity without trailing zeros: 2, 1.5, 0.25.
QString quantity(const Variant& value) { return QString::number(value.toDouble(), 'g', 12); }

// Trimming makes a field of nothing but blanks count as empty, which the isEmpty checks and orDash
// rely on.
QString text(const Variant& value) { return value.toText().trimmed(); }

QString orDash(const QString& value) { return value.isEmpty() ? QStringLiteral("-") : value; }

// The condition 1 = 0 matches no row, so the query delivers just the column descriptions. The
// table name goes into the SQL text itself and must therefore come from the program's own table
// definitions.
bool hasColumn(db::Connection& company, const QString& table, const QString& column) {
  db::Recordset shape = company.openRecordset(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table));
  for (int i = 0; i < shape.fields().count(); ++i) {
    if (shape.field(i).name().compare(column, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

QString positionLine(db::Recordset& row) {
  const int kind = row.value(QStringLiteral("Positionsart")).toInt32();
  QString line = QStringLiteral("    ") + QString::number(row.value(QStringLiteral("Position")).toInt32()) + u' ';
  const QString name = text(row.value(QStringLiteral("Bezeichnung1")));
  switch (kind) {
    case 0:
      return line + QStringLiteral("Titel ") + name;
    case 2:
      return line + QStringLiteral("Summe = ") + amount(row.value(QStringLiteral("Gesamtpreis")));
    // A text position without a short name shows its long text; simplified() folds line breaks
    // into blanks, so the position stays on one line.
    case 3: {
      const QString longText = text(row.value(QStringLiteral("Langtext")));
      return line + QStringLiteral("Text ") + (name.isEmpty() ? longText : name).simplified();
    }
    default:
      break;
  }
  QString article = text(row.value(QStringLiteral("Artikelnummer")));
  const std::int32_t variant = row.value(QStringLiteral("AuspraegungID")).toInt32();
  // Article 100001 with variant 7 is shown as "100001/7"; 0 stands for no variant and adds
  // nothing.
  if (variant != 0) article += u'/' + QString::number(variant);
  line += orDash(article) + u' ' + name + QStringLiteral(" | ") + quantity(row.value(QStringLiteral("Menge")));
  const QString unit = text(row.value(QStringLiteral("Mengeneinheit")));
  if (!unit.isEmpty()) line += u' ' + unit;
  line += QStringLiteral(" x ") + amount(row.value(QStringLiteral("Einzelpreis")));
  const double discount = row.value(QStringLiteral("Rabatt")).toDouble();
  // A discount of 2.5 gives " -2.5%" between the unit price and the total.
  if (discount != 0) line += QStringLiteral(" -") + QString::number(discount, 'g', 6) + u'%';
  return line + QStringLiteral(" = ") + amount(row.value(QStringLiteral("Gesamtpreis")));
}

void listClass(db::Connection& company, std::int16_t mandant, const ol::DocumentTables& tables, QStringList& out) {
  // A column name cannot be bound as a parameter, so the choice is made before the SQL is built;
  // the alias ShopOrderId lets the loop below read either column alike.
  const QString idColumn = hasColumn(company, tables.heads, kUserField) ? kUserField : tables.shopOrderIdColumn;
  db::Recordset heads = company.openRecordset(
      QStringLiteral("SELECT BelID, Belegkennzeichen, Belegnummer, Belegjahr, Belegstatus, A0Empfaenger, A0Name1, "
                     "Nettobetrag, Steuerbetrag, Bruttobetrag, WKz, %1 AS ShopOrderId FROM %2 WHERE Mandant = ? "
                     "ORDER BY Belegjahr, Belegkennzeichen, Belegnummer, BelID")
          .arg(idColumn, tables.heads),
      {Variant::fromInt16(mandant)});
  for (; !heads.isEOF(); heads.moveNext()) {
    QString head = text(heads.value(QStringLiteral("Belegkennzeichen"))) + u' ' +
                   QString::number(heads.value(QStringLiteral("Belegnummer")).toInt32()) + u'/' +
                   QString::number(heads.value(QStringLiteral("Belegjahr")).toInt32());
    if (heads.value(QStringLiteral("Belegstatus")).toInt32() == 1) head += QStringLiteral(" (geparkt)");
    head += QStringLiteral(" Konto ") + orDash(text(heads.value(QStringLiteral("A0Empfaenger")))) + u' ' +
            text(heads.value(QStringLiteral("A0Name1"))) + QStringLiteral(" | netto ") +
            amount(heads.value(QStringLiteral("Nettobetrag"))) + QStringLiteral(" Steuer ") +
            amount(heads.value(QStringLiteral("Steuerbetrag"))) + QStringLiteral(" brutto ") +
            amount(heads.value(QStringLiteral("Bruttobetrag"))) + u' ' + text(heads.value(QStringLiteral("WKz"))) +
            QStringLiteral(" | Shop-Bestellung ") + orDash(text(heads.value(QStringLiteral("ShopOrderId"))));
    out.append(head);
    // Runs once per head while the heads recordset is still open; BelPosID settles the order of
    // positions with the same number.
    db::Recordset positions = company.openRecordset(
        QStringLiteral("SELECT * FROM %1 WHERE Mandant = ? AND BelID = ? ORDER BY Position, BelPosID").arg(tables.positions),
        {Variant::fromInt16(mandant), heads.value(QStringLiteral("BelID"))});
    for (; !positions.isEOF(); positions.moveNext()) out.append(positionLine(positions));
  }
}

}  // namespace

QStringList documentListing(db::Connection& company, std::int16_t mandant) {
  QStringList out;
  for (const int documentClass : {4000, 4100}) listClass(company, mandant, *ol::DocumentTables::forClass(documentClass), out);
  // Each document adds at least its head line, so an empty list means that neither class had one.
  if (out.isEmpty()) out.append(QStringLiteral("keine Belege"));
  return out;
}

}  // namespace zamo::tools
