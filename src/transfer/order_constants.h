#pragma once

#include <QString>

namespace zamo {

// The order constants file: an INI file that the user keeps, which translates the values of the
// current order's fields into the ERP's codes and texts. Besides the sections read here it holds
// the CSV SQL import sections ("ImportUpdateCSV" and a number) and [PlentyDeliveryService]; every
// reader opens it through orderConstantsFile() with gsReadINI, entry by entry, so that a change
// takes effect at the next read. docs/order-constants.md describes the file.

// The file's path: the ReplaceOrderConstantsFile setting, or ReplaceOrderConstants.INI in the
// program's folder when that is empty.
QString orderConstantsFile();

// One field value of the current order mapped through the order constants file. `name` is the
// field's element name (it names the section; "PlentyDeliveryService" for the connector's
// carriers) and `value` its value as read from the order (the empty text for a missing field).
//
// The entry is, for the address fields AddrBriefness, Matchcode, Title, Name1 to Name3,
// DATitle, DAName1 to DAName3, InvTitle and InvName1 to InvName3, the [Address] template of that
// name with the order's address fields filled in; for every other name the entry of section
// [name] whose key is the value ("EMPTY" for the empty value), else that section's "*" entry.
// No entry (or an empty filled template): the value unchanged. An entry beginning with SELECT is
// run on the Mandant's database, its placeholders $1 (Mandant number), $2 (the value),
// $A0Empfaenger and $A0Konto (the account of the document being imported) and $Adresse (its
// address id) filled by sql_template.h's rules; the first column of the first row is the
// entry, no row gives the value. Other entries get their field tokens XMLNode->, XMLNodeReplace->,
// XMLNodePos-> and XMLNodePosReplace-> filled with head fields of the current order. An entry
// "EMPTY" in any letter case finally gives the empty text.
//
// An empty name gives the empty text. Any failure (no login, a database error, a value that
// must stand as a number in an SQL lookup and is none) gives the value unchanged, without a log
// line. A mapping that asks for mapped fields nested deeper than kMaxOrderConstantDepth (a
// section that reaches itself through XMLNodeReplace->) gives the value unchanged and one
// warning line. Reads the file anew at every call; never raises.
QString gsOrderConstant(const QString& name, const QString& value);

// A head field of the current order, unmapped: gsXMLData(name, false).
QString gsXMLValue(const QString& name);

// How deeply mappings may ask for other mapped fields.
inline constexpr int kMaxOrderConstantDepth = 8;

}  // namespace zamo
