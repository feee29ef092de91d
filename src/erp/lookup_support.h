#pragma once

#include <QDateTime>
#include <QString>

#include "platform/values/variant.h"

namespace zamo {

namespace ol {
class Mandant;
class OLDatabase;
}  // namespace ol

// What the ERP lookups share.

// The Mandant object of the current login. Not logged in (oMandant empty) raises zamo::Error 91,
// the runtime's error for a call on an object that is not there, so the caller's own error
// handling reports it.
ol::Mandant& loggedInMandant();
// Its company database.
ol::OLDatabase& mandantDatabase();

// The column of the first row of the current Mandant's table that `condition` selects ("Mandant="
// and the Mandant number are put in front of it); empty when no row matches, Null when the row holds
// NULL. The condition is SQL that the caller writes, its values quoted. Raises what the database
// raises, 91 while not logged in.
Variant mandantLookup(const QString& column, const QString& table, const QString& condition);

// Today's date at midnight, from the program's clock.
QDateTime todayDate();

// A table or column name that may stand unquoted in a statement: a letter or "_" first, then
// letters, digits and "_". Anything else raises zamo::Error 5 (invalid argument), naming it.
void requirePlainName(const QString& name);

}  // namespace zamo
