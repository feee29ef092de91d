#pragma once

#include <QString>

namespace zamo {

// Runs the query of a customer export profile and writes its rows as the customer document
// OLCustomers at `filePath` (the temporary name the run gives it), by the export XML rules
// (transfer/export_xml.h): the declaration names `encoding`, each column becomes a "DATA_<name>"
// element whose value (Variant::toText, then the profile's replace patterns) is CDATA when `cdata`
// is set and the column is single-byte text.
//
// Column mode groups the rows, which the query sorts by account and address: one Customer per run
// of rows with the same AdrID, holding its KHKAdressen columns (from the run's first row), the
// columns of tables the document does not know (from every row), one NODE_Contact per row with the
// KHKAnsprechpartner columns, and one NODE_Account per run of the same KtoID with the
// KHKKontokorrent columns and the always present NODE_Pricelist, NODE_Discountlist and
// NODE_PaymentConditions (KHKPreislisten, KHKRabattlisten, KHKZahlungskonditionen). Table names
// compare exactly. A new address always begins a new account, so an account is never filed under
// another address. A free SELECT (gbCustomerFreeSelect) gives one flat Customer per row.
//
// True when the document was transformed with `xslFile` and saved; it then logs "Kunden-Export
// (XML): Datei '<filePath>',<record count> Kundendatensätze wurden exportiert". No row: logs
// "Kunden-Export (XML): Datei '<filePath>', keine Datensätze für Export gefunden" and gives false,
// writing nothing. A failed transformation: transformAndSaveExport's line and diagnostic copies,
// false. Any other error (the query, a column name that is no XML name, saving) logs "FEHLER:
// Kunden-Export (XML): " and its description and gives false; nothing is written to filePath.
// `patternFile` is the profile's ReplacePatternsFile, set to the default file's path when empty.
bool CuExportXML(const QString& query, const QString& filePath, const QString& xslFile, const QString& encoding,
                 QString& patternFile, bool cdata);

}  // namespace zamo
