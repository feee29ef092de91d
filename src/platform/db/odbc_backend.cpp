/*
 * Runs SQL over ODBC against SQL Server or SQLite and turns the driver's answers into typed
 * columns and rows. openOdbcBackend connects, learns the dialect from the driver and, for SQLite,
 * connects again with the function module before testing both with small queries. Each statement
 * then gets a handle of its own: run binds the parameters and executes, after which execute adds
 * up row counts, or query describes the columns, picks one way of fetching for each and reads the
 * cells. The dialect and the kind of text calls are settled while connecting, and later binding,
 * reading and error reporting depend on them. ODBC failures that are checked become exceptions
 * carrying the driver's messages.
 */
#include <sql.h>
#include <sqlext.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/db/backend.h"
#include "platform/db/db_errors.h"
#include "platform/db/tsql_functions.h"

namespace zamo::db {
namespace {

// Empty means no path was set, and tsqlModulePath then looks in the program's folder.
QString g_modulePath;

// Points into the string's own buffer, so s must outlive the call it is passed to. utf16() ends in
// a zero, which the callers passing SQL_NTS rely on.
const SQLWCHAR* wide(const QString& s) { return reinterpret_cast<const SQLWCHAR*>(s.utf16()); }

// chars counts UTF-16 units, not bytes; a length the driver reports in bytes must be divided
// first.
QString fromWide(const SQLWCHAR* s, std::size_t chars) {
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(s), static_cast<qsizetype>(chars));
}

// How SQL text, names and messages pass between us and the driver. Wide calls hand UTF-16 to the
// driver manager. For a driver without wide entry points the manager converts that text with the
// process locale (under LC_ALL=C an "ä" reaches the driver as some other byte) and passes on the
// byte lengths of the driver's names; the SQLite driver takes UTF-8 through its narrow calls, so
// for it they are used instead. Bound values and fetched text stay UTF-16 either way: drivers
// convert those themselves.
enum class TextCalls { Wide, NarrowUtf8 };

// A narrow text of length bytes (cut at the buffer's end and at a NUL) as UTF-8.
QString fromNarrow(const SQLCHAR* s, SQLSMALLINT length, std::size_t room) {
  const auto bytes = reinterpret_cast<const char*>(s);
  // A driver reports the full length even when it had to cut the text: with a room of 256 and a
  // length of 300, 255 bytes are taken, as the last one is the terminator. A negative length
  // counts as 0.
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)), room - 1);
  // This scan needs a zero somewhere in the buffer; the callers fill theirs with zeros beforehand.
  n = std::min(n, std::char_traits<char>::length(bytes));
  return QString::fromUtf8(bytes, static_cast<qsizetype>(n));
}

// The diagnostic records of a handle: the first native error number and every message.
QString diagnostics(SQLSMALLINT type, SQLHANDLE handle, int& native, TextCalls calls) {
  QStringList messages;
  native = 0;
  // Diagnostic records are numbered from 1, and the first call that does not succeed marks the
  // end. Without any record the native number stays 0 and the text is empty.
  for (SQLSMALLINT i = 1;; ++i) {
    SQLINTEGER number = 0;
    SQLSMALLINT length = 0;
    if (calls == TextCalls::NarrowUtf8) {
      SQLCHAR state[6];
      SQLCHAR text[2048] = {};
      if (!SQL_SUCCEEDED(SQLGetDiagRec(type, handle, i, state, &number, text, sizeof text, &length))) break;
      messages << fromNarrow(text, length, sizeof text);
    } else {
      SQLWCHAR state[6];
      SQLWCHAR text[1024];
      if (!SQL_SUCCEEDED(SQLGetDiagRecW(type, handle, i, state, &number, text, 1024, &length))) break;
      // A message that was cut still reports its whole length, so 1500 becomes the 1023 units that
      // fit before the terminator.
      messages << fromWide(text, static_cast<std::size_t>(std::min<SQLSMALLINT>(length, 1023)));
    }
    if (i == 1) native = number;
  }
  return messages.join(QLatin1Char(' '));
}

// Must run before the handle is freed or used for another call, since its diagnostic records are
// lost then.
[[noreturn]] void failHandle(SQLSMALLINT type, SQLHANDLE handle, const QString& sql, TextCalls calls) {
  int native = 0;
  QString message = diagnostics(type, handle, native, calls);
  if (message.isEmpty()) message = QStringLiteral("ODBC-Aufruf fehlgeschlagen");
  throw DatabaseError(native, message, sql);
}

// Owns one statement handle. Freeing it also closes the cursor and drops the bindings, including
// when an exception leaves execute or query; copying is barred because two owners would free it
// twice.
class StatementHandle {
 public:
  StatementHandle(SQLHDBC dbc, TextCalls calls) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &m_handle))) {
      // No statement handle exists at this point, so the reason is read from the connection.
      failHandle(SQL_HANDLE_DBC, dbc, QString(), calls);
    }
  }
  StatementHandle(const StatementHandle&) = delete;
  StatementHandle& operator=(const StatementHandle&) = delete;
  ~StatementHandle() { SQLFreeHandle(SQL_HANDLE_STMT, m_handle); }
  SQLHSTMT get() const { return m_handle; }

 private:
  SQLHSTMT m_handle = SQL_NULL_HSTMT;
};

// Buffers of bound parameters; they must stay in place until the statement has run.
struct Parameter {
  // The defaults describe a varchar of one character. A NULL parameter is bound with them and
  // changes only the indicator; money sent as text keeps the C type.
  SQLSMALLINT cType = SQL_C_CHAR;
  SQLSMALLINT sqlType = SQL_VARCHAR;
  SQLULEN size = 1;
  SQLSMALLINT digits = 0;
  std::int64_t integer = 0;
  SQLSMALLINT small = 0;
  double real = 0;
  SQL_TIMESTAMP_STRUCT timestamp{};
  std::u16string text;
  std::string narrow;
  // The length in bytes for text, or SQL_NULL_DATA. For numbers and timestamps 0 will do, as the
  // driver ignores the length of fixed-size C types.
  SQLLEN indicator = 0;
};

// Exact money text ("-12.3456") as ten-thousandths.
std::optional<std::int64_t> parseMoney(const std::string& s) {
  // Collects the digits as one integer and counts those behind the point: "-12.3456" gives 123456
  // with four decimals and returns -123456. Empty text, a foreign character, a second point or a
  // number too large gives nullopt.
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  std::int64_t units = 0;
  int decimals = 0;
  bool any = false;
  bool point = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      any = true;
      // Digits from the fifth decimal on are checked but dropped, not rounded: "1.23456" gives
      // 12345.
      if (point && decimals == 4) continue;
      // Tested before multiplying, because signed overflow is undefined; the limit leaves room for
      // the largest digit, 9.
      if (units > (std::numeric_limits<std::int64_t>::max() - 9) / 10) return std::nullopt;
      units = units * 10 + (c - '0');
      if (point) ++decimals;
    } else {
      return std::nullopt;
    }
  }
  // A lone sign or point has no digit and is no number, not zero.
  if (!any) return std::nullopt;
  // Fills up missing decimals: "12.5" arrives as 125 with one decimal and becomes 125000.
  for (; decimals < 4; ++decimals) {
    if (units > std::numeric_limits<std::int64_t>::max() / 10) return std::nullopt;
    units *= 10;
  }
  return negative ? -units : units;
}

// Names for describeColumn to parse when the driver's own type name is not understood. A type code
// not listed gives an empty name.
QString typeNameOf(SQLSMALLINT sqlType) {
  switch (sqlType) {
    case SQL_CHAR:
      return QStringLiteral("char");
    case SQL_VARCHAR:
      return QStringLiteral("varchar");
    case SQL_LONGVARCHAR:
      return QStringLiteral("text");
    case SQL_WCHAR:
      return QStringLiteral("nchar");
    case SQL_WVARCHAR:
      return QStringLiteral("nvarchar");
    case SQL_WLONGVARCHAR:
      return QStringLiteral("ntext");
    case SQL_SMALLINT:
      return QStringLiteral("smallint");
    case SQL_TINYINT:
      return QStringLiteral("tinyint");
    case SQL_INTEGER:
      return QStringLiteral("int");
    case SQL_BIGINT:
      return QStringLiteral("bigint");
    case SQL_REAL:
      return QStringLiteral("real");
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return QStringLiteral("float");
    case SQL_DECIMAL:
      return QStringLiteral("decimal");
    case SQL_NUMERIC:
      return QStringLiteral("numeric");
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
      return QStringLiteral("datetime");
    case SQL_TYPE_DATE:
    case SQL_DATE:
      return QStringLiteral("date");
    case SQL_TYPE_TIME:
    case SQL_TIME:
      return QStringLiteral("time");
    case SQL_BIT:
      return QStringLiteral("bit");
    case SQL_GUID:
      return QStringLiteral("uniqueidentifier");
    case SQL_BINARY:
      return QStringLiteral("binary");
    case SQL_VARBINARY:
      return QStringLiteral("varbinary");
    case SQL_LONGVARBINARY:
      return QStringLiteral("image");
    default:
      return QString();
  }
}

bool isIntegerSqlType(SQLSMALLINT t) {
  return t == SQL_SMALLINT || t == SQL_TINYINT || t == SQL_INTEGER || t == SQL_BIGINT || t == SQL_BIT;
}
// Decimal and numeric count as real here, so a column of unknown kind with such a type is read as
// a double.
bool isRealSqlType(SQLSMALLINT t) {
  return t == SQL_REAL || t == SQL_FLOAT || t == SQL_DOUBLE || t == SQL_DECIMAL || t == SQL_NUMERIC;
}

// The column type from what the driver reports: its type name, completed by the width and
// precision it gives separately.
ColumnType describeColumn(const QString& typeName, SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits) {
  QString base = typeName.trimmed();
  ColumnType t = columnTypeFromDeclared(base);
  // The driver's type name goes first because it can say more than the type code; the code is
  // asked only when the name means nothing.
  if (t.kind == ValueKind::Unknown) {
    base = typeNameOf(sqlType);
    t = columnTypeFromDeclared(base);
  }
  // A name that already carries its width, such as "varchar(20)", is complete; adding the reported
  // size would give a second pair of brackets.
  if (base.contains(u'(')) return t;
  // Only the first word is kept, so that the width lands directly behind the type: "decimal
  // identity" with size 18 and 0 digits becomes "decimal(18,0)".
  const QString first = base.section(u' ', 0, 0);
  if (t.kind == ValueKind::Text && (t.adoType == ado::kChar || t.adoType == ado::kWChar || t.adoType == ado::kVarChar ||
                                    t.adoType == ado::kVarWChar)) {
    // A size of 0 stands for no fixed limit: "varchar" with 50 becomes "varchar(50)", with 0
    // "varchar(max)".
    return columnTypeFromDeclared(
        first + QStringLiteral("(%1)").arg(size == 0 ? QStringLiteral("max") : QString::number(size)));
  }
  if (t.kind == ValueKind::Decimal) {
    return columnTypeFromDeclared(first + QStringLiteral("(%1,%2)").arg(size).arg(digits));
  }
  if (t.kind == ValueKind::Binary && (t.adoType == ado::kBinary || t.adoType == ado::kVarBinary) && size > 0) {
    return columnTypeFromDeclared(first + QStringLiteral("(%1)").arg(size));
  }
  return t;
}

// How a column's cells are asked for from the driver. fetchFor decides it once per column, and
// readCell follows it for each row.
enum class Fetch { Text, Integer, Real, Money, Timestamp, DateText, Binary };

// One connection with its two handles. connect must have succeeded before statements are run,
// since it sets the dialect by which parameters are bound and dates are read.
class OdbcBackend final : public Backend {
 public:
  OdbcBackend() {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
    // The version has to be set before a connection handle can be allocated from the environment.
    // Version 3 behaviour also decides which date type codes the driver reports and when
    // SQL_NO_DATA is returned.
    SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
  }
  ~OdbcBackend() override {
    // A connection with an open transaction refuses to disconnect; what was not committed goes.
    if (m_connected && m_inTransaction) SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK);
    // The order is fixed by ODBC: a connection handle can be freed only once disconnected, and the
    // environment only after its connections.
    if (m_connected) SQLDisconnect(m_dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, m_env);
  }

  // May be called again on the same object: the old connection is closed first, and narrow calls,
  // once chosen, stay chosen.
  void connect(const QString& connectionString) {
    driverConnect(connectionString);
    SQLWCHAR name[256];
    SQLSMALLINT length = 0;
    // The wide call takes and returns sizes in bytes, hence the division below: "SQLite" reports
    // 12 bytes for 6 units. If the call fails, length stays 0 and the empty name is refused as an
    // unsupported system.
    SQLGetInfoW(m_dbc, SQL_DBMS_NAME, name, sizeof name, &length);
    m_dbms = fromWide(name, static_cast<std::size_t>(length) / sizeof(SQLWCHAR));
    if (m_dbms.contains(QLatin1String("SQLite"), Qt::CaseInsensitive)) {
      m_dialect = Dialect::Sqlite;
    } else if (m_dbms.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive)) {
      m_dialect = Dialect::SqlServer;
    } else {
      throw Error(
          errors::kConnectionFailed,
          QStringLiteral("Nicht unterstütztes Datenbanksystem '%1' (erwartet: SQL Server oder SQLite)").arg(m_dbms));
    }
    // SQL Server drivers (FreeTDS) have wide entry points; only SQLite's driver may lack them.
    // Which it is shows only once connected: the first connection string of a backend goes
    // through the wide call either way.
    if (m_dialect == Dialect::Sqlite && m_calls == TextCalls::Wide && !wideTextArrivesIntact()) {
      // From here on statements, column names, messages and a later connection string go through
      // the narrow calls, and a second connect skips the probe.
      m_calls = TextCalls::NarrowUtf8;
    }
  }

  Dialect dialect() const override { return m_dialect; }

  std::int64_t execute(const QString& sql, std::span<const Variant> parameters) override {
    countStatement();
    StatementHandle st(m_dbc, m_calls);
    // Sized once, since run hands the driver addresses inside the elements and a growing vector
    // would move them.
    std::vector<Parameter> buffers(parameters.size());
    run(st.get(), sql, parameters, buffers);
    std::int64_t changed = 0;
    SQLRETURN rc;
    // Walks through the results of a batch. An UPDATE of 3 rows, a SELECT whose count is reported
    // as -1 and a DELETE of 2 rows add up to 5. The walk also matters for errors: a failure in a
    // later statement of the batch may show up only in SQLMoreResults.
    do {
      SQLLEN count = 0;
      if (SQL_SUCCEEDED(SQLRowCount(st.get(), &count)) && count > 0) changed += count;
      rc = SQLMoreResults(st.get());
      if (rc == SQL_ERROR) failHandle(SQL_HANDLE_STMT, st.get(), sql);
    } while (SQL_SUCCEEDED(rc));
    return changed;
  }

  ResultSet query(const QString& sql, std::span<const Variant> parameters) override {
    countStatement();
    StatementHandle st(m_dbc, m_calls);
    const SQLHSTMT s = st.get();
    std::vector<Parameter> buffers(parameters.size());
    run(s, sql, parameters, buffers);
    // A batch may report counts of earlier statements first; the rows are the first result with
    // columns.
    SQLSMALLINT n = 0;
    for (;;) {
      // Zero columns means the current result is a mere row count, so the loop moves on to the
      // next one.
      SQLNumResultCols(s, &n);
      if (n > 0) break;
      const SQLRETURN rc = SQLMoreResults(s);
      if (rc == SQL_ERROR) failHandle(SQL_HANDLE_STMT, s, sql);
      if (!SQL_SUCCEEDED(rc)) break;
    }
    ResultSet result{{}, RowBuffer(n)};
    std::vector<Fetch> fetch;
    std::vector<ValueKind> kinds;
    // ODBC counts columns from 1, while fetch, kinds and the row buffer count from 0.
    for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(n); ++c) {
      SQLSMALLINT sqlType = 0;
      SQLULEN size = 0;
      SQLSMALLINT digits = 0;
      ColumnInfo info;
      QString typeName;
      describe(s, sql, c, info.name, typeName, sqlType, size, digits);
      info.type = describeColumn(typeName, sqlType, size, digits);
      fetch.push_back(fetchFor(info.type.kind, sqlType));
      kinds.push_back(info.type.kind);
      result.columns.push_back(std::move(info));
    }
    SQLRETURN rc;
    while ((rc = SQLFetch(s)) != SQL_NO_DATA) {
      if (!SQL_SUCCEEDED(rc)) failHandle(SQL_HANDLE_STMT, s, sql);
      // A NULL cell is never written by readCell, so it stays as appendRow left it.
      const std::uint32_t row = result.rows.appendRow();
      // Cells are read from left to right, because many drivers allow SQLGetData only in ascending
      // column order.
      for (int c = 0; c < n; ++c)
        readCell(s, sql, static_cast<SQLUSMALLINT>(c + 1), fetch[c], kinds[c], result.rows, row);
    }
    resolveExpressionColumns(result);
    return result;
  }

  void beginTransaction() override {
    // ODBC has no call to begin a transaction: with autocommit off, the next statement opens one.
    // The flag is set only after that has worked, and the destructor goes by it.
    setAutocommit(false);
    m_inTransaction = true;
  }
  void commit() override { endTransaction(SQL_COMMIT); }
  void rollback() override { endTransaction(SQL_ROLLBACK); }

 private:
  // The column's declared kind decides; the driver's type code is consulted only for an unknown
  // kind, and what neither settles is read as text.
  Fetch fetchFor(ValueKind kind, SQLSMALLINT sqlType) const {
    switch (kind) {
      case ValueKind::Text:
        return Fetch::Text;
      case ValueKind::Int16:
      case ValueKind::Byte:
      case ValueKind::Int32:
      case ValueKind::Int64:
      case ValueKind::Boolean:
        return Fetch::Integer;
      case ValueKind::Single:
      case ValueKind::Double:
      case ValueKind::Decimal:
        return Fetch::Real;
      case ValueKind::Currency:
      case ValueKind::SmallCurrency:
        // Money travels as text so that parseMoney can take its four decimals exactly, without a
        // detour through a double.
        return Fetch::Money;
      case ValueKind::Date:
        // SQLite holds dates as text; reading the text keeps what the direct backend reads.
        return m_dialect == Dialect::Sqlite ? Fetch::DateText : Fetch::Timestamp;
      case ValueKind::Binary:
        return Fetch::Binary;
      case ValueKind::Unknown:
        break;
    }
    if (isIntegerSqlType(sqlType)) return Fetch::Integer;
    if (isRealSqlType(sqlType)) return Fetch::Real;
    return Fetch::Text;
  }

  // Reads one cell of the current row; NULL returns without storing anything. Apart from failing
  // ODBC calls, which throw, each branch hands over a value matching the column's kind.
  void readCell(SQLHSTMT s, const QString& sql, SQLUSMALLINT c, Fetch fetch, ValueKind kind, RowBuffer& rows,
                std::uint32_t row) {
    const int column = c - 1;
    SQLLEN indicator = 0;
    auto check = [&](SQLRETURN rc) {
      if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) failHandle(SQL_HANDLE_STMT, s, sql);
    };
    switch (fetch) {
      case Fetch::Integer: {
        SQLBIGINT v = 0;
        // Every integer width, and bit, is fetched as 64 bits; the kind goes along so that the
        // cell is stored as its column's type.
        check(SQLGetData(s, c, SQL_C_SBIGINT, &v, sizeof v, &indicator));
        if (indicator != SQL_NULL_DATA) storeIntegerCell(rows, row, column, kind, v);
        return;
      }
      case Fetch::Real: {
        double v = 0;
        check(SQLGetData(s, c, SQL_C_DOUBLE, &v, sizeof v, &indicator));
        if (indicator != SQL_NULL_DATA) storeRealCell(rows, row, column, kind, v);
        return;
      }
      case Fetch::Timestamp: {
        SQL_TIMESTAMP_STRUCT ts{};
        check(SQLGetData(s, c, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &indicator));
        if (indicator == SQL_NULL_DATA) return;
        // The driver gives the fraction in nanoseconds, so 123000000 becomes 123 ms. UTC keeps the
        // clock time as it was sent; as local time, an hour skipped by daylight saving would not
        // exist.
        const QDateTime dt(QDate(ts.year, ts.month, ts.day),
                           QTime(ts.hour, ts.minute, ts.second, static_cast<int>(ts.fraction / 1000000)), Qt::UTC);
        rows.setDate(row, column, dt.toMSecsSinceEpoch());
        return;
      }
      case Fetch::Money:
      case Fetch::DateText: {
        std::string text;
        if (!readChunks(s, sql, c, SQL_C_CHAR, 1, text)) return;
        if (fetch == Fetch::Money) {
          // Text that parseMoney refuses is not lost: it goes on to storeTextCell like a date.
          if (const auto raw = parseMoney(text)) {
            rows.setCurrency(row, column, *raw);
            return;
          }
        }
        storeTextCell(rows, row, column, kind, text.data(), text.size());
        return;
      }
      case Fetch::Binary: {
        std::string bytes;
        if (!readChunks(s, sql, c, SQL_C_BINARY, 0, bytes)) return;
        // Binary values are kept in the row buffer as hexadecimal text.
        const QByteArray hex = hexText(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()).toUtf8();
        rows.setText(row, column, hex.constData(), static_cast<std::size_t>(hex.size()));
        return;
      }
      case Fetch::Text: {
        std::string raw;
        if (!readChunks(s, sql, c, SQL_C_WCHAR, sizeof(SQLWCHAR), raw)) return;
        // Decoded only when all pieces are together, so a surrogate pair split between two pieces
        // stays whole.
        const QByteArray utf8 = QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.data()),
                                                   static_cast<qsizetype>(raw.size() / sizeof(char16_t)))
                                    .toUtf8();
        storeTextCell(rows, row, column, kind, utf8.constData(), static_cast<std::size_t>(utf8.size()));
        return;
      }
    }
  }

  // Reads a value of any length in pieces; false for NULL. terminator is the size of the zero the
  // driver puts behind each piece.
  bool readChunks(SQLHSTMT s, const QString& sql, SQLUSMALLINT c, SQLSMALLINT cType, std::size_t terminator,
                  std::string& out) {
    char buffer[4096];
    for (;;) {
      SQLLEN indicator = 0;
      // Each call continues where the last one stopped, and the indicator tells how much was left
      // before this call.
      const SQLRETURN rc = SQLGetData(s, c, cType, buffer, sizeof buffer, &indicator);
      if (rc == SQL_NO_DATA) break;
      if (!SQL_SUCCEEDED(rc)) failHandle(SQL_HANDLE_STMT, s, sql);
      // NULL returns false; an empty value returns true and leaves out empty.
      if (indicator == SQL_NULL_DATA) return false;
      const std::size_t room = sizeof buffer - terminator;
      // A value of 5000 bytes read as SQL_C_CHAR has room for 4095 per piece: the first call
      // reports 5000 and yields 4095, the second reports 905 and yields those. With SQL_NO_TOTAL
      // the driver does not know the rest, and the piece is taken as full.
      const std::size_t got = indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) > room
                                  ? room
                                  : static_cast<std::size_t>(indicator);
      out.append(buffer, got);
      // Plain success marks the last piece; a cut piece comes with SQL_SUCCESS_WITH_INFO and the
      // loop goes on.
      if (rc == SQL_SUCCESS) break;
    }
    return true;
  }

  // Binds every parameter, then executes, leaving the handle on the first result for the caller.
  // buffers must hold at least as many elements as parameters, since the driver reads the bound
  // addresses only at execution.
  void run(SQLHSTMT s, const QString& sql, std::span<const Variant> parameters, std::vector<Parameter>& buffers) {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
      Parameter& p = buffers[i];
      const Variant& v = parameters[i];
      SQLPOINTER data = nullptr;
      SQLLEN length = 0;
      switch (v.type()) {
        case VarType::Empty:
        case VarType::Null:
          // Empty and Null are both sent as NULL; the indicator alone says so, and the data is not
          // read.
          p.indicator = SQL_NULL_DATA;
          data = p.narrow.data();
          break;
        case VarType::Boolean:
          p.cType = SQL_C_SSHORT;
          p.sqlType = SQL_SMALLINT;
          // True is sent as -1, its value in VB and ADO, not as 1.
          p.small = v.toBool() ? -1 : 0;
          data = &p.small;
          break;
        case VarType::Integer:
        case VarType::Long:
        case VarType::LongLong:
          p.cType = SQL_C_SBIGINT;
          p.sqlType = SQL_BIGINT;
          p.integer = v.toInt64();
          data = &p.integer;
          break;
        case VarType::Double:
          p.cType = SQL_C_DOUBLE;
          p.sqlType = SQL_DOUBLE;
          p.real = v.toDouble();
          data = &p.real;
          break;
        case VarType::Currency:
          if (m_dialect == Dialect::SqlServer) {
            // Sent as text for a decimal(19,4), which is exact: 19 digits cover the whole currency
            // range, up to 922337203685477.5807.
            p.narrow = v.toCurrency().toInvariantText().toStdString();
            p.sqlType = SQL_DECIMAL;
            p.size = 19;
            p.digits = 4;
            p.indicator = static_cast<SQLLEN>(p.narrow.size());
            data = p.narrow.data();
            length = p.indicator;
          } else {
            // SQLite has no exact decimal type, so the amount goes as a double.
            p.cType = SQL_C_DOUBLE;
            p.sqlType = SQL_DOUBLE;
            p.real = v.toDouble();
            data = &p.real;
          }
          break;
        case VarType::Date:
          if (m_dialect == Dialect::SqlServer) {
            const QDateTime dt = v.toDateTime();
            p.timestamp.year = static_cast<SQLSMALLINT>(dt.date().year());
            p.timestamp.month = static_cast<SQLUSMALLINT>(dt.date().month());
            p.timestamp.day = static_cast<SQLUSMALLINT>(dt.date().day());
            p.timestamp.hour = static_cast<SQLUSMALLINT>(dt.time().hour());
            p.timestamp.minute = static_cast<SQLUSMALLINT>(dt.time().minute());
            p.timestamp.second = static_cast<SQLUSMALLINT>(dt.time().second());
            p.cType = SQL_C_TYPE_TIMESTAMP;
            p.sqlType = SQL_TYPE_TIMESTAMP;
            // 23 is the length of "yyyy-mm-dd hh:mm:ss.fff" and 3 its decimals, as for datetime.
            // The fraction itself stays 0, so whole seconds are sent.
            p.size = 23;
            p.digits = 3;
            data = &p.timestamp;
            break;
          }
          // SQLite compares dates as text. With the year first and every part padded with zeros,
          // the order of the texts is the order of the times.
          setText(p, v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
          data = p.text.data();
          length = p.indicator;
          break;
        case VarType::String:
          setText(p, v.toText());
          data = p.text.data();
          length = p.indicator;
          break;
      }
      // Parameter markers count from 1. The indicator's address is kept by the driver, so it too
      // must stay valid until the statement runs.
      const SQLRETURN rc = SQLBindParameter(s, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, p.cType, p.sqlType,
                                            p.size, p.digits, data, length, &p.indicator);
      if (!SQL_SUCCEEDED(rc)) failHandle(SQL_HANDLE_STMT, s, sql);
    }
    SQLRETURN rc;
    if (m_calls == TextCalls::NarrowUtf8) {
      QByteArray utf8 = sql.toUtf8();
      rc = SQLExecDirect(s, reinterpret_cast<SQLCHAR*>(utf8.data()), static_cast<SQLINTEGER>(utf8.size()));
    } else {
      rc = SQLExecDirectW(s, const_cast<SQLWCHAR*>(wide(sql)), SQL_NTS);
    }
    // ODBC 3 answers SQL_NO_DATA to an UPDATE or DELETE that met no row, which is no failure.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) failHandle(SQL_HANDLE_STMT, s, sql);
  }

  // The name, type name and type of a result column.
  void describe(SQLHSTMT s, const QString& sql, SQLUSMALLINT c, QString& name, QString& typeName, SQLSMALLINT& sqlType,
                SQLULEN& size, SQLSMALLINT& digits) {
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT typeLength = 0;
    SQLSMALLINT nullable = 0;
    if (m_calls == TextCalls::NarrowUtf8) {
      SQLCHAR narrowName[1024] = {};
      SQLCHAR narrowType[256] = {};
      if (!SQL_SUCCEEDED(SQLDescribeCol(s, c, narrowName, sizeof narrowName, &nameLength, &sqlType, &size, &digits,
                                        &nullable))) {
        failHandle(SQL_HANDLE_STMT, s, sql);
      }
      SQLColAttribute(s, c, SQL_DESC_TYPE_NAME, narrowType, sizeof narrowType, &typeLength, nullptr);
      name = fromNarrow(narrowName, nameLength, sizeof narrowName);
      typeName = fromNarrow(narrowType, typeLength, sizeof narrowType);
      return;
    }
    SQLWCHAR wideName[256];
    SQLWCHAR wideType[128];
    if (!SQL_SUCCEEDED(SQLDescribeColW(s, c, wideName, 256, &nameLength, &sqlType, &size, &digits, &nullable))) {
      failHandle(SQL_HANDLE_STMT, s, sql);
    }
    // The result is not checked: without a type name the length stays 0, the name is empty, and
    // describeColumn still has sqlType.
    SQLColAttributeW(s, c, SQL_DESC_TYPE_NAME, wideType, sizeof wideType, &typeLength, nullptr);
    name = fromWide(wideName, static_cast<std::size_t>(std::min<SQLSMALLINT>(nameLength, 255)));
    // This length is in bytes, whereas the column name's above is in characters: "int" reports 6
    // and gives 3 units.
    typeName = fromWide(wideType, static_cast<std::size_t>(typeLength) / sizeof(SQLWCHAR));
  }

  void driverConnect(const QString& connectionString) {
    // A connection handle holds one connection at a time. The flag is cleared before the new
    // attempt, so that after a failed one the destructor does not disconnect again.
    if (m_connected) {
      SQLDisconnect(m_dbc);
      m_connected = false;
    }
    SQLRETURN rc;
    if (m_calls == TextCalls::NarrowUtf8) {
      QByteArray utf8 = connectionString.toUtf8();
      SQLCHAR out[1024];
      SQLSMALLINT outLength = 0;
      rc = SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(utf8.data()),
                            static_cast<SQLSMALLINT>(utf8.size()), out, sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
    } else {
      SQLWCHAR out[1024];
      SQLSMALLINT outLength = 0;
      rc = SQLDriverConnectW(m_dbc, nullptr, const_cast<SQLWCHAR*>(wide(connectionString)), SQL_NTS, out, 1024,
                             &outLength, SQL_DRIVER_NOPROMPT);
    }
    // Raised as a connection error with the driver's message, not as a DatabaseError, since no
    // statement is involved.
    if (!SQL_SUCCEEDED(rc)) {
      int native = 0;
      const QString message = diagnostics(SQL_HANDLE_DBC, m_dbc, native, m_calls);
      throw Error(errors::kConnectionFailed,
                  message.isEmpty() ? QStringLiteral("ODBC-Verbindung fehlgeschlagen") : message);
    }
    m_connected = true;
  }

  // Whether SQL text in a wide call reaches the driver as written and a name comes back whole:
  // the driver has wide entry points, or the driver manager's conversion happens to be exact.
  bool wideTextArrivesIntact() {
    SQLHSTMT s = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &s))) failHandle(SQL_HANDLE_DBC, m_dbc, QString());
    // The letter is tested in both directions: hex shows which bytes reached the database, the
    // alias how a name comes back.
    const QString probe = QStringLiteral("SELECT hex('\u00E4') AS [\u00E4]");
    bool intact = SQL_SUCCEEDED(SQLExecDirectW(s, const_cast<SQLWCHAR*>(wide(probe)), SQL_NTS));
    if (intact) {
      SQLWCHAR name[8] = {};
      SQLSMALLINT nameLength = 0;
      SQLSMALLINT sqlType = 0;
      SQLULEN size = 0;
      SQLSMALLINT digits = 0;
      SQLSMALLINT nullable = 0;
      // The name must be the single unit E4. Where the driver's byte length is passed on, the same
      // letter in UTF-8 reports 2 and fails the test.
      intact = SQL_SUCCEEDED(SQLDescribeColW(s, 1, name, 8, &nameLength, &sqlType, &size, &digits, &nullable)) &&
               nameLength == 1 && name[0] == 0xE4;
    }
    if (intact) {
      char hex[16] = {};
      SQLLEN indicator = 0;
      // In UTF-8 the letter is the two bytes C3 A4. The digits of hex are plain ASCII, so no
      // conversion on the way back can disturb the answer.
      intact = SQL_SUCCEEDED(SQLFetch(s)) &&
               SQL_SUCCEEDED(SQLGetData(s, 1, SQL_C_CHAR, hex, sizeof hex, &indicator)) &&
               QByteArrayView(hex) == "C3A4";
    }
    SQLFreeHandle(SQL_HANDLE_STMT, s);
    return intact;
  }

  // Copies the text into the parameter, so that the bound pointer does not depend on a temporary
  // string.
  static void setText(Parameter& p, const QString& text) {
    p.text = text.toStdU16String();
    p.cType = SQL_C_WCHAR;
    // nvarchar ends at 4000 characters in SQL Server; longer text is declared as the long type.
    p.sqlType = text.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
    // The size counts characters and the indicator bytes: "abc" gives 3 and 6. Empty text gives 1
    // and 0, because a declared size of 0 is not valid, and arrives as empty text, not as NULL.
    p.size = static_cast<SQLULEN>(std::max<qsizetype>(text.size(), 1));
    p.indicator = static_cast<SQLLEN>(p.text.size() * sizeof(char16_t));
  }

  void setAutocommit(bool on) {
    // The attribute is a number passed in the place of a pointer, so no address is read and the
    // length is unused.
    const SQLRETURN rc = SQLSetConnectAttrW(
        m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0);
    if (!SQL_SUCCEEDED(rc)) failHandle(SQL_HANDLE_DBC, m_dbc, QString());
  }

  void endTransaction(SQLSMALLINT completion) {
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc, completion);
    // After a failure the flag stays set and autocommit off, so the destructor still rolls back.
    if (!SQL_SUCCEEDED(rc)) failHandle(SQL_HANDLE_DBC, m_dbc, QString());
    // Cleared before autocommit is switched on: the transaction is over even if that call throws.
    m_inTransaction = false;
    setAutocommit(true);
  }

  // Hides the free function of the same name and adds this connection's kind of text calls, with
  // which the messages must be read.
  [[noreturn]] void failHandle(SQLSMALLINT type, SQLHANDLE handle, const QString& sql) const {
    zamo::db::failHandle(type, handle, sql, m_calls);
  }

  SQLHENV m_env = SQL_NULL_HENV;
  SQLHDBC m_dbc = SQL_NULL_HDBC;
  TextCalls m_calls = TextCalls::Wide;
  bool m_connected = false;
  bool m_inTransaction = false;
  QString m_dbms;
  // Only a starting value; connect replaces it or throws.
  Dialect m_dialect = Dialect::SqlServer;
};

// Compares the part before each "=" without surrounding blanks and letter case, so " loadext = x"
// names LoadExt.
bool namesKey(const QString& connectionString, QLatin1StringView key) {
  for (const QString& part : connectionString.split(u';')) {
    if (part.section(u'=', 0, 0).trimmed().compare(key, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

}  // namespace

QString tsqlModulePath() {
  if (!g_modulePath.isEmpty()) return g_modulePath;
  const QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
  return folder + u'/' + QLatin1String(kTsqlModuleFileName);
}

// Takes effect for connections opened afterwards; an empty path brings back the default folder.
void setTsqlModulePath(const QString& path) { g_modulePath = path; }

std::unique_ptr<Backend> openOdbcBackend(const QString& connectionString) {
  auto backend = std::make_unique<OdbcBackend>();
  // This first connection serves to learn the dialect. A connection string that already names
  // LoadExt is used as it is, without a second connect.
  backend->connect(connectionString);
  if (backend->dialect() == Dialect::Sqlite && !namesKey(connectionString, QLatin1StringView("LoadExt"))) {
    // The driver loads extensions only while it connects, so the module's name must be in the
    // connection string.
    const QString module = tsqlModulePath();
    if (!QFileInfo::exists(module)) {
      throw Error(errors::kConnectionFailed,
                  QStringLiteral("Das Modul mit den T-SQL-Funktionen für SQLite fehlt: %1").arg(module));
    }
    QString withModule = connectionString;
    // "DSN=x" becomes "DSN=x;LoadExt=" and the path; a semicolon already at the end is not
    // doubled.
    if (!withModule.trimmed().endsWith(u';')) withModule += u';';
    backend->connect(withModule + QStringLiteral("LoadExt=") + module);
  }
  if (backend->dialect() == Dialect::Sqlite) {
    try {
      // A file that is no database opens fine; the first read finds out.
      backend->query(QStringLiteral("SELECT count(*) FROM sqlite_master"), {});
    } catch (const Error& e) {
      // Reported as a failed connection, so the caller sees one error code for whatever goes wrong
      // while opening.
      throw Error(errors::kConnectionFailed, e.description());
    }
    try {
      // Only the module supplies this function, so the query fails when it was not loaded, also
      // when the caller's own LoadExt named something else. The result itself is not used.
      backend->query(QStringLiteral("SELECT zamo_isnull(NULL, 1)"), {});
    } catch (const Error& e) {
      throw Error(errors::kConnectionFailed,
                  QStringLiteral("Die T-SQL-Funktionen für SQLite sind nicht geladen: %1").arg(e.description()));
    }
  }
  return backend;
}

}  // namespace zamo::db
