#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace zamo::ol {

class OLErrorCollection;

// Test hooks of the stand-in ERP objects: forced failures and a journal of the operations the
// login steps and the document objects call. Program-wide; without injected faults every
// operation works normally.

// The operations a fault can be injected into.
enum class FaultPoint {
  CloseApplication,   // the application server's close-application operation
  InitializeServer,   // OLServer::initialize
  FindDatabase,       // OLServer's databases, item by name
  CreateSession,      // OLGlobals::createSession
  SetCurrentMandant,  // OLGlobals::setCurrentMandant (clearing included)
  CreateMandant,      // OLSession::createMandant
  MandantProperty,    // Mandant::property
  InitializeDocument,  // Document::initialize
  SetDocumentAccount,  // Document::setAccount
  CheckDocument,       // Document::check (also the check that save runs first)
  SaveDocument,        // Document::save, before anything is written
  SetPositionArticle,  // DocumentPosition::bSetArtikel
  RecalculateDocument,  // Document::recalculate (also the recalculation that save runs)
  RecalculatePosition,  // DocumentPosition::recalculate
  ResetStockAllocation,  // DocumentPosition::resetStockAllocation (raises only)
  TakeOverPaymentEntries,  // Document::takeOverPaymentEntries (raises only)
  AddSurcharge,            // DocumentSurcharges::add (raises only)
  LinkToProcess,           // Document::linkToProcess
};

struct Fault {
  enum class Kind {
    Raise,   // the operation raises zamo::Error{number, description}
    Refuse,  // FindDatabase finds nothing; CreateSession gives no session and leaves entries in
             // the error collection (none for an empty list); the document operations answer
             // false with the entries and warnings in the document's error list; at other points
             // as Raise
  };
  Kind kind = Kind::Raise;
  int number = 0;
  QString description;
  // Entries of severity Error, then (document operations only) entries of severity Warning.
  QStringList entries;
  QStringList warnings;

  static Fault raising(int number, const QString& description) { return {Kind::Raise, number, description, {}, {}}; }
  static Fault refusing(const QStringList& entries = {}, const QStringList& warnings = {}) {
    return {Kind::Refuse, 0, QString(), entries, warnings};
  }
};

// The next `times` calls at that point fail as described; faults of one point are used in the
// order they were injected.
void injectFault(FaultPoint point, const Fault& fault, int times = 1);

// Drops every injected fault and empties the journal.
void resetTestHooks();

// The operations called since the last reset, in order, e.g. "CloseApplication(Abf)",
// "CreateSession(AddOn)", "CreateMandant(1)", "SetAccount(10000)".
QStringList callJournal();

// For the objects: notes the call in the journal and hands out the next fault of that point.
// A Raise fault (and a Refuse fault at a point where refusing has no form of its own, passed as
// refusable false) raises at once; a Refuse fault is returned for the caller to act on.
std::optional<Fault> enterFaultPoint(FaultPoint point, const QString& call, bool refusable = false);

// For the document objects: the entries of a Refuse fault into their error list, the entries as
// errors and the warnings as warnings.
void reportRefusal(const Fault& fault, OLErrorCollection& errors);

}  // namespace zamo::ol
