/*
 * Runs one SQL statement from a request and turns its outcome into reply text. The placeholders
 * are replaced first, then the leading keyword and the statement's structure are checked, and only
 * a statement that passes both reaches the connection. Queries return their rows as text, while
 * changes return a confirmation. Refusals are ordinary replies and are not logged here.
 */
#include "shell/http/requester_sql.h"

#include <QStringList>

#include "erp/lookup_support.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/text_utils.h"
#include "platform/db/recordset.h"
#include "platform/db/sql_batch.h"
#include "platform/db/sql_tokenizer.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_database.h"
#include "shell/http/http_request.h"

namespace zamo::http {
namespace {

const QString kNotAllowed = QStringLiteral("ERROR: ZAMO HTTP-Requester - SQL-Statement not allowed / unknown");
const QString kLogStart = QStringLiteral("ZAMO HTTP-Requester, Executing SQL-Statement:");

// Why the statement may not run; empty when it may. A SELECT with INTO outside literals and
// comments creates and fills a table, which a query must not do.
QString refusal(const QString& statement, bool select) {
  const QString batch = db::sql::whyNotOneStatement(statement);
  if (!batch.isEmpty()) return batch;
  // The INTO test is for SELECT alone: an INSERT normally contains INTO and is meant to write.
  if (!select) return QString();
  for (const db::sql::Token& token : db::sql::tokenize(statement)) {
    if (token.isWord(QLatin1StringView("INTO"))) return QStringLiteral("SELECT ... INTO writes a table");
  }
  return QString();
}

QString selectReply(db::Connection& connection, const QString& statement) {
  // Logged before it runs, so a statement that raises in the database is in the log too.
  WriteLog(gsLogFile, kLogStart + QStringLiteral(" '") + statement + u'\'', true);
  db::Recordset rows = connection.openOneStatement(statement);
  QStringList lines;
  for (; !rows.isEOF(); rows.moveNext()) {
    QStringList values;
    // Two rows of two columns, 1 and A, then 2 and B, give "1;A" and "2;B" on separate lines.
    for (int column = 0; column < rows.fields().count(); ++column) values.append(oConvertHelper.toText(rows.value(column)));
    lines.append(values.join(u';'));
  }
  return lines.join(u'\n');
}

}  // namespace

QString sqlReply(const QString& region) {
  if (!cfg.HTTPRequesterSQL) return QStringLiteral("ERROR: ZAMO HTTP-Requester - SQL-Function not enabled");
  ol::Mandant& mandant = loggedInMandant();
  QString statement = gsReplaceAll(GetQueryParam(region, QStringLiteral("Statement")), QStringLiteral("%20"),
                                   QStringLiteral(" "));
  // Both replacements come before the checks, so the text checked is the text executed. With
  // Mandant 123, "Mandant=$1" becomes "Mandant=123"; "$1" is replaced inside literals as well.
  statement = gsReplaceAll(statement, QStringLiteral("$1"), QString::number(mandant.number()));
  // Nothing is trimmed: a statement with a leading blank yields " SELEC" and is refused.
  const QString head = statement.left(6).toUpper();
  const bool select = head == QLatin1String("SELECT");
  if (!select && head != QLatin1String("UPDATE") && head != QLatin1String("INSERT")) return kNotAllowed;
  const QString why = refusal(statement, select);
  if (!why.isEmpty()) return kNotAllowed + QStringLiteral(": ") + why;

  db::Connection& connection = mandant.database().connection();
  if (select) return selectReply(connection, statement);
  WriteLog(gsLogFile, kLogStart + statement, true);
  connection.executeOneStatement(statement);
  return QStringLiteral("ZAMO HTTP-Requester, SQL-") + head + QStringLiteral(" OK");
}

}  // namespace zamo::http
