// The SQL tokenizer and the T-SQL translation, with SQLite preparing what comes out.
//
// Input: SQL text in UTF-8.
// Properties:
// - the tokens, joined, give the text back, each starting where the one before ended;
// - every statement the translation makes holds as many "?" markers as it says, and where SQLite
//   can prepare it (on an in-memory database with the T-SQL functions), SQLite asks for that many
//   values too, unless the statement names its parameters or quotes names with "`", neither of
//   which T-SQL knows (SQLite reads a "?" between backticks as part of a name);
// - each statement is one statement: SQLite prepares it whole, leaving nothing behind that the
//   database layer would drop unseen.
#include <sqlite3.h>

#include "fuzz_support.h"
#include "platform/db/sql_tokenizer.h"
#include "platform/db/tsql_functions.h"
#include "platform/db/tsql_translator.h"

namespace {

using zamo::fuzz::check;
namespace sql = zamo::db::sql;

sqlite3* database() {
  static sqlite3* db = [] {
    sqlite3* opened = nullptr;
    sqlite3_open(":memory:", &opened);
    zamo::db::registerTsqlFunctions(opened);
    sqlite3_exec(opened, "CREATE TABLE t (a varchar(10), b int, c text); CREATE TABLE KHKArtikel (Artikelnummer text)",
                 nullptr, nullptr, nullptr);
    return opened;
  }();
  return db;
}

bool onlyNamelessParameters(sqlite3_stmt* statement) {
  for (int i = 1; i <= sqlite3_bind_parameter_count(statement); ++i) {
    if (sqlite3_bind_parameter_name(statement, i) != nullptr) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

  QString joined;
  int markers = 0;
  for (const sql::Token& token : sql::tokenize(text)) {
    check(token.start == joined.size() && !token.text.isEmpty(), "tokens follow each other", text);
    check(token.depth >= 0, "no negative depth", text);
    joined += token.text;
    if (token.kind == sql::TokenKind::Parameter) ++markers;
  }
  check(joined == text, "tokens joined give back the input", text);
  check(sql::countParameters(text) == markers, "the count is the number of markers", text);

  // The connection refuses SQL text holding a NUL; what follows is about the text it runs.
  if (text.contains(QChar(u'\0'))) return 0;
  for (const zamo::db::TranslatedStatement& statement : zamo::db::translateToSqlite(text)) {
    check(statement.parameters == sql::countParameters(statement.sql), "a statement counts its own markers",
          text + QStringLiteral("\n->\n") + statement.sql);
    const QByteArray utf8 = statement.sql.toUtf8();
    sqlite3_stmt* prepared = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(database(), utf8.constData(), static_cast<int>(utf8.size()), &prepared, &tail) !=
            SQLITE_OK ||
        prepared == nullptr) {
      continue;
    }
    // The database layer runs what SQLite prepares and nothing behind it.
    check(utf8.mid(tail - utf8.constData()).trimmed().isEmpty(), "SQLite prepares the statement whole",
          text + QStringLiteral("\n->\n") + statement.sql);
    if (onlyNamelessParameters(prepared) && !statement.sql.contains(u'`')) {
      check(sqlite3_bind_parameter_count(prepared) == statement.parameters, "SQLite asks for the counted values",
            text + QStringLiteral("\n->\n") + statement.sql);
    }
    sqlite3_finalize(prepared);
  }
  return 0;
}
