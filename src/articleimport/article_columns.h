#pragma once

namespace zamo {

namespace db {
class Recordset;
}  // namespace db

// The columns of an article row (KHKArtikel) that the current order position fills, as the creation
// and the update of articles share them. Each sets a column of `article`, a record set open for
// editing on one row, only when its element is given; a missing or empty element leaves the value
// the row holds. Nothing is saved here. A number that does not convert raises zamo::Error (13) to
// the caller, as does a text longer than its column when the row is saved.

// Basismengeneinheit, Verkaufsmengeneinheit and Lagermengeneinheit, all three the text of SellUnit.
void setSellUnitColumns(db::Recordset& article);

// PreiseinheitVK, the code of PriceUnit (priceUnitCode of article_support.h).
void setPriceUnitColumn(db::Recordset& article);

// Artikelgruppe, Vaterartikelgruppe and Hauptartikelgruppe: the codes that CheckArticleGroup hands
// back for ArtGroup, ArtGroupFather, ArtGroupMain and their descriptions, only when it returns true
// (the article may carry them). Nothing without ArtGroup.
void setArticleGroupColumns(db::Recordset& article);

// Kostenstelle (CostCentre) and Kostentraeger (CostObjective) as given, Steuerklasse (VatClass) and
// Erloescode (VatCode) as 16-bit numbers, Laenge, Breite and Hoehe (Length, Width, Height) as
// currency amounts, Hersteller (Manufactor) and HArtikelnummer (ManufactorArticleNo) cut to 20
// characters.
void setCostAndMeasureColumns(db::Recordset& article);

}  // namespace zamo
