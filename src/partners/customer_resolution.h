#pragma once

#include <QString>

namespace zamo {

// The customer of the current sales order as an account of the ERP: the resolution result is the
// account number (Kto), "Interessent;" followed by an address id for a prospect order (an address
// without account), or the empty text when the order has no customer.
//
// In one-time-customer mode (UseOneCustomer) every order gets the one-time-customer account
// (gsOneTimeCustomerKto), empty when the Mandant has none; nothing else happens then.
//
// Otherwise the shop's number is DebNo. The order is a prospect order when DebNo is exactly
// "Interessent" and DocType begins with "VP"; its number is then empty. With OLDebNoRangeProofing
// above 0 a number outside the debtor range (gbDebNoInRange) is dropped, as is one that names a
// template or the one-time-customer account. Then:
// - An active debtor account with the number is the customer. With UpdateCustomerData its address
//   is updated from the order, and its account when the address changed; with UpdateContactData
//   its contact person.
// - Else the address is recognised (CheckAddress, which gives the number of the address's own
//   account where it has one), and with UpdateCustomerData updated, with UpdateContactData its
//   contact person too. A number that another account holds (a creditor, an inactive debtor,
//   another address's account) then counts as not given, with a trace line that says why: the
//   order is never booked on, and never updates, an account that is not the customer's own. Or
//   the address is created (CreateAddress; a prospect's address gets the group "INT" when the
//   order names none), with its contact person whatever UpdateContactData says.
// - A prospect order ends as "Interessent;" and the address id, without an account.
// - A new address, a number without an account, or no number gives a new account
//   (createPartnerAccount, resolution_steps.h). An existing one is updated with
//   UpdateCustomerData.
// - Last, for a real address, the bank details are recorded (gbImportBankAccount) with the result.
//   An account without address records none; when the order carries bank details a warning says
//   so.
//
// Under NoNewCustomers a customer that would need a new address or account is refused with the
// notice of gbMailNoNewCustomer and the empty result; an address recognised or created before
// stays.
//
// `NewCustomer` and `AddressChanged` are cleared on entry. NewCustomer is set when an address or
// account was created for the order or the recognised address's number has no account yet (also
// for a prospect's new address); AddressChanged when the address update changed the stored
// address. Failures of called steps are logged by them; an error of this procedure's own logs
// "FEHLER: Adressen/Kunden-Import, <number>-<description>" and gives the empty result, keeping
// what was written before. Needs the current order and a login; never raises.
QString gsImportCustomer(bool& NewCustomer, bool& AddressChanged);

}  // namespace zamo
