/*
 * Turns a profile's data configuration file into the SELECT that an order-status export runs.
 * BuildOrderStatusExportSql reads the lines once and sorts them into column items, a filter, an
 * UPDATE line or a free statement. builtStatement assembles the query from the join fragments,
 * with forTables setting the table prefix; a free statement only gets its Mandant number. The
 * UPDATE line and the mode leave through two globals, which describe the latest build alone.
 */
#include "exports/order_status_export_sql.h"

#include <QStringList>

#include "erp/lookup_support.h"
#include "foundation/file_utils.h"
#include "platform/officeline/mandant.h"
#include "transfer/data_config_file.h"
#include "transfer/sql_template.h"
#include "transfer/template_text.h"

namespace zamo {

QString gsOrderStatusUpdateSql;
bool gbOrderStatusFreeSelect = false;

namespace {

// The joins from the processes down to the positions and their articles; "KHK??" stands for KHKVK
// (sales) or KHKEK (purchase).
const char* const kProcessJoins =
    " FROM KHK??BelegeVorgaenge With(ReadUncommitted) INNER JOIN KHK??Vorgaenge With(ReadUncommitted) ON "
    "KHK??BelegeVorgaenge.Mandant=KHK??Vorgaenge.Mandant AND "
    "KHK??BelegeVorgaenge.VorID=KHK??Vorgaenge.VorID "
    "INNER JOIN KHK??Belege With(ReadUncommitted) ON "
    "KHK??BelegeVorgaenge.Mandant=KHK??Belege.Mandant AND "
    "KHK??BelegeVorgaenge.BelID=KHK??Belege.BelID "
    "INNER JOIN KHK??VorgaengePositionen With(ReadUncommitted) ON "
    "KHK??Vorgaenge.Mandant=KHK??VorgaengePositionen.Mandant AND "
    "KHK??Vorgaenge.VorID=KHK??VorgaengePositionen.VorID "
    "INNER JOIN KHK??BelegePositionen With(ReadUncommitted) ON "
    "KHK??Belege.Mandant=KHK??BelegePositionen.Mandant AND "
    "KHK??Belege.BelID=KHK??BelegePositionen.BelID AND "
    "KHK??VorgaengePositionen.Mandant=KHK??BelegePositionen.Mandant AND "
    "KHK??VorgaengePositionen.VorPosID=KHK??BelegePositionen.VorPosID ";

// A sales document names its address and its account directly.
const char* const kSalesPartnerJoins =
    "INNER JOIN KHKAdressen With(ReadUncommitted) ON "
    "KHKVKBelege.Mandant=KHKAdressen.Mandant AND "
    "KHKVKBelege.A0AdressNr=KHKAdressen.Adresse "
    "INNER JOIN KHKKontokorrent With(ReadUncommitted) ON "
    "KHKVKBelege.Mandant=KHKKontokorrent.Mandant AND "
    "KHKVKBelege.A0Empfaenger=KHKKontokorrent.Kto ";

// A purchase document reaches the supplier's address through its account.
const char* const kPurchasePartnerJoins =
    "INNER JOIN KHKKontokorrent With(ReadUncommitted) ON "
    "KHKEKBelege.Mandant=KHKKontokorrent.Mandant AND "
    "KHKEKBelege.A0Empfaenger=KHKKontokorrent.Kto "
    "INNER JOIN KHKAdressen With(ReadUncommitted) ON "
    "KHKKontokorrent.Mandant=KHKAdressen.Mandant AND "
    "KHKKontokorrent.Adresse=KHKAdressen.Adresse ";

// As an inner join, it drops a position whose Artikelnummer has no row in KHKArtikel. The blank at
// its end matters, because the filter is appended straight behind it.
const char* const kArticleJoin =
    "INNER JOIN KHKArtikel With(ReadUncommitted) ON "
    "KHK??VorgaengePositionen.Mandant=KHKArtikel.Mandant AND "
    "KHK??VorgaengePositionen.Artikelnummer=KHKArtikel.Artikelnummer ";

QString forTables(const char* fragment, const QString& prefix) {
  return QString::fromLatin1(fragment).replace(QLatin1String("KHK??"), prefix);
}

QString builtStatement(const QStringList& items, const QString& filter, bool purchase) {
  const QString prefix = purchase ? QStringLiteral("KHKEK") : QStringLiteral("KHKVK");
  // The XML writer reads these four ids by position, 0 to 3, so their order and their place ahead
  // of the items must stay.
  QString query = forTables(
      "SELECT KHK??BelegeVorgaenge.VorID AS _VorID, KHK??BelegeVorgaenge.BelID As _BelID, "
      "KHK??VorgaengePositionen.VorPosID As _VorPosID, KHK??BelegePositionen.BelPosID As _BelPosID, ",
      prefix);
  for (const QString& item : items) query += item + u',';
  // The comma behind the last item; without items the blank behind the fixed columns, which
  // leaves a statement the database refuses.
  query.chop(1);
  query += forTables(kProcessJoins, prefix);
  query += QLatin1String(purchase ? kPurchasePartnerJoins : kSalesPartnerJoins);
  query += forTables(kArticleJoin, prefix);
  query += filter;
  // The bare word WHERE means that no filter was given. For Mandant 1 it yields "WHERE
  // KHKVKBelegeVorgaenge.Mandant=1", while "WHERE X=5" yields "WHERE X=5 AND
  // KHKVKBelegeVorgaenge.Mandant=1".
  query += filter == QLatin1String("WHERE") ? QStringLiteral(" ") : QStringLiteral(" AND ");
  query += prefix + QStringLiteral("BelegeVorgaenge.Mandant=") + QString::number(loggedInMandant().number());
  query += forTables(
      " ORDER BY KHK??Vorgaenge.VorID, KHK??Belege.BelID, KHK??BelegePositionen.VorPosID, "
      "KHK??BelegePositionen.BelPosID",
      prefix);
  return query;
}

}  // namespace

QString BuildOrderStatusExportSql(const QString& dataConfigPath) {
  // Cleared ahead of the early returns, so a missing file can't leave the previous profile's
  // UPDATE line or mode behind.
  gsOrderStatusUpdateSql.clear();
  gbOrderStatusFreeSelect = false;
  if (!gbFileExists(dataConfigPath)) return QString();
  const std::optional<QStringList> lines = readDataConfigLines(dataConfigPath);
  if (!lines || lines->isEmpty()) return QString();

  QString freeSelect;
  QStringList items;
  QString filter = QStringLiteral("WHERE");
  bool purchase = false;
  for (const QString& line : *lines) {
    if (isDataConfigComment(line)) continue;
    if (line.contains(QLatin1String("KHKEK"))) purchase = true;
    // The mode never goes back within one build, so later WHERE lines join the statement. The
    // SELECT line itself is not lost, as it passes on to the append below.
    if (lineStartsWith(line, QStringLiteral("SELECT"))) {
      gbOrderStatusFreeSelect = true;
      freeSelect.clear();
      items.clear();
    }
    if (lineStartsWith(line, QStringLiteral("UPDATE"))) {
      gsOrderStatusUpdateSql = line;
    } else if (gbOrderStatusFreeSelect) {
      // Lines "SELECT A" and "FROM B" would become "SELECT AFROM B", so the separating blank has
      // to stand in the lines.
      freeSelect += line;
    } else if (lineStartsWith(line, QStringLiteral("WHERE"))) {
      filter = line;
    } else {
      const std::optional<DataConfigColumn> column = dataConfigColumn(line);
      if (!column) return QString();
      items << column->item;
    }
  }

  if (!gbOrderStatusFreeSelect) return builtStatement(items, filter, purchase);
  TemplateText sql(freeSelect);
  const QString mandant = QString::number(loggedInMandant().number());
  // Only a free SELECT is filled; a "$1" in the WHERE line of a built statement stays as written.
  if (!fillSqlPlaceholders(sql, {TemplateText::Placeholder(QStringLiteral("$1"), mandant)})) return QString();
  return sql.text();
}

}  // namespace zamo
