#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "support/export_fixture.h"

namespace zamo::test {

// An export test logged in to the demo company, whose "FIG-" articles the figures are computed on
// (demo/erp/company-demo.sql, block "stock and purchase figures"). The fake clock stands at
// 03.02.2026 09:05:07, so of the screw's planned movements the one of 02.02. is past and the one of
// 06.02. 12:00 three days and three hours ahead.
class FigureTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    m_tracesBefore = journalMessages(QStringLiteral("trace: ")).size();
  }

  // An article of Mandant 1 with its variant row (variant 0 unless given).
  void article(const QString& number, int partListType, bool keepsStock, double stock, double factor = 1,
               int variant = 0) {
    erp.execute(QStringLiteral("INSERT INTO KHKArtikel (Mandant, Artikelnummer, Stuecklistentyp, Lagerfuehrung, "
                               "UmrechnungsFaktorLME) VALUES (1, ?, ?, ?, ?)"),
                {Variant(number), Variant(partListType), Variant(keepsStock ? -1 : 0), Variant(factor)});
    variantRow(number, variant, stock);
  }
  void variantRow(const QString& number, int variant, double stock) {
    erp.execute(QStringLiteral("INSERT INTO KHKArtikelVarianten (Mandant, Artikelnummer, AuspraegungID, Lagerbestand, "
                               "LagerbestandVerfuegbar) VALUES (1, ?, ?, ?, ?)"),
                {Variant(number), Variant(variant), Variant(stock), Variant(stock)});
  }
  // A part-list row of partList.
  void component(const QString& partList, int position, const QString& element, double quantity, int variant = 0) {
    erp.execute(QStringLiteral("INSERT INTO KHKArtikelStueckliste (Mandant, Stueckliste, Position, Element, "
                               "AuspraegungID, Menge) VALUES (1, ?, ?, ?, ?, ?)"),
                {Variant(partList), Variant(position), Variant(element), Variant(variant), Variant(quantity)});
  }

  // The trace lines since SetUp.
  QStringList traces() const { return journalMessages(QStringLiteral("trace: ")).mid(m_tracesBefore); }

 private:
  qsizetype m_tracesBefore = 0;
};

}  // namespace zamo::test
