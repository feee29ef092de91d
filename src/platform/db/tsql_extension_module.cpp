// Entry point of the loadable module (zamo_tsql.so) that the SQLite ODBC driver loads through
// the LoadExt key of its connection string. SQLite finds it under its generic name.
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include "platform/db/tsql_functions.h"

extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(sqlite3* db, char** /*error*/,
                                                                             const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  return zamo::db::registerTsqlFunctions(db);
}
