/*
 * Turns the lines of a data configuration file into one SQL SELECT. BuildArticleExportSql clears
 * the shared gArticleExportQuery, reads the lines and hands them to an ArticleQueryBuilder. The
 * builder takes them in order, keeping columns and filter to itself and putting flags, sub-node
 * columns and the UPDATE line into the shared object. Only after the last line does it choose the
 * statement: free SELECT first, then article groups, then article columns. The joins depend on
 * flags that a late line may still set, so the FROM part cannot be put together any earlier.
 */
#include "articleexport/article_export_sql.h"

#include <QStringList>

#include <array>
#include <optional>

#include "articleexport/pricelist_filter.h"
#include "erp/lookup_support.h"
#include "foundation/convert_helper.h"
#include "foundation/error_file.h"
#include "foundation/file_utils.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "platform/officeline/mandant.h"
#include "platform/values/error.h"
#include "transfer/data_config_file.h"
#include "transfer/sql_template.h"
#include "transfer/template_text.h"

namespace zamo {

// One object for the whole process, so it describes one profile at a time and has to be read
// before the next profile is built.
ArticleExportQuery gArticleExportQuery;

void resetArticleExportQuery() { gArticleExportQuery = ArticleExportQuery(); }

namespace {

constexpr int kPastEndOfFile = 62;

// The builder's own mark for a line whose column the XML writer reads from its sub-node table.
const QString kDropped = QStringLiteral("IGNORE");

// The order carries meaning: handle() takes the position plus 1 as the group mode, so the second
// marker gives 2. The texts are in upper case because the line is raised before the comparison.
const std::array<QString, 3> kGroupMarkers{QStringLiteral(":KHKARTIKELGRUPPEN_CSV1:"),
                                           QStringLiteral(":KHKARTIKELGRUPPEN_CSV2:"),
                                           QStringLiteral(":KHKARTIKELGRUPPEN_XML:")};

// A sub-node table: the text that names it (upper case), its flag and its column list.
struct SubNodeTable {
  // Searched for anywhere in the line, so KHKPREISLISTEN also catches a column of
  // KHKPreislistenArtikel.
  const char* name;
  // Pointers to members let one loop in recogniseTables fill the fields of whichever table
  // matched. A further table needs a row here, but its CSV join has to be written in
  // columnFileSelect.
  bool ArticleExportQuery::*flag;
  QString ArticleExportQuery::*columns;
};

const std::array<SubNodeTable, 5> kSubNodeTables{{
    {"KHKARTIKELBEZEICHNUNG", &ArticleExportQuery::HasDescriptions, &ArticleExportQuery::DescriptionColumns},
    {"BRMVELMOARTIKELBEZEICHNUNG", &ArticleExportQuery::HasShopTexts, &ArticleExportQuery::ShopTextColumns},
    {"KHKARTIKELSTUECKLISTE", &ArticleExportQuery::HasPartlist, &ArticleExportQuery::PartlistColumns},
    {"KHKPREISLISTEN", &ArticleExportQuery::HasPricelists, &ArticleExportQuery::PricelistColumns},
    {"KHKARTIKELKUNDEN", &ArticleExportQuery::HasCustomerPrices, &ArticleExportQuery::CustomerPriceColumns},
}};

// Expects text and names in upper case, since the comparison itself heeds letter case.
bool containsAny(const QString& upper, std::initializer_list<const char*> texts) {
  for (const char* text : texts) {
    if (upper.contains(QLatin1String(text))) return true;
  }
  return false;
}

class ArticleQueryBuilder {
 public:
  ArticleQueryBuilder(const QString& format, const QStringList& lines)
      : m_xml(format == QLatin1String("XML")), m_csv(format == QLatin1String("CSV")), m_lines(lines) {}

  QString build(bool& groupExport, std::int16_t& groupMode);

 private:
  QString nextLine() {
    // Reached for an empty file and for a group marker with nothing behind it; the loop in build()
    // tests for the end itself.
    if (m_next >= m_lines.size()) throw Error(kPastEndOfFile, QStringLiteral("Einlesen hinter Dateiende"));
    return m_lines[m_next++];
  }
  void handle(QString line, bool& groupExport, std::int16_t& groupMode);
  void recogniseTables(QString& line);
  QString columnFileSelect() const;
  QString groupFileSelect(std::int16_t groupMode) const;
  QString freeSelect() const;

  bool m_xml;
  bool m_csv;
  // Only a reference: the list must outlive the builder, as the local in BuildArticleExportSql
  // does.
  const QStringList& m_lines;
  qsizetype m_next = 0;
  // Column items, each with a comma behind it, or in a free SELECT the lines as they came.
  QString m_select;
  // The bare word doubles as the sign that the file has no filter of its own; the Mandant
  // condition then follows it without AND.
  QString m_filter = QStringLiteral("WHERE");
  bool m_joinGroups = false;
  bool m_joinCategories = false;
};

QString mandantNumber() { return QString::number(loggedInMandant().number()); }

// The LEFT JOIN of a table that holds rows per article (by Mandant and article number).
QString articleRowsJoin(const QString& table) {
  return QStringLiteral(" LEFT JOIN ") + table + QStringLiteral(" ON KHKArtikel.Mandant=") + table +
         QStringLiteral(".Mandant AND KHKArtikel.Artikelnummer=") + table + QStringLiteral(".Artikelnummer ");
}

// ShopID as "$2" stands for it: without a trailing "-".
QString shopIdValue() {
  QString shop = cfg.ShopID;
  // Takes off one hyphen at most: "7-" gives "7", and "7--" gives "7-".
  if (shop.endsWith(u'-')) shop.chop(1);
  return shop;
}

QString filled(const QString& sql, const QList<TemplateText::Placeholder>& placeholders) {
  TemplateText text(sql);
  // Raises instead of returning a partly filled statement; the error passes through build() to the
  // handler in BuildArticleExportSql.
  if (!fillSqlPlaceholders(text, placeholders)) {
    throw Error(errors::kInvalidProcedureCall, QStringLiteral("Platzhalter ohne passenden Wert in: ") + sql);
  }
  return text.text();
}

QString ArticleQueryBuilder::build(bool& groupExport, std::int16_t& groupMode) {
  groupExport = false;
  groupMode = 0;
  // The first line is read without a look at the end: an empty file fails.
  handle(nextLine(), groupExport, groupMode);
  while (m_next < m_lines.size()) handle(nextLine(), groupExport, groupMode);
  // A free SELECT outweighs a group marker that was read before it.
  if (gArticleExportQuery.FreeSelect) return freeSelect();
  if (groupExport) return groupFileSelect(groupMode);
  return columnFileSelect();
}

// The line comes by value because it may be swapped for the one after a marker or for the kDropped
// mark.
void ArticleQueryBuilder::handle(QString line, bool& groupExport, std::int16_t& groupMode) {
  ArticleExportQuery& query = gArticleExportQuery;
  if (isDataConfigComment(line)) return;
  // The flag stays set, so from the first SELECT line on nothing is parsed as a column or filter
  // any more.
  if (lineStartsWith(line, QStringLiteral("SELECT"))) query.FreeSelect = true;
  if (query.FreeSelect) {
    if (lineStartsWith(line, QStringLiteral("UPDATE"))) {
      query.UpdateStatement = line;
    } else {
      // Appended with nothing in between: a line must bring along any blank that has to part it
      // from its neighbour.
      m_select += line;
    }
    return;
  }
  for (std::size_t mode = 0; mode < kGroupMarkers.size(); ++mode) {
    if (line.toUpper() != kGroupMarkers[mode]) continue;
    groupMode = static_cast<std::int16_t>(mode + 1);
    groupExport = true;
    // The marker itself holds no column, so the line after it is handled in its place within this
    // same call.
    line = nextLine();
  }
  // The group statements have a FROM part of their own and use none of these joins, so their lines
  // set no flags.
  if (!groupExport) recogniseTables(line);
  // Must come before the column parsing, which would otherwise take the mark for a line of the
  // file.
  if (line == kDropped) return;
  if (lineStartsWith(line, QStringLiteral("WHERE"))) {
    // A later WHERE line replaces an earlier one; the two are not combined.
    m_filter = line;
  } else if (lineStartsWith(line, QStringLiteral("UPDATE"))) {
    query.UpdateStatement = line;
  } else {
    const std::optional<DataConfigColumn> column = dataConfigColumn(line);
    if (!column) throw Error(errors::kInvalidProcedureCall, QStringLiteral("Spalte ohne Tabelle: '") + line + u'\'');
    m_select += column->item + u',';
  }
}

// Notes which joins and side fields a line calls for. It sees WHERE lines too, so a filter on
// KHKArtikelgruppen brings in that join even when no column names the table.
void ArticleQueryBuilder::recogniseTables(QString& line) {
  ArticleExportQuery& query = gArticleExportQuery;
  const QString upper = line.toUpper();
  // An expression sets no sub-node flag, whatever tables it names, and its text stays in the
  // statement even for XML. The group, category and variant-text tests still apply to it.
  const bool expression = line.startsWith(u'(');
  if (upper.contains(QLatin1String("KHKARTIKELGRUPPEN"))) m_joinGroups = true;
  if (!expression) {
    // These two tests stand before the table loop because the loop can return early for XML; a
    // KHKArtikelBezeichnung.Langtext line would then never set its flag.
    if (containsAny(upper, {"KHKARTIKEL.DIMENSIONSTEXT", "KHKARTIKELBEZEICHNUNG.DIMENSIONSTEXT"})) {
      query.HasDimensionstext = true;
    }
    if (containsAny(upper, {"KHKARTIKEL.LANGTEXT", "KHKARTIKELBEZEICHNUNG.LANGTEXT"})) query.HasLangtext = true;
    for (const SubNodeTable& table : kSubNodeTables) {
      if (!upper.contains(QLatin1String(table.name))) continue;
      query.*table.flag = true;
      // For CSV the loop goes on after a match, so a line that names two of the tables is listed
      // under both.
      query.*table.columns += line + u',';
      if (m_xml) {
        // The XML writer reads this column from its own query of the table.
        line = kDropped;
        return;
      }
    }
  }
  if (upper.contains(QLatin1String("BRMVELMOCATEGORIESARTIKEL"))) m_joinCategories = true;
  if (containsAny(upper, {"KHKVARIANTENAUSPRAEGUNGEN", "KHKVARIANTENTEXTE"})) query.HasVariantTexts = true;
}

QString ArticleQueryBuilder::freeSelect() const {
  QList<TemplateText::Placeholder> placeholders{TemplateText::Placeholder(QStringLiteral("$1"), mandantNumber())};
  // Without a ShopID no value for $2 is handed over at all, while $1 is in the list either way.
  if (!cfg.ShopID.isEmpty()) placeholders << TemplateText::Placeholder(QStringLiteral("$2"), shopIdValue());
  return filled(m_select, placeholders);
}

QString ArticleQueryBuilder::groupFileSelect(std::int16_t groupMode) const {
  if (m_select.isEmpty())
    throw Error(errors::kInvalidProcedureCall, QStringLiteral("Artikelgruppen-Datei ohne Spalte"));
  // Drops the comma behind the last item. The test above has to come first, as chopped(1) must not
  // be called on an empty text.
  const QString items = m_select.chopped(1);
  const bool ownFilter = m_filter != QLatin1String("WHERE");
  if (groupMode == 1) {
    // Four fixed fields lead here as in the tree statement below, with 'Dummy4' in fourth place,
    // so the file's own columns start at index 4 in either case.
    return QStringLiteral("SELECT Artikelgruppe AS _Artikelgruppe, Hauptartikelgruppe AS _Hauptartikelgruppe , "
                          "Vaterartikelgruppe AS _Vaterartikelgruppe, 'Dummy4' AS Dummy4, ") +
           items + QStringLiteral(" FROM KHKArtikelgruppen ") + m_filter +
           (ownFilter ? QStringLiteral(" AND KHKArtikelgruppen.Mandant=") : QStringLiteral(" KHKArtikelgruppen.Mandant=")) +
           mandantNumber() +
           QStringLiteral(" ORDER BY KHKArtikelgruppen.Hauptartikelgruppe,KHKArtikelgruppen.Artikelgruppe");
  }
  // Joins the group table to itself twice, parent to child, starting from groups whose parent is
  // 'EMPTY'. Each path gives one row: if G1 has the children G2 and G3, and G3 has the child G4,
  // the rows are (G1, G2, NULL) and (G1, G3, G4). The LEFT JOINs keep groups without children.
  return QStringLiteral("SELECT A1.Artikelgruppe AS _AG1, A2.Artikelgruppe AS _AG2 , "
                        "A3.Artikelgruppe AS _AG3, 'Dummy4' AS Dummy4, ") +
         items +
         QStringLiteral(" FROM (KHKArtikelgruppen AS A1 LEFT JOIN KHKArtikelgruppen AS A2 "
                        "ON (A1.Artikelgruppe = A2.VaterArtikelgruppe) AND "
                        "(A1.Hauptartikelgruppe = A2.Hauptartikelgruppe) AND "
                        "(A1.Mandant = A2.Mandant)) "
                        "LEFT JOIN KHKArtikelgruppen AS A3 ON "
                        "(A2.Artikelgruppe = A3.VaterArtikelgruppe) AND "
                        "(A2.Hauptartikelgruppe = A3.Hauptartikelgruppe) AND "
                        "(A2.Mandant = A3.Mandant) ") +
         m_filter + (ownFilter ? QStringLiteral(" AND A1.Mandant=") : QStringLiteral(" A1.Mandant=")) + mandantNumber() +
         QStringLiteral(" AND A1.Vaterartikelgruppe='EMPTY'"
                        " ORDER BY A1.Artikelgruppe, A2.Artikelgruppe, A3.Artikelgruppe");
}

QString ArticleQueryBuilder::columnFileSelect() const {
  const ArticleExportQuery& query = gArticleExportQuery;
  const bool csvPricelists = m_csv && query.HasPricelists;
  const bool csvCustomerPrices = m_csv && query.HasCustomerPrices;
  QString sql = QStringLiteral(
      "SELECT KHKArtikel.Artikelnummer AS _ArtID, KHKArtikel.Stuecklistentyp AS _SLTyp,"
      "KHKArtikelvarianten.AuspraegungID As _VarID,");
  // When the price list or customer table is not joined for output, a constant takes the field's
  // place, so the five leading fields keep their names and positions.
  sql += csvPricelists ? QStringLiteral("KHKPreislisten.ID As _PLID,") : QStringLiteral("0 As _PLID,");
  sql += csvCustomerPrices ? QStringLiteral("KHKArtikelKunden.Kunde AS _ArtKdID,")
                           : QStringLiteral("'NoCustomerPrices' AS _ArtKdID,");
  sql += m_select;
  // Takes off the last comma. With no column line that is the one behind _ArtKdID, so the field
  // list still ends cleanly.
  sql.chop(1);
  sql += QStringLiteral(
      " FROM KHKArtikel INNER JOIN KHKArtikelvarianten ON "
      "KHKArtikel.Mandant=KHKArtikelvarianten.Mandant AND "
      "KHKArtikel.Artikelnummer=KHKArtikelvarianten.Artikelnummer "
      " LEFT JOIN KHKVariantenAuspraegungen ON "
      "KHKArtikelVarianten.Mandant=KHKVariantenAuspraegungen.Mandant AND "
      "KHKArtikelVarianten.AuspraegungID=KHKVariantenAuspraegungen.AuspraegungID ");
  // These joins refer to KHKVariantenAuspraegungen, which is joined above in every case, so they
  // have to follow it.
  if (query.HasVariantTexts) {
    sql += QStringLiteral(
        " LEFT JOIN KHKVarianten ON "
        "KHKVariantenAuspraegungen.Mandant=KHKVarianten.Mandant AND "
        "KHKVariantenAuspraegungen.Variante=KHKVarianten.Variante"
        " LEFT JOIN KHKVariantenAuspraegungenTexte ON "
        "KHKVariantenAuspraegungenTexte.Mandant=KHKVariantenAuspraegungen.Mandant AND "
        "KHKVariantenAuspraegungenTexte.AuspraegungID=KHKVariantenAuspraegungen.AuspraegungID"
        " LEFT JOIN KHKVariantenTexte ON "
        "KHKVariantenTexte.Mandant=KHKVarianten.Mandant AND "
        "KHKVariantenTexte.Variante=KHKVarianten.Variante ");
  }
  if (m_joinGroups) {
    sql += QStringLiteral(
        " INNER JOIN KHKArtikelgruppen ON "
        "KHKArtikel.Mandant=KHKArtikelgruppen.Mandant AND "
        "KHKArtikel.Artikelgruppe=KHKArtikelgruppen.Artikelgruppe AND "
        "KHKArtikel.Hauptartikelgruppe=KHKArtikelgruppen.Hauptartikelgruppe AND "
        "KHKArtikel.Vaterartikelgruppe=KHKArtikelgruppen.Vaterartikelgruppe ");
  }
  if (m_joinCategories) sql += articleRowsJoin(QStringLiteral("[BrmVelmoCategoriesArtikel]"));
  if (m_csv && query.HasDescriptions) sql += articleRowsJoin(QStringLiteral("KHKArtikelBezeichnung"));
  if (m_csv && query.HasShopTexts) sql += articleRowsJoin(QStringLiteral("[BrmVelmoArtikelBezeichnung]"));
  // Matched on the Stueckliste column instead of Artikelnummer, which is why articleRowsJoin does
  // not fit here.
  if (m_csv && query.HasPartlist) {
    sql += QStringLiteral(
        " LEFT JOIN KHKArtikelStueckliste ON "
        "KHKArtikel.Mandant=KHKArtikelStueckliste.Mandant AND "
        "KHKArtikel.Artikelnummer=KHKArtikelStueckliste.Stueckliste ");
  }
  const QString listFilter = StripPricelistFilterBar(cfg.PricelistFilterXML);
  // A leading bar softens the filter. "A,B" makes both price list joins INNER and adds the name
  // condition below; "|A,B" keeps LEFT JOINs without that condition, so articles on neither list
  // stay in.
  const bool keepUnlisted = cfg.PricelistFilterXML.startsWith(u'|');
  // A filter needs these tables for XML as well, because the name condition below refers to
  // KHKPreislisten.
  if (csvPricelists || !listFilter.isEmpty()) {
    const QString join = !listFilter.isEmpty() && !keepUnlisted ? QStringLiteral(" INNER JOIN ") : QStringLiteral(" LEFT JOIN ");
    sql += join + QStringLiteral(
                      "KHKPreislistenArtikel ON "
                      "KHKPreislistenArtikel.Mandant=KHKArtikelVarianten.Mandant AND "
                      "KHKPreislistenArtikel.Artikelnummer=KHKArtikelVarianten.Artikelnummer AND "
                      "KHKPreislistenArtikel.AuspraegungID=KHKArtikelVarianten.AuspraegungID ");
    // Has to follow the join of KHKPreislistenArtikel, since its ON clause uses that table's
    // ListeID.
    sql += join + QStringLiteral(
                      "KHKPreislisten ON "
                      "KHKPreislisten.Mandant=KHKPreislistenArtikel.Mandant AND "
                      "KHKPreislisten.ID=KHKPreislistenArtikel.ListeID ");
  }
  if (csvCustomerPrices) {
    sql += QStringLiteral(
        " LEFT JOIN KHKArtikelKunden ON "
        "KHKArtikelKunden.Mandant=KHKArtikelVarianten.Mandant AND "
        "KHKArtikelKunden.Artikelnummer=KHKArtikelVarianten.Artikelnummer AND "
        "KHKArtikelKunden.AuspraegungID=KHKArtikelVarianten.AuspraegungID ");
  }
  // Only $2 has a value in the filter of a column file.
  sql += cfg.ShopID.isEmpty() ? m_filter : filled(m_filter, {TemplateText::Placeholder(QStringLiteral("$2"), shopIdValue())});
  sql += m_filter == QLatin1String("WHERE") ? QStringLiteral(" KHKArtikel.Mandant=") : QStringLiteral(" AND KHKArtikel.Mandant=");
  sql += mandantNumber();
  if (!listFilter.isEmpty() && !keepUnlisted) {
    // Each name a text literal of its own, as the setting writes it (blanks included).
    QStringList names;
    for (const QString& name : listFilter.split(u',')) names << oConvertHelper.sqlText(name);
    sql += QStringLiteral(" AND KHKPreislisten.Bezeichnung IN (") + names.join(u',') + u')';
  }
  // Keeps the rows of one variant next to each other; for CSV the fields added below then order
  // the rows within it.
  sql += QStringLiteral(" ORDER BY KHKArtikel.Artikelnummer,KHKArtikelvarianten.AuspraegungID");
  if (m_csv) {
    if (query.HasDescriptions) sql += QStringLiteral(",KHKArtikelBezeichnung.Sprache");
    if (query.HasShopTexts) sql += QStringLiteral(",[BrmVelmoArtikelBezeichnung].Sprache");
    if (query.HasPricelists) sql += QStringLiteral(",KHKPreislisten.ID,KHKPreislistenArtikel.AbMenge");
    if (query.HasCustomerPrices) sql += QStringLiteral(",KHKArtikelKunden.Kunde");
  }
  return sql;
}

}  // namespace

QString BuildArticleExportSql(const QString& format, const QString& dataConfigPath, bool& groupExport,
                              std::int16_t& groupMode) {
  // Runs before the test for the file, so a missing file also leaves the side fields empty.
  resetArticleExportQuery();
  if (!gbFileExists(dataConfigPath)) return QString();
  try {
    const std::optional<QStringList> lines = readDataConfigLines(dataConfigPath);
    if (!lines) {
      throw Error(errors::kPathFileAccess,
                  QStringLiteral("Datei '") + dataConfigPath + QStringLiteral("' kann nicht gelesen werden"));
    }
    ArticleQueryBuilder builder(format, *lines);
    return builder.build(groupExport, groupMode);
  } catch (const Error& e) {
    // Side fields gathered before the failure stay set until the next build, so a caller has to go
    // by the returned text and not by them.
    WriteErrorFile(gsErrorFile, QStringLiteral("Fehler Artikel-Query-Select ,") + e.description(), e.number());
    return QString();
  }
}

}  // namespace zamo
