#pragma once

#include <QString>

namespace zamo {

// The query of an order-status export profile, built from its data configuration file
// (transfer/data_config_file.h), and the two things the same reading yields for the writers.
//
// Column mode: the statement selects the fixed ids _VorID, _BelID, _VorPosID and _BelPosID first
// (in this order), then one item per column line (alias "<name>$<table>"), from the processes, their
// documents, the process and document positions, the document's address and account and the
// position's article, all inner joins. The sales tables (KHKVK...) serve unless any line that is no
// comment holds "KHKEK" (exact case): then the purchase tables, where the account is joined first and
// the address through it. The file's last WHERE line is the filter, written as it stands; the
// statement always keeps to the current Mandant and sorts by process, document, process position and
// document position, the order the XML writer's grouping relies on.
//
// Free SELECT: a line whose first six characters are SELECT (any letter case) drops what was
// gathered and starts the statement; every later line that is no comment and no UPDATE line is
// joined to it without separator, and each "$1" is filled with the Mandant number
// (fillSqlPlaceholders: a number as a number, inside a text literal as text).
//
// UPDATE line: a line beginning UPDATE (any letter case), in either mode; the last one counts. It
// is not part of the statement; the writers run it for the exported documents (order_status_marks.h).

// The UPDATE line of the file built last, as written; empty when it has none. Reset at the start
// of every build.
extern QString gsOrderStatusUpdateSql;
// True when the file built last was a free SELECT. Reset at the start of every build.
extern bool gbOrderStatusFreeSelect;

// The statement, or the empty text when the file is missing, cannot be read, has no line, holds a
// column line without "." or an expression line without "KHK" or without a "." behind it. The two
// values above keep what the lines before such a failure set. Logs nothing: the run reports an
// empty statement. Needs the ERP login for the Mandant number (raises zamo::Error 91 without one).
QString BuildOrderStatusExportSql(const QString& dataConfigPath);

}  // namespace zamo
