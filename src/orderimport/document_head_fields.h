#pragma once

namespace zamo {

namespace ol {
class Document;
}

// The head fields of a new document that come straight from elements of the current order (read
// through the order constants, order_elements.h). Every element is optional: a missing or empty
// one changes nothing. A value the ERP does not know is skipped with the warning
// "WARNUNG: <what> '<value>' nicht gefunden, Angabe wurde übersprungen" (order content masked)
// and the import goes on. The sales import calls them in the order of its steps; step lines go to
// the extended log only.
//
// None catches a failure: a conversion that refuses an element (a contact number, a journal or a
// gross-price flag that is no number, an exchange rate that is none) or a failed lookup raises
// zamo::Error for the import's own error handler. Only two lookups write, and what they wrote
// stays when the import fails later: a new analysis flag group and a new representative.

// --- Fields both document classes take alike.

// Currency: Currency, when it differs from the document's code, becomes the document's currency
// (with the rate the ERP gives it). When the document's currency is then not the Mandant's own in
// the document period (letter case ignored), its exchange rate is ExchangeRate when `orderRate` is
// set and that element is above 0, else gnCurrencyRate for the currency and period.
void SetBelegCurrency(ol::Document& document, bool orderRate);

// Gross prices: BelPriceIsGross, read as an Integer, makes prices include tax when not 0.
void SetBelegPriceMode(ol::Document& document);

// Shipping: CarrierCode (group type 40008 of the Mandant, else "Versandart"), DeliveryCode (40011,
// else "Lieferbedingung"), DeliveryDate (when the date helper reads it; with its delivery-date key;
// skipped silently otherwise) and Language (system-wide group type 2, else "Belegsprache").
void SetBelegShipping(ol::Document& document);

// Cost centre and cost objective: CostCentre and CostObjective, each accepted when the Mandant has
// a cost centre of that code (else "Beleg-Kostenstelle" / "Beleg-Kostenträger"); step lines
// "Kostenstelle gesetzt: " and "Kostenträger gesetzt: " with the value set.
void SetBelegCostCentres(ol::Document& document);

// Payment condition: BelOLPayCond when the condition exists (else "Zahlungskondition"). The
// document's payment entries follow the condition (ol::Document::paymentEntries).
void SetBelegPayCond(ol::Document& document);

// --- Fields of sales documents.

// Contacts: AspID, DAAspID and ReAspID, each read as a Long, become the contact, the delivery
// contact and the invoice contact when the Mandant has a contact of that number at the document's
// address. A contact of another address is skipped without a line.
void SetVKBelegContacts(ol::Document& document);

// ProcessMatchcode, cut to 50 characters, replaces the process matchcode.
void SetVKBelegProcessMatchcode(ol::Document& document);

// Invoice recipient: InvoiceDebNo, when it is an active customer account, becomes the invoice
// recipient with the salutation, names, addition, street, ZIP code, city and country of the
// account's address; an account that is not found gives "WARNUNG: Abw. Rechnungsempfänger '" +
// number + "' nicht gefunden, Angabe wurde übersprungen".
void SetVKBelegInvoiceRecipient(ol::Document& document);

// References and texts: RefText and RefNo (first 20 characters, trimmed); HeaderText, FooterText
// and OrderMemo with every LF written as CR LF, "$CONTENT$" in them standing for the type's head
// text, the foot text and the memo of the customer's address (KHKAdressen.Memo), with a step line
// each time the placeholder is used.
void SetVKBelegTexts(ol::Document& document);

// FormVariant as given.
void SetVKBelegFormVariant(ol::Document& document);

// Representative: Representative when the Mandant has it; otherwise, with RepMatchcode, the
// representative of that matchcode, else a new one (gsCreateRepresentative with Representative,
// or with an empty number for the next free one). Warnings: "WARNUNG: Vertreter '" + number +
// "' nicht gefunden, Anlage nicht möglich ohne Vertreter-Matchcode, Angabe wurde übersprungen"
// without a matchcode; "WARNUNG: Vertreter-Neuanlage '" + matchcode + "' fehlgeschlagen, Angabe
// wurde übersprungen" when no representative was found or created.
void SetVKBelegRepresentative(ol::Document& document);

// AnalysisFlag (its first 10 characters, trimmed; a group of type 52, created with
// AnalysisFlagDescription when missing, which logs "Neues Auswertungskennzeichen Kontokorrent
// wurde angelegt: " + code; skipped silently without description or when creating fails), then
// SetBelegCostCentres, then Journal (a group of type 10000 found by the first 10 characters,
// trimmed; the whole element read as an Integer is set; else "Buchungskreis/Journal"), then
// IntraBusinessType and IntraTrafficType as given.
void SetVKBelegBookingFields(ol::Document& document);

// --- Fields of purchase documents.

// Memo, references and texts: EMail gives the memo "E-Mail: " + address, replacing what it held;
// OrderMemo, every LF written as CR LF, then becomes the memo when that is empty, else follows it
// on a line of its own (CR LF). RefText (first 80 characters, trimmed), RefNo (first 50, trimmed),
// HeaderText and FooterText (every LF written as CR LF) replace their fields; no placeholder is
// replaced.
void SetEKBelegTexts(ol::Document& document);

}  // namespace zamo
