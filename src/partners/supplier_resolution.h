#pragma once

#include <QString>

namespace zamo {

// The supplier of the current order as a creditor account of the ERP: its account number, or the
// empty text when the order has no supplier. Called for purchase orders with an empty
// `debtorAccount`, and for DUMMY orders with the customer's account as resolved before.
//
// Nothing is looked up, and the flags keep the caller's values, when OLTemplateKredNo or
// OLFirstKredNo is empty ("FEHLER: OLTemplateKredNo oder OLFirstKredNo in ZAMO.INI für
// Kontokorrent-Anlage (Kreditor) nicht definiert, Kreditorenanlage nicht möglich") or the
// template account for the order is missing ("FEHLER: Definierte OLTemplateKredNo (...) ist nicht
// vorhanden oder nicht als Vorlage definiert, Kreditorenanlage nicht möglich"). Otherwise both
// flags are cleared; AddressChanged stays false, since no address is changed here.
//
// The shop's number is KredNo; one that names a template or the one-time-customer account counts
// as none. An active creditor account with the number is returned unchanged. Else the address is
// the one of `debtorAccount` when that has one; an order without KredNo then gets that address's
// lowest active creditor account (never a template), returned unchanged, while a KredNo given
// wins over it. Else the address is the recognised one (CheckAddress, which gives the number of
// the address's own active creditor account where it has one); else a new one (CreateAddress). A new address, a number without an account, or no number gives a new
// account (createPartnerAccount, resolution_steps.h) and sets NewSupplier. An existing account
// that is no active creditor is updated as a creditor with UpdateCustomerData and its number
// returned. Addresses, contacts and bank details are never written here.
//
// Under NoNewCustomers a supplier that would need a new address or account is refused with the
// notice of gbMailNoNewCustomer and the empty result. Failures of called steps are logged by
// them; an error of this procedure's own logs "FEHLER: Adressen/Lieferanten-Import,
// <number>-<description>" and gives the empty result, keeping what was written before. Needs the
// current order and a login; never raises.
QString gsImportSupplier(bool& NewSupplier, bool& AddressChanged, const QString& debtorAccount);

}  // namespace zamo
