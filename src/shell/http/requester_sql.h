#pragma once

#include <QString>

namespace zamo::http {

// The HTTP requester's function SQL: runs the statement of the parameter Statement on the company
// database of the request's ERP login and returns the reply text.
//
// It runs only when HTTPRequesterSQL is set; otherwise the reply is "ERROR: ZAMO HTTP-Requester -
// SQL-Function not enabled" and nothing runs. The statement is the parameter as the request wrote
// it, with every "%20" turned into a blank (nothing else is decoded) and then every "$1" into the
// current Mandant number. Its first six characters, letter case ignored, choose:
// - SELECT: the log line "ZAMO HTTP-Requester, Executing SQL-Statement: '<statement>'", then one
//   line per row, the columns' values as the conversion helper writes them joined by ";", the
//   lines joined by LF without one after the last; the empty text without rows.
// - UPDATE, INSERT: the log line "ZAMO HTTP-Requester, Executing SQL-Statement:<statement>", then
//   "ZAMO HTTP-Requester, SQL-UPDATE OK" or "ZAMO HTTP-Requester, SQL-INSERT OK".
// - anything else: "ERROR: ZAMO HTTP-Requester - SQL-Statement not allowed / unknown".
// Exactly one statement runs: text that holds a second statement (behind ";", on a line of its
// own, or in the same line as SQL Server would run it) and a SELECT that writes a table (SELECT
// ... INTO) are refused before anything runs, with "ERROR: ZAMO HTTP-Requester - SQL-Statement not
// allowed / unknown: " and the reason. A statement the database refuses raises zamo::Error.
QString sqlReply(const QString& region);

}  // namespace zamo::http
