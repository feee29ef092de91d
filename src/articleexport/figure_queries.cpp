/*
 * Builds the SQL statements behind the article figures and runs them read-only against the current
 * Mandant. The builders return text with its bound parameters as a FigureQuery and open no
 * recordset; openFigureQuery and firstFigureValue execute one. Placeholders are bound by position,
 * so each parameter list has to follow the order of the question marks in its text, and that order
 * differs between the statements.
 */
#include "articleexport/figure_queries.h"

#include <QStringList>

#include "erp/lookup_support.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_database.h"

namespace zamo {
namespace {

// Quotes text so that the trace tells the string '1' from the number 1; the result is for reading,
// as openFigureQuery sends the parameters bound.
QString parameterText(const Variant& value) {
  if (value.type() == VarType::String) return u'\'' + value.toText() + u'\'';
  return value.toText();
}

// The article row of a variant with `extraColumns` (each led by ", ") behind its own columns.
FigureQuery stockArticleRow(const QString& articleNo, std::int32_t variantId, const QString& extraColumns) {
  return {QStringLiteral("SELECT KHKArtikel.Artikelnummer AS Artikelnummer, KHKArtikel.Stuecklistentyp, "
                         "KHKArtikel.Lagerfuehrung, KHKArtikel.UmrechnungsFaktorLME, KHKArtikelVarianten.Lagerbestand, "
                         "KHKArtikelVarianten.LagerbestandVerfuegbar") +
              extraColumns +
              QStringLiteral(" FROM KHKArtikel INNER JOIN KHKArtikelVarianten "
                             "ON KHKArtikel.Mandant = KHKArtikelVarianten.Mandant "
                             "AND KHKArtikel.Artikelnummer = KHKArtikelVarianten.Artikelnummer "
                             "WHERE KHKArtikel.Artikelnummer = ? AND KHKArtikel.Mandant = ? "
                             "AND KHKArtikelVarianten.AuspraegungID = ?"),
          {Variant(articleNo), figureMandant(), Variant(variantId)}};
}

}  // namespace

Variant figureMandant() { return Variant::fromInt16(loggedInMandant().number()); }

QString FigureQuery::traceText() const {
  QStringList values;
  for (const Variant& value : parameters) values << parameterText(value);
  return sql + QStringLiteral(" [") + values.join(QStringLiteral(", ")) + u']';
}

FigureQuery stockArticleQuery(const QString& articleNo, std::int32_t variantId) {
  return stockArticleRow(articleNo, variantId, QString());
}

FigureQuery stockArticleResourceQuery(const QString& articleNo, std::int32_t variantId) {
  // EXISTS keeps the result at one row per variant, where a join would repeat that row for every
  // production resource of the article.
  return stockArticleRow(articleNo, variantId,
                         QStringLiteral(", CASE WHEN EXISTS (SELECT Artikelnummer FROM KHKPpsRessourcenkopf "
                                        "WHERE KHKPpsRessourcenkopf.Mandant = KHKArtikel.Mandant "
                                        "AND KHKPpsRessourcenkopf.Artikelnummer = KHKArtikel.Artikelnummer "
                                        "AND KHKPpsRessourcenkopf.Artikelnummer <> '') THEN -1 ELSE 0 END "
                                        "AS HatRessource"));
}

// Stueckliste is the article that owns the list and Element a component. The flag adds a parameter
// between the two others, so each branch has its own parameter list.
FigureQuery partListQuery(const QString& articleNo, bool onlyVariant, std::int32_t variantId) {
  if (onlyVariant) {
    return {QStringLiteral("SELECT Element, AuspraegungID, Menge FROM KHKArtikelStueckliste "
                           "WHERE Stueckliste = ? AND AuspraegungID = ? AND Mandant = ?"),
            {Variant(articleNo), Variant(variantId), figureMandant()}};
  }
  return {QStringLiteral("SELECT Element, AuspraegungID, Menge FROM KHKArtikelStueckliste "
                         "WHERE Stueckliste = ? AND Mandant = ?"),
          {Variant(articleNo), figureMandant()}};
}

// The aliases match the column names of partListQuery, so both results can be read by the same
// names. Menge already includes the conversion: 4 with an Umrechnungsfaktor of 0.5 comes out as 2.
FigureQuery productionMaterialQuery(const QString& articleNo, std::int32_t variantId) {
  return {QStringLiteral("SELECT Ressourcenummer AS Element, AuspraegungID, Menge * Umrechnungsfaktor AS Menge "
                         "FROM KHKPpsRessourcenPositionen WHERE Artikelnummer = ? AND AuspraegungIDKopf = ? "
                         "AND Mandant = ? AND Ressourcetyp = 'MA' AND Variante = 1 ORDER BY Position"),
          {Variant(articleNo), Variant(variantId), figureMandant()}};
}

db::Recordset openFigureQuery(const FigureQuery& query) {
  return mandantDatabase().openRecordset(query.sql, query.parameters, ol::kOpenStatic, ol::kLockReadOnly);
}

Variant firstFigureValue(const FigureQuery& query) {
  db::Recordset rs = openFigureQuery(query);
  // The end test has to come first, since an empty result has no row to read a value from.
  return rs.isEOF() ? Variant() : rs.value(0);
}

FigureQuery articleColumnQuery(const QString& column, const QString& articleNo) {
  // A column name cannot be a bound parameter and is joined into the text, so the check has to
  // come before that.
  requirePlainName(column);
  return {QStringLiteral("SELECT TOP 1 ") + column + QStringLiteral(" FROM KHKArtikel WHERE Mandant = ? AND Artikelnummer = ?"),
          {figureMandant(), Variant(articleNo)}};
}

FigureQuery variantColumnQuery(const QString& column, const QString& articleNo, std::int32_t variantId) {
  requirePlainName(column);
  return {QStringLiteral("SELECT TOP 1 ") + column +
              QStringLiteral(" FROM KHKArtikelVarianten WHERE Mandant = ? AND Artikelnummer = ? AND AuspraegungID = ?"),
          {figureMandant(), Variant(articleNo), Variant(variantId)}};
}

}  // namespace zamo
