/*
 * Turns the lines of a data configuration file into one SQL statement, in a single pass that
 * collects columns, filter and needed joins. A SELECT line switches the pass to copying text, and
 * what was collected before it is dropped. The mode is left in gbCustomerFreeSelect for the
 * writers, so each build must be followed by its own export before the next build.
 */
#include "exports/customer_export_sql.h"

#include <QStringList>

#include <array>

#include "erp/lookup_support.h"
#include "foundation/file_utils.h"
#include "platform/officeline/mandant.h"
#include "transfer/data_config_file.h"
#include "transfer/sql_template.h"
#include "transfer/template_text.h"

namespace zamo {

bool gbCustomerFreeSelect = false;

namespace {

// An optional table: the text that switches its join on (upper case) and the join's text.
struct OptionalJoin {
  const char* trigger;
  const char* join;
};

// Each join refers back to KHKAdressen or KHKKontokorrent, which the fixed FROM part always holds,
// so any subset of the joins gives a valid statement. They are added in the order of this table,
// not in that of the file.
constexpr std::array<OptionalJoin, 4> kJoins{{
    {"KHKANSPRECHPARTNER",
     " LEFT JOIN KHKAnsprechpartner ON KHKAdressen.Mandant=KHKAnsprechpartner.Mandant AND "
     "KHKAdressen.Adresse=KHKAnsprechpartner.Adresse "},
    {"KHKPREISLISTEN",
     " LEFT JOIN KHKPreislisten ON KHKKontokorrent.Mandant=KHKPreislisten.Mandant AND "
     "KHKKontokorrent.Preisliste=KHKPreislisten.ID "},
    {"KHKRABATTLISTEN",
     " LEFT JOIN KHKRabattlisten ON KHKKontokorrent.Mandant=KHKRabattlisten.Mandant AND "
     "KHKKontokorrent.Rabattliste=KHKRabattlisten.ID "},
    // Payment conditions are the same for every Mandant of the database.
    {"KHKZAHLUNGSKONDITIONEN",
     " LEFT JOIN KHKZahlungskonditionen ON KHKKontokorrent.Zahlungskond=KHKZahlungskonditionen.Zahlungskond "},
}};

QString mandantNumber() { return QString::number(loggedInMandant().number()); }

}  // namespace

QString BuildCustomerExportSql(const QString& dataConfigPath) {
  // Reset before the first return, so a failed build does not keep the mode of the profile before
  // it.
  gbCustomerFreeSelect = false;
  if (!gbFileExists(dataConfigPath)) return QString();
  const std::optional<QStringList> lines = readDataConfigLines(dataConfigPath);
  if (!lines || lines->isEmpty()) return QString();

  QString query = QStringLiteral("SELECT KHKAdressen.Adresse As AdrID,KHKKontokorrent.Kto As KtoID,");
  QString filter = QStringLiteral("WHERE");
  std::array<bool, kJoins.size()> joined{};
  for (const QString& line : *lines) {
    if (isDataConfigComment(line)) continue;
    // Tested on later lines too: after "SELECT a" a line "SELECT b" clears the text again, and the
    // statement begins with "SELECT b".
    if (lineStartsWith(line, QStringLiteral("SELECT"))) {
      gbCustomerFreeSelect = true;
      query.clear();
    }
    if (gbCustomerFreeSelect) {
      query += line;
      continue;
    }
    const QString upper = line.toUpper();
    // Runs before the WHERE line is taken out, so a table named just in the filter is joined as
    // well.
    for (std::size_t j = 0; j < kJoins.size(); ++j) {
      if (upper.contains(QLatin1String(kJoins[j].trigger))) joined[j] = true;
    }
    if (lineStartsWith(line, QStringLiteral("WHERE"))) {
      filter = line;
      continue;
    }
    const std::optional<DataConfigColumn> column = dataConfigColumn(line);
    if (!column) return QString();
    query += column->item + u',';
  }

  if (gbCustomerFreeSelect) {
    TemplateText sql(query);
    if (!fillSqlPlaceholders(sql, {TemplateText::Placeholder(QStringLiteral("$1"), mandantNumber())})) return QString();
    return sql.text();
  }
  // Every item ends with a comma, so the last one must go before FROM; without column lines it is
  // the comma after KtoID.
  query.chop(1);
  query += QStringLiteral(
      " FROM KHKAdressen INNER JOIN KHKKontokorrent ON KHKKontokorrent.Mandant=KHKAdressen.Mandant AND "
      "KHKKontokorrent.Adresse=KHKAdressen.Adresse ");
  for (std::size_t j = 0; j < kJoins.size(); ++j) {
    if (joined[j]) query += QLatin1String(kJoins[j].join);
  }
  query += filter;
  // A filter that is still the bare "WHERE" takes the Mandant condition directly, while a filter
  // line from the file needs AND before it.
  query += filter == QLatin1String("WHERE") ? QStringLiteral(" KHKAdressen.Mandant=") : QStringLiteral(" AND KHKAdressen.Mandant=");
  query += mandantNumber();
  query += QStringLiteral(" AND KHKKontokorrent.KtoArt='D' ORDER BY KHKKontokorrent.Kto, KHKAdressen.Adresse");
  return query;
}

}  // namespace zamo
