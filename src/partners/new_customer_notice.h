#pragma once

namespace zamo {

// The refusal of a new customer or supplier under NoNewCustomers: logs the warning "WARNUNG:
// Option 'Keine Neukunden' ist aktiviert, Kunde (oder Lieferant) und Beleg wird nicht angelegt",
// then "Daten des Neukunden: " with the shop order number, e-mail address, names, street, postcode
// and city of the current order, and mails these and its country, telephone, fax and payment
// condition (BelOLPayCond) with the log-mail settings of [Interface] under the subject "ZAMO
// Neukunden-Bestellung wurde nicht importiert, Shop-Bestellnummer: " and the TransactionID.
// Card numbers and IBANs in the customer's data are masked in the line and the mail. Logs
// "EMail mit Neukunden-Info wurde gesendet", or "FEHLER: EMail mit Neukunden-Info konnte nicht
// gesendet werden, Status:<status>, Fehler:<error>" when the mail was not sent (a failure of the
// mail itself also writes its own line). Needs the current order. Failures of the order or
// database access raise to the caller.
void gbMailNoNewCustomer();

}  // namespace zamo
