// Draws ids from a company database the way a second program would: next_id_helper <database
// file> <tables> <count>. One table: count single ids, one id per line on standard output. Tables
// separated by ",": count draws of a block of two ids per table at once, a line "<table> <id>"
// per id.
#include <QCoreApplication>
#include <QTextStream>
#include <memory>

#include "platform/db/connection.h"
#include "platform/officeline/mandant.h"
#include "platform/values/error.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 4) return 2;
  const QString spec = QStringLiteral("sqlite:") + args[1];
  try {
    auto company = std::make_shared<zamo::ol::OLDatabase>(QStringLiteral("OLTest"), zamo::db::Connection::open(spec), spec);
    zamo::ol::Mandant mandant(1, company, company);
    QTextStream out(stdout);
    const int count = args[3].toInt();
    const QStringList tables = args[2].split(u',');
    if (tables.size() == 1) {
      for (int i = 0; i < count; ++i) out << mandant.nextId(args[2]) << '\n';
      return 0;
    }
    QList<zamo::ol::IdRequest> requests;
    for (const QString& table : tables) requests.append({table, 2});
    for (int i = 0; i < count; ++i) {
      const QList<std::int32_t> firsts = mandant.nextIds(requests);
      for (qsizetype t = 0; t < tables.size(); ++t) {
        out << tables[t] << ' ' << firsts[t] << '\n' << tables[t] << ' ' << firsts[t] + 1 << '\n';
      }
    }
  } catch (const zamo::Error& e) {
    QTextStream(stderr) << e.description() << '\n';
    return 1;
  }
  return 0;
}
