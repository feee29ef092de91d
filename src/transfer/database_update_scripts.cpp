#include "transfer/database_update_scripts.h"

#include <functional>

#include "erp/lookup_support.h"
#include "erp/user_fields.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "platform/db/connection.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_database.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

using db::Dialect;

const QString kTable = QString::fromLatin1(kUploadCacheTable);
const QString kField = QStringLiteral("USER_ZAMOWebCommerceID");
const QString kSeekSuffix = QStringLiteral("_Mandant");

// The objects of the user field for one document class.
struct DocumentClass {
  const char* className;
  const char* description;
  const char* documents;
  const char* archive;
  const char* print;
  const char* index;
};

constexpr DocumentClass kSales{"VKBeleg",           "ZAMO-Shop-BestellNr",  "KHKVKBelege",
                               "KHKArchivVKBelege", "tKHKPrintBelegKopfVK", "ZZZ_ZAMOWebCommerceID"};
constexpr DocumentClass kPurchase{"EKBeleg",           "ZAMO-BestellNr (EK)",  "KHKEKBelege",
                                  "KHKArchivEKBelege", "tKHKPrintBelegKopfEK", "ZZZEK_ZAMOWebCommerceID"};

QString errorText(const Error& e) { return QString::number(e.number()) + u'-' + e.description(); }

Dialect dialect() { return mandantDatabase().connection().dialect(); }

// Whether a query runs; its rows do not matter.
bool queryRuns(const QString& sql) {
  try {
    mandantDatabase().openRecordset(sql, ol::kOpenStatic, ol::kLockReadOnly);
    return true;
  } catch (const Error&) {
    return false;
  }
}

bool columnExists(const QString& table, const QString& column) {
  return queryRuns(QStringLiteral("SELECT [%1] FROM [%2] WHERE 1=2").arg(column, table));
}

// The first column of the first row of a query, as a number.
int countOf(const QString& sql, const QList<Variant>& parameters) {
  db::Recordset rs = mandantDatabase().openRecordset(sql, parameters, ol::kOpenStatic, ol::kLockReadOnly);
  return rs.isEOF() ? 0 : rs.value(0).toInt32();
}

bool indexExists(const QString& index, const QString& table) {
  if (dialect() == Dialect::Sqlite) {
    return countOf(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' "
                                  "AND name = ? COLLATE NOCASE AND tbl_name = ? COLLATE NOCASE"),
                   {Variant(index), Variant(table)}) > 0;
  }
  return countOf(QStringLiteral("SELECT COUNT(*) FROM sys.indexes WHERE name = ? AND object_id = OBJECT_ID(?)"),
                 {Variant(index), Variant(table)}) > 0;
}

// A key on (Mandant, Filename): on SQL Server the table's primary key; on SQLite, which cannot add
// a key to a table, a unique index (a key declared with the table shows as one too).
bool cacheKeyExists() {
  if (dialect() == Dialect::Sqlite) {
    return countOf(QStringLiteral("SELECT COUNT(*) FROM pragma_index_list(?) AS i WHERE i.[unique] = 1"),
                   {Variant(kTable)}) > 0;
  }
  return countOf(
             QStringLiteral("SELECT COUNT(*) FROM sys.indexes WHERE object_id = OBJECT_ID(?) AND is_primary_key = 1"),
             {Variant(kTable)}) > 0;
}

// Runs a script in one transaction of the Mandant's database: true when it committed; on a
// failure nothing of it stays applied.
bool runScript(const std::function<void(ol::OLDatabase&)>& script, QString* error) {
  try {
    ol::OLDatabase& database = mandantDatabase();
    db::TransactionGuard transaction(database.connection());
    script(database);
    transaction.commit();
    return true;
  } catch (const Error& e) {
    if (error) *error = errorText(e);
    return false;
  }
}

// File names are paths on a system that tells letter case apart, so the key column compares
// them exactly; everything else compares as the ERP's columns do.
QString createCacheTableSql(Dialect kind) {
  const QString collation =
      kind == Dialect::Sqlite ? QStringLiteral("COLLATE BINARY") : QStringLiteral("COLLATE Latin1_General_CS_AS");
  return QStringLiteral(
             "CREATE TABLE [dbo].[BrmZAMOFTPFiles] ([Mandant] [smallint] NOT NULL ,[ShopID] [varchar] (250) NULL ,"
             "[Filename] [varchar] (250) %1 NOT NULL ,[Filedate] [datetime] NOT NULL ,[Filesize] [int] NOT NULL ,"
             "[LastUpload] [datetime] NOT NULL ,[Timestamp] [timestamp] NULL) ON [PRIMARY]")
      .arg(collation);
}

QString createCacheKeySql(Dialect kind) {
  if (kind == Dialect::Sqlite) {
    return QStringLiteral("CREATE UNIQUE INDEX [PK_BrmZAMOFTPFiles] ON [BrmZAMOFTPFiles] ([Mandant],[Filename])");
  }
  return QStringLiteral(
      "ALTER TABLE [dbo].[BrmZAMOFTPFiles] WITH NOCHECK ADD CONSTRAINT [PK_BrmZAMOFTPFiles] PRIMARY KEY  CLUSTERED "
      "([Mandant],[FileName]) ON [PRIMARY]");
}

void createCacheTable(ol::OLDatabase& database) {
  const Dialect kind = database.connection().dialect();
  if (!gbTableExists(kTable, 0)) {
    if (kind == Dialect::SqlServer) database.execute(QStringLiteral("SET QUOTED_IDENTIFIER ON"));
    database.execute(createCacheTableSql(kind));
    database.execute(createCacheKeySql(kind));
    return;
  }
  if (cacheKeyExists()) return;
  // Rows recorded while the table had no key may name one file twice, and the key cannot be made
  // over them. Those files count as new once more.
  database.execute(
      QStringLiteral("DELETE FROM [BrmZAMOFTPFiles] WHERE (SELECT COUNT(*) FROM [BrmZAMOFTPFiles] AS d "
                     "WHERE d.[Mandant] = [BrmZAMOFTPFiles].[Mandant] "
                     "AND d.[Filename] = [BrmZAMOFTPFiles].[Filename]) > 1"));
  database.execute(createCacheKeySql(kind));
}

void addShopIdColumn(ol::OLDatabase& database) {
  if (gbTableExists(kTable, 1)) return;
  database.execute(QStringLiteral("ALTER TABLE [BrmZAMOFTPFiles]\r\nADD [ShopID] [varchar] (250) NULL"));
  // The rows recorded so far cannot say which shop they belong to.
  database.execute(QStringLiteral("DELETE FROM [BrmZAMOFTPFiles] WHERE Mandant = ?"),
                   {Variant::fromInt16(loggedInMandant().number())});
}

void addColumn(ol::OLDatabase& database, const QString& table, int& created) {
  if (columnExists(table, kField)) return;
  database.execute(QStringLiteral("ALTER TABLE [dbo].[%1] ADD [%2] [varchar] (250)").arg(table, kField));
  ++created;
}

// The field of the document table with what belongs to it alone: its registration as a user field
// and its two indexes.
void addDocumentField(ol::OLDatabase& database, const DocumentClass& c, int& created) {
  const QString documents = QString::fromLatin1(c.documents);
  const QString index = QString::fromLatin1(c.index);
  addColumn(database, documents, created);
  if (!gbUserFieldExists(QString::fromLatin1(c.className), kField)) {
    database.execute(QStringLiteral("INSERT INTO USysClassFields([Class],[Field],[Description],[Type],[Size],[Locked],"
                                    "[Readonly]) VALUES ('%1','%2','%3','10','250','0','-1')")
                         .arg(QString::fromLatin1(c.className), kField, QString::fromLatin1(c.description)));
    ++created;
  }
  const auto addIndex = [&](const QString& name, const QString& columns) {
    if (indexExists(name, documents)) return;
    database.execute(
        QStringLiteral("CREATE NONCLUSTERED INDEX [%1] ON [dbo].[%2] (%3) WITH "
                       "(PAD_INDEX  = OFF, STATISTICS_NORECOMPUTE  = OFF, SORT_IN_TEMPDB = OFF,IGNORE_DUP_KEY = OFF, "
                       "DROP_EXISTING = OFF, ONLINE = OFF, ALLOW_ROW_LOCKS  = ON,ALLOW_PAGE_LOCKS  = ON) ON [PRIMARY]")
            .arg(name, documents, columns));
    ++created;
  };
  addIndex(index, QStringLiteral("[BelID] ASC, [Mandant] ASC, [%1] Asc").arg(kField));
  // The index above leads with BelID, so the already-imported check before every order would read
  // every document of the Mandant; this one lets it seek on the shop order id.
  addIndex(index + kSeekSuffix, QStringLiteral("[Mandant] ASC, [%1] ASC, [BelID] ASC").arg(kField));
}

// Logs the failure of a start-up script that ends the program and returns it.
DatabaseUpdateResult fatal(DatabaseUpdateFailure failure, const QString& message, const QString& error) {
  WriteLog(gsLogFile, QStringLiteral("FEHLER: ") + message + QStringLiteral(" Fehler:") + error, true);
  return DatabaseUpdateResult{failure, message};
}

void addUserField(bool purchase) {
  const QString table = QString::fromLatin1(purchase ? kPurchase.documents : kSales.documents);
  int created = 0;
  QList<WebCommerceIdFailure> failures;
  gbAddWebCommerceIDField(purchase, &created, &failures);
  for (const WebCommerceIdFailure& failure : failures) {
    WriteLog(gsLogFile,
             QStringLiteral("FEHLER: Datenbank-Script zur Anlage des Feldes %1.%2 fehlgeschlagen, Fehler:%3")
                 .arg(failure.table, kField, failure.error),
             true);
  }
  if (created > 0) {
    WriteLog(gsLogFile,
             QStringLiteral("Datenbank-Script zur Anlage des Feldes %1.%2 wurde ausgeführt").arg(table, kField), true);
  }
}

}  // namespace

bool gbTableExists(const QString& table, int mode) {
  if (mode != 0 && mode != 1) return true;
  try {
    requirePlainName(table);
  } catch (const Error&) {
    return false;
  }
  return mode == 0 ? queryRuns(QStringLiteral("SELECT * FROM [%1] WHERE 1=2").arg(table))
                   : columnExists(table, QStringLiteral("ShopID"));
}

bool gbCreateFTPFilesTable(int mode, QString* error) {
  if (mode == 0) return runScript(createCacheTable, error);
  if (mode == 1) return runScript(addShopIdColumn, error);
  return true;
}

bool gbAddWebCommerceIDField(bool purchase, int* created, QList<WebCommerceIdFailure>* failures) {
  const DocumentClass& c = purchase ? kPurchase : kSales;
  // Each table's field is a step of its own: a table that refuses its column (a print table
  // missing from a database) must not cost the document table its field.
  const char* const tables[] = {c.documents, c.archive, c.print};
  bool allInPlace = true;
  int madeInAll = 0;
  for (const char* table : tables) {
    int made = 0;
    QString error;
    const auto step = [&](ol::OLDatabase& database) {
      if (table == c.documents) {
        addDocumentField(database, c, made);
      } else {
        addColumn(database, QString::fromLatin1(table), made);
      }
    };
    if (runScript(step, &error)) {
      madeInAll += made;
    } else {
      allInPlace = false;
      if (failures) failures->append(WebCommerceIdFailure{QString::fromLatin1(table), error});
    }
  }
  if (created) *created = madeInAll;
  return allInPlace;
}

DatabaseUpdateResult runDatabaseUpdateScripts() {
  QString error;
  WriteLogExtended(gsLogFile, QStringLiteral("Update-Script 1 - ZAMO-Tabellen"));
  if (!gbCreateFTPFilesTable(0, &error)) {
    return fatal(DatabaseUpdateFailure::CacheTable,
                 QStringLiteral("Datenbank-Update-Script für ZAMO-Tabelle(n) fehlgeschlagen!"), error);
  }
  WriteLogExtended(gsLogFile, QStringLiteral("Update-Script 2 - ZAMO-Tabellen"));
  if (!gbCreateFTPFilesTable(1, &error)) {
    return fatal(DatabaseUpdateFailure::CacheShopId,
                 QStringLiteral("Datenbank-Update-Script ShopID anfügen für ZAMO-Tabelle(n) fehlgeschlagen!"), error);
  }
  addUserField(false);
  addUserField(true);
  return {};
}

}  // namespace zamo
