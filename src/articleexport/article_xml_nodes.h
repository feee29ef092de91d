#pragma once

#include <QString>
#include <cstdint>

namespace zamo {

namespace xml {
class Document;
class Element;
}  // namespace xml

// The sub-node writers of the article XML document: price lists, customer prices and part lists
// per variant, descriptions per product. The product and variant structure of the XML writer
// hands each writer the container element it made (NODE_Pricelists, NODE_Customerprices,
// NODE_Partlist, NODE_Descriptions) and attaches the container afterwards when it holds any text.
//
// Every writer reads what it needs of the export query of the profile being written
// (gArticleExportQuery: the column lines of its table, joined by "," as the data configuration file
// names them), appends its nodes to `container` and adds nothing when it has nothing to write.
// Article numbers, variant ids and the Mandant number enter its statements as bound values; the
// column lines are the user's SQL and run as written. Text values pass through the replace
// patterns; numbers of the price writers are written with NumberFormat of [ProductExport] ("0.00"
// when empty), NULL as the empty text.
//
// A writer never raises: its first failure ends it with one log line, "FEHLER: Artikel-Export " +
// its subject + " (XML): " + the error's description, counted as an error and shown in the log list.
// The nodes appended before stay in the container, the node under construction is dropped, and
// the caller goes on. A base-list chain that leads in a circle or to a missing price list is no
// such failure: it is reported once per call of the XML writer and only the price it broke is
// left out (pricelist_chain.h).

// Starts a call of the XML writer: forgets what the writers held from an earlier call (the price
// lists read once per call, the broken chains already reported). The XML writer calls it once
// before its first record, so that a call sees the ERP data as they are when it starts.
void BeginArticleXmlNodes();

// One NODE_Pricelist per price of the variant (subject "Preislisten"). BasePricelistsXML off:
// every row the variant has in the active price lists, by list name and quantity. On: every active
// list at the base quantity, by list name, then at each staggered quantity of the article, by list
// id, each with the list's own price or the one its base lists give (GetPricelistPrice); a list
// without a price there gets no node. PricelistFilterXML restricts both to the lists it names
// ("," or "$" between names; a leading "|" swaps the tables of the base-quantity statement).
// A node holds DATA_ + each column of PricelistColumns, DATA_EinzelpreisBrutto right behind an
// "Einzelpreis" column (Einzelpreis itself is written net), and DATA_Steuersatz last: the
// article's domestic tax rate as a plain number.
void AppendPricelistNodes(xml::Document& document, xml::Element& container, const QString& articleNo,
                          std::int32_t variantId);

// One NODE_Customerprice per row of KHKArtikelKunden of the variant, ordered by customer
// (subject "Kundenpreise"), with DATA_ + each column of CustomerPriceColumns. An "Einzelpreis"
// column is written net: divided by the article's domestic gross factor for a customer whose
// account keeps gross prices. Other texts pass through ReplacePatterns.INI beside the program.
void AppendCustomerPriceNodes(xml::Document& document, xml::Element& container, const QString& articleNo,
                              std::int32_t variantId);

// One NODE_Element per component row of the variant's part list (KHKArtikelStueckliste with
// Stueckliste = articleNo), in the order of Element (subject "Stücklisten"), with DATA_ + each
// column of PartlistColumns as plain text (numbers too) through ReplacePatterns.INI beside the
// program; never CDATA.
void AppendPartlistNodes(xml::Document& document, xml::Element& container, const QString& articleNo,
                         std::int32_t variantId);

// The article's texts per language (subject "Artikelbezeichnungen"): first the home language
// (Mandant property 22, key "D") from KHKArtikel with the shop's own columns of
// [BrmVelmoArtikelBezeichnung] (always written, empty when neither has a row), then one node per
// further language of KHKArtikelBezeichnung or the shop text table, those of the ERP table alone
// first. A "WHERE" in DescriptionColumns is the language filter of the further languages. With
// cdata the texts are CDATA sections; patternFile is the profile's ReplacePatternsFile (empty:
// ReplacePatterns.INI beside the program).
void AppendDescriptionNodes(xml::Document& document, xml::Element& container, const QString& articleNo, bool cdata,
                            const QString& replacePatternFile);

}  // namespace zamo
