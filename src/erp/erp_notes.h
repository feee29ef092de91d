#pragma once

#include <QString>

namespace zamo {

// Notes in the ERP's note folders (KHKSammelmappen), filed under a key such as an address id.

// Adds one note of the current Mandant: Id from the Mandant object's id counter, Typ 1, the key
// (Schluessel), Mappe -1, Applikation "Abf", today's date, the configured ERP user (OLUser), the
// title, the document text, and the memo only when it is not empty. Texts longer than their
// columns are cut to them. True when the row was saved; false, without a log line, on any failure
// (not logged in, a database error), which leaves no row.
bool gbAddNote(const QString& key, const QString& title, const QString& document, const QString& memo);

}  // namespace zamo
