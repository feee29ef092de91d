#pragma once

#include <QStringList>
#include <cstdint>

namespace zamo::db {
class Connection;
}

namespace zamo::tools {

// The documents of one Mandant of a company database as text for people: the sales documents
// (class 4000) first, then the purchase documents (4100), each class by year and number. A
// document gives one head line:
//
//   VPW 10001/2026 account 10000 Anna Berger | net 16.80 tax 3.19 gross 19.99 EUR | shop order DEMO-1001
//
// with " (parked)" behind the number of a parked document, "account -" for a prospect document
// and "shop order -" when it carries no shop order id; then one line per position, indented:
//
//     1 100001 Kaffeebecher Steingut | 2 Stk x 8.40 = 16.80
//
// (a text, title or sum position shows its kind in place of the article). The shop order id is
// read from the user field USER_ZAMOWebCommerceID where the table has that column, else from the
// class's own column (WebCommerceID of sales, Zessionar of purchase documents), as the import
// stores it. A Mandant without documents gives the single line "no documents". Failures of the
// database raise zamo::Error.
QStringList documentListing(db::Connection& company, std::int16_t mandant);

}  // namespace zamo::tools
