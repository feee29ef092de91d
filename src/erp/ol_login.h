#pragma once

#include <QString>
#include <cstdint>

#include "platform/values/variant.h"

namespace zamo {

// The line of 70 "-" written before each login success line and by the logout.
QString gsDashLine();

// Logs in to the ERP and fills oMandant with the Mandant object of `mandant` in `database`.
// Callers pass OLDB, OLMandant, OLUser, OLPassword and their own force flag. Without force and
// with PermanentLogin set it only logs the dash line and returns true. Otherwise it makes up to
// OLLoginRetries attempts (at least one): an existing session is reused; else a fresh session is
// requested in the mode the settings choose (UseThirdPartyClient: add-on, UseReweClient:
// accounting, else standard). Every failure is logged with a "FEHLER:" line; waits go through
// WaitSeconds and let events run. Returns whether oMandant holds the Mandant object; never raises.
bool gbOLLogin(const QString& database, std::int16_t mandant, const QString& user, const QString& password, bool force);

// Logs out: empties oMandant, clears the ERP's current Mandant and session, closes the ERP
// applications and releases the OL globals object; with logIt it logs "Office Line Logout: OK"
// and the dash line. Without force and with PermanentLogin set it only logs the dash line and
// keeps the session. Always true; failures of the ERP calls raise to the caller.
bool gbOLLogout(bool logIt, bool force);

// Where the login looked for a database that it did not find, for the reason of a failed start:
// "nicht im Katalog <file>" when the catalogue file the login reads (OLServer.ini in the program's
// folder, or the file ZAMO_OLSERVER_INI names) lacks the name, "Katalogdatei nicht gefunden:
// <file>" when that file is missing. Empty when the catalogue has the name or cannot be read.
// Never raises.
QString databaseNotFoundWhere(const QString& database);

// A Mandant setting by number, read with the second key "*": the empty text while not logged in,
// Empty when the setting cannot be read.
Variant gsMandantProperty(std::int32_t number);

}  // namespace zamo
