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
//   database layer would drop unseen;
// - the rewrite keeps every literal and name of a statement it does not drop whole: each text
//   literal, number and name of the input is in the output as often (a name may become a text,
//   as the date part of DATEADD does; a type of CONVERT stands inside one). What it may drop is
//   listed below: the words it removes or renames, owner prefixes and other qualifiers, file
//   groups, index hints and the values of index options, the target of an UPDATE ... FROM.
#include <sqlite3.h>

#include <QHash>

#include "fuzz_support.h"
#include "platform/db/sql_batch.h"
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

// Words the translation removes or renames: hints, storage and index options, type names it
// spells anew, functions it calls by another name, keywords of the forms it rewrites.
bool mayGo(const sql::Token& t) {
  return t.isWordIn({"TOP", "WITH", "NOLOCK", "READUNCOMMITTED", "READCOMMITTED", "READCOMMITTEDLOCK",
                     "REPEATABLEREAD", "SERIALIZABLE", "UPDLOCK", "ROWLOCK", "PAGLOCK", "TABLOCK", "TABLOCKX",
                     "HOLDLOCK", "READPAST", "XLOCK", "NOWAIT", "NOEXPAND", "FORCESEEK", "FORCESCAN", "KEEPIDENTITY",
                     "KEEPDEFAULTS", "IGNORE_CONSTRAINTS", "IGNORE_TRIGGERS", "FASTFIRSTROW", "SNAPSHOT", "INDEX",
                     "PAD_INDEX", "FILLFACTOR", "IGNORE_DUP_KEY", "STATISTICS_NORECOMPUTE", "STATISTICS_INCREMENTAL",
                     "SORT_IN_TEMPDB", "DROP_EXISTING", "ONLINE", "ALLOW_ROW_LOCKS", "ALLOW_PAGE_LOCKS", "MAXDOP",
                     "DATA_COMPRESSION", "OPTIMIZE_FOR_SEQUENTIAL_KEY", "RESUMABLE", "MAX_DURATION", "MINUTES", "ON",
                     "OFF", "CLUSTERED", "NONCLUSTERED", "PRIMARY", "TEXTIMAGE_ON", "NOCHECK", "CHECK", "ISNULL",
                     "LEFT", "RIGHT", "CONVERT", "CAST", "AS", "DATEADD", "DATEDIFF", "DATEPART", "MAX", "VARCHAR",
                     "NVARCHAR", "VARBINARY", "FROM", "JOIN", "INNER", "OUTER", "FULL", "CROSS"});
}

// Where in the input a literal or name may go: behind UPDATE, ON or TEXTIMAGE_ON, in front of a
// "." (a qualifier), inside INDEX(...), behind "=" of an option, behind COLLATE (a collation
// becomes NOCASE or BINARY).
std::vector<bool> droppable(const std::vector<sql::Token>& tokens) {
  std::vector<int> sig;
  for (int i = 0; i < static_cast<int>(tokens.size()); ++i) {
    if (tokens[static_cast<std::size_t>(i)].significant()) sig.push_back(i);
  }
  std::vector<bool> out(tokens.size(), false);
  int indexDepth = -1;
  for (std::size_t k = 0; k < sig.size(); ++k) {
    const sql::Token& t = tokens[static_cast<std::size_t>(sig[k])];
    const sql::Token* prev = k > 0 ? &tokens[static_cast<std::size_t>(sig[k - 1])] : nullptr;
    const sql::Token* next = k + 1 < sig.size() ? &tokens[static_cast<std::size_t>(sig[k + 1])] : nullptr;
    if (indexDepth >= 0 && t.isPunct(')') && t.depth == indexDepth) indexDepth = -1;
    if (t.isPunct('(') && prev && prev->isWordIn({"INDEX", "FORCESEEK"}) && indexDepth < 0) indexDepth = t.depth;
    out[static_cast<std::size_t>(sig[k])] =
        indexDepth >= 0 || (prev && (prev->isWordIn({"UPDATE", "ON", "TEXTIMAGE_ON", "COLLATE"}) || prev->isPunct('='))) ||
        (next && next->isPunct('.'));
  }
  return out;
}

// The values of a statement's literals and names, for counting: texts by their value, numbers
// and names in upper case.
QHash<QString, int> atoms(const std::vector<sql::Token>& tokens, bool input) {
  QHash<QString, int> out;
  const std::vector<bool> mayDrop = input ? droppable(tokens) : std::vector<bool>(tokens.size(), false);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const sql::Token& t = tokens[i];
    if (input && (mayDrop[i] || mayGo(t))) continue;
    switch (t.kind) {
      case sql::TokenKind::String: {
        QString value = t.text;
        if (value.startsWith(u'N') || value.startsWith(u'n')) value.remove(0, 1);
        value = value.mid(1, value.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        ++out[u'\'' + value];
        break;
      }
      case sql::TokenKind::Number:
      case sql::TokenKind::Word:
      case sql::TokenKind::QuotedName:
        ++out[t.name().toUpper()];
        break;
      default:
        break;
    }
  }
  return out;
}

void checkAtomsKept(const std::vector<sql::Token>& input, const QString& output, const QString& text) {
  const QHash<QString, int> before = atoms(input, true);
  const QHash<QString, int> after = atoms(sql::tokenize(output), false);
  for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
    int kept = after.value(it.key());
    if (!it.key().startsWith(u'\'')) {
      // A name or number may have become a text (the date part of DATEADD), or a part of the
      // type text of CONVERT ('varchar(10)').
      for (auto a = after.constBegin(); a != after.constEnd(); ++a) {
        const QString literal = a.key().mid(1).toUpper();
        if (a.key().startsWith(u'\'') &&
            (literal == it.key() || (literal.contains(u'(') && literal.contains(it.key())))) {
          kept += a.value();
        }
      }
    }
    check(kept >= it.value(), "the rewrite keeps every literal and name",
          text + QStringLiteral("\n->\n") + output + QStringLiteral("\nlost: ") + it.key());
  }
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
  for (const std::vector<sql::Token>& tokens : sql::splitBatch(sql::tokenize(text))) {
    const zamo::db::TranslatedStatement statement = zamo::db::translateStatement(tokens);
    if (statement.sql.isEmpty()) continue;
    checkAtomsKept(tokens, statement.sql, text);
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
