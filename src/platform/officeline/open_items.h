#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

#include "platform/values/currency.h"

namespace zamo::ol {

class Mandant;
class OLDatabase;

// Payments of documents in the stand-in ERP, as its accounting and its users record them: the
// open item of a document posted to accounting (KHKOPHauptsatz, its postings in KHKOPNebensatz,
// the posting number in the document's FibuTAN), and the prepayment a user marks as paid in the
// user fields USER_VorkasseBezahlt and USER_VorkasseZahlbetrag of a sales document. The tests and
// the demo use them to let documents reach the states the status feedback reports.
//
// Documents are named by class (4000 sales, 4100 purchase) and id (BelID). Every function raises
// zamo::Error (errors::kInvalidArgument) for an unknown class or document and for a step the
// accounting would refuse, as named below; then nothing is changed. Failures of the database
// raise zamo::Error. Dates: invalid means today.

// Posts the stored document to accounting: a new open item on the document's account over its
// gross amount, with the invoice posting (IstZahlung 0) whose number becomes the document's
// FibuTAN. Returns that number. Refused for a document posted before.
std::int32_t postToAccounting(Mandant& mandant, int documentClass, std::int32_t documentId, const QDateTime& date);

// Pays the open item of a posted document: a payment posting (IstZahlung -1) of `amount`, the
// whole rest when none is given. The item is booked out (IstAusgebucht -1) once its payments reach
// its amount. Returns whether it is booked out now. Refused for a document not posted, an item
// booked out before and an amount of 0 or less.
bool payOpenItem(Mandant& mandant, int documentClass, std::int32_t documentId, const QDateTime& date,
                 std::optional<Currency> amount = std::nullopt);

// Writes the open item of a posted document off: a posting of the rest that is no payment, and
// the item booked out. Refused for a document not posted and an item booked out before.
void writeOffOpenItem(Mandant& mandant, int documentClass, std::int32_t documentId, const QDateTime& date);

// Adds the prepayment fields to the sales documents and registers them for "VKBeleg", as a user
// adds user fields in the ERP: USER_VorkasseBezahlt (text of 50) and USER_VorkasseZahlbetrag
// (currency). Fields that are there already stay as they are.
void addPrepaymentFields(OLDatabase& company);

// Marks the prepayment of a sales document paid: `paid` (any text; the ERP's users write the day)
// into USER_VorkasseBezahlt, `amount` into USER_VorkasseZahlbetrag. Refused when the Mandant has
// not registered USER_VorkasseBezahlt and for an empty `paid`.
void markPrepaymentPaid(Mandant& mandant, std::int32_t documentId, const QString& paid, Currency amount);

}  // namespace zamo::ol
