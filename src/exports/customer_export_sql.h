#pragma once

#include <QString>

namespace zamo {

// The query of a customer export profile, built from its data configuration file
// (transfer/data_config_file.h).
//
// Column mode: the statement selects KHKAdressen.Adresse As AdrID and KHKKontokorrent.Kto As KtoID
// first, then one item per column line (alias "<name>$<table>"), from the addresses joined with
// their accounts, with the contact, price list, discount list and payment condition tables joined
// (LEFT JOIN) only when a line of the file names them (in any letter case, WHERE lines included).
// The file's last WHERE line is the filter, written as it stands; the statement always keeps to the
// current Mandant and to debtor accounts (KtoArt 'D') and sorts by account and address, the order
// that the XML writer's grouping relies on.
//
// Free SELECT: a line whose first six characters are SELECT (any letter case) starts the statement
// anew; that line and every later line that is no comment are joined without separator, and each
// "$1" is filled with the Mandant number (fillSqlPlaceholders: a number as a number, inside a text
// literal as text).

// True when the file built last was a free SELECT. Set to false at the start of every build; the
// writers read it to choose their layout.
extern bool gbCustomerFreeSelect;

// The statement, or the empty text when the file is missing, cannot be read, has no line, holds a
// column line without "." or an expression line without "KHK" or without a "." behind it. Logs
// nothing: the run reports an empty statement. Needs the ERP login for the Mandant number (raises
// zamo::Error 91 without one).
QString BuildCustomerExportSql(const QString& dataConfigPath);

}  // namespace zamo
