#pragma once

#include <QString>
#include <exception>

// Pieces of the import run (import_run.h) that its files share; not for other callers.

namespace zamo {

// The counts of one run.
struct ImportRunCounts {
  int ordersRead = 0;       // orders begun ("XML-Beleg Start" written)
  int ordersProcessed = 0;  // sales or purchase documents that the document imports created
  int newCustomers = 0;     // sales orders whose resolution returned an account of a new customer
};

// The stop line of the order file and order loops.
inline const QString kStopImportLine = QStringLiteral("STOP Abbruch Beleg-Import --------------------------------");

void importLog(const QString& line);
void importTrace(const QString& line);

// Logs a statement of the run that raised: "FEHLER: gbImport-Function-Error:" + number + "-" +
// description (a zamo::Error's own, else an internal error's).
void logImportFunctionError(const std::exception& error);

// Runs one statement of the run; when it raises, the error is logged (logImportFunctionError) and
// the run goes on with the next statement.
template <typename Statement>
void importStatement(Statement&& statement) {
  try {
    statement();
  } catch (const std::exception& error) {
    logImportFunctionError(error);
  }
}

// The value of a call that is one statement of the run; `fallback` when it raised (logged).
template <typename Result, typename Call>
Result importValue(Result fallback, Call&& call) {
  try {
    return call();
  } catch (const std::exception& error) {
    logImportFunctionError(error);
  }
  return fallback;
}

// The order loop over the orders of the order file just loaded: each order is routed to its
// import, with its "XML-Beleg Start" and "XML-Beleg Ende" lines, until XMLNextOrder answers false.
// False when STOP was seen before an order: nothing is logged then, the caller makes the stop end.
bool importOrdersOfFile(ImportRunCounts& counts);

}  // namespace zamo
