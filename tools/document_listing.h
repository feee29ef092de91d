#pragma once

#include <QStringList>
#include <cstdint>

namespace zamo::db {
class Connection;
}

namespace zamo::tools {

// The documents of one Mandant of a company database as text for people, in German as every
// text of zamo-olserver: the sales documents
// (class 4000) first, then the purchase documents (4100), each class by year and number. A
// document gives one head line:
//
//   VPW 10001/2026 Konto 10000 Anna Berger | netto 16.80 Steuer 3.19 brutto 19.99 EUR | Shop-Bestellung DEMO-1001
//
// with " (geparkt)" behind the number of a parked document, "Konto -" for a prospect document
// and "Shop-Bestellung -" when it carries no shop order id; then one line per position, indented:
//
//     1 100001 Kaffeebecher Steingut | 2 Stk x 8.40 = 16.80
//
// (a text, title or sum position shows its kind, "Text", "Titel" or "Summe", in place of the
// article). The shop order id is
// read from the user field USER_ZAMOWebCommerceID where the table has that column, else from the
// class's own column (WebCommerceID of sales, Zessionar of purchase documents), as the import
// stores it. A Mandant without documents gives the single line "keine Belege". Failures of the
// database raise zamo::Error.
QStringList documentListing(db::Connection& company, std::int16_t mandant);

}  // namespace zamo::tools
