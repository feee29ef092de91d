// zamo-olserver: sets up the stand-in ERP's catalogue, system database and company databases.
//
//   zamo-olserver [--catalogue FILE] create-database NAME [--connection SPEC]
//   zamo-olserver [--catalogue FILE] add-user USER [--password TEXT] [--iterations N]
//   zamo-olserver [--catalogue FILE] add-mandant DATABASE NUMBER NAME
//   zamo-olserver [--catalogue FILE] load-demo DATABASE [SQLFILE]
//   zamo-olserver [--catalogue FILE] documents DATABASE [MANDANT]
//
// The catalogue defaults to the file named by ZAMO_OLSERVER_INI, else OLServer.ini in the folder
// named by ZAMO_ROOT, else beside this program. add-user takes the password from --password or,
// better (it stays out of the process list), from the environment variable ZAMO_OL_PASSWORD.
// load-demo without SQLFILE loads demo/erp/company-demo.sql from ZAMO_ROOT, this program's
// folder or the source tree. documents prints the documents of a Mandant (1 unless given) with
// their positions (document_listing.h). Exit code 0 on success, 1 on a failure, 2 on wrong usage.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

#include "document_listing.h"
#include "platform/officeline/administration.h"
#include "platform/officeline/catalogue.h"
#include "platform/officeline/system_database.h"
#include "platform/values/error.h"

namespace {

QTextStream& err() {
  static QTextStream stream(stderr);
  return stream;
}

QTextStream& out() {
  static QTextStream stream(stdout);
  return stream;
}

QString programFolder() {
  const QString root = qEnvironmentVariable("ZAMO_ROOT");
  return root.isEmpty() ? QCoreApplication::applicationDirPath() : root;
}

QString defaultDemoFile() {
  const QString relative = QStringLiteral("demo/erp/company-demo.sql");
  for (const QString& folder : {programFolder(), QCoreApplication::applicationDirPath(), QStringLiteral(ZAMO_SOURCE_DIR)}) {
    const QString candidate = QDir(folder).filePath(relative);
    if (QFileInfo::exists(candidate)) return candidate;
  }
  return QString();
}

int usage(const QCommandLineParser& parser, const QString& message) {
  if (!message.isEmpty()) err() << message << Qt::endl;
  err() << parser.helpText() << Qt::endl;
  return 2;
}

bool readMandant(const QString& text, std::int16_t& mandant) {
  bool ok = false;
  const int value = text.toInt(&ok);
  if (!ok || value < 1 || value > 32767) return false;
  mandant = static_cast<std::int16_t>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Sets up the stand-in ERP.\n"
      "Commands:\n"
      "  create-database NAME [--connection SPEC]\n"
      "  add-user USER [--password TEXT]   (or the password in ZAMO_OL_PASSWORD)\n"
      "  add-mandant DATABASE NUMBER NAME\n"
      "  load-demo DATABASE [SQLFILE]\n"
      "  documents DATABASE [MANDANT]"));
  parser.addHelpOption();
  const QCommandLineOption catalogueOption(QStringLiteral("catalogue"), QStringLiteral("The catalogue file."),
                                           QStringLiteral("file"));
  const QCommandLineOption connectionOption(QStringLiteral("connection"),
                                            QStringLiteral("Connection of a new database (default sqlite:NAME.db)."),
                                            QStringLiteral("spec"));
  const QCommandLineOption passwordOption(QStringLiteral("password"), QStringLiteral("The user's password."),
                                          QStringLiteral("text"));
  const QCommandLineOption iterationsOption(QStringLiteral("iterations"),
                                            QStringLiteral("PBKDF2 iterations of the password hash."),
                                            QStringLiteral("n"));
  parser.addOptions({catalogueOption, connectionOption, passwordOption, iterationsOption});
  parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do (see above)."));
  parser.process(app);

  const QStringList args = parser.positionalArguments();
  if (args.isEmpty()) return usage(parser, QStringLiteral("No command given."));
  const QString command = args.first();
  const QString catalogue = parser.isSet(catalogueOption) ? parser.value(catalogueOption)
                                                          : zamo::ol::catalogueFilePath(programFolder());
  try {
    if (command == QLatin1String("create-database") && args.size() == 2) {
      zamo::ol::createDatabase(catalogue, args[1], parser.value(connectionOption));
      out() << "Database '" << args[1] << "' ready in " << catalogue << Qt::endl;
    } else if (command == QLatin1String("add-user") && args.size() == 2) {
      QString password = parser.value(passwordOption);
      if (!parser.isSet(passwordOption)) password = qEnvironmentVariable("ZAMO_OL_PASSWORD");
      if (password.isEmpty()) return usage(parser, QStringLiteral("No password: use --password or ZAMO_OL_PASSWORD."));
      int iterations = zamo::ol::kDefaultPasswordIterations;
      if (parser.isSet(iterationsOption)) {
        bool ok = false;
        iterations = parser.value(iterationsOption).toInt(&ok);
        if (!ok || iterations < 1) return usage(parser, QStringLiteral("Iterations must be a positive number."));
      }
      zamo::ol::setUser(catalogue, args[1], password, iterations);
      out() << "User '" << args[1] << "' saved" << Qt::endl;
    } else if (command == QLatin1String("add-mandant") && args.size() == 4) {
      std::int16_t mandant = 0;
      if (!readMandant(args[2], mandant)) return usage(parser, QStringLiteral("The Mandant number must be 1 to 32767."));
      zamo::ol::setMandant(catalogue, args[1], mandant, args[3]);
      out() << "Mandant " << mandant << " of '" << args[1] << "' saved" << Qt::endl;
    } else if (command == QLatin1String("load-demo") && (args.size() == 2 || args.size() == 3)) {
      const QString file = args.size() == 3 ? args[2] : defaultDemoFile();
      if (file.isEmpty()) return usage(parser, QStringLiteral("No demo data file found; name one."));
      zamo::ol::loadSqlFile(catalogue, args[1], file);
      out() << "Loaded " << file << " into '" << args[1] << "'" << Qt::endl;
    } else if (command == QLatin1String("documents") && (args.size() == 2 || args.size() == 3)) {
      std::int16_t mandant = 1;
      if (args.size() == 3 && !readMandant(args[2], mandant)) {
        return usage(parser, QStringLiteral("The Mandant number must be 1 to 32767."));
      }
      const auto connection = zamo::ol::Catalogue::load(catalogue).databaseConnection(args[1]);
      if (!connection) {
        err() << "zamo-olserver: database '" << args[1] << "' is not in " << catalogue << Qt::endl;
        return 1;
      }
      zamo::db::Connection company = zamo::ol::openCompanyDatabase(*connection, true);
      for (const QString& line : zamo::tools::documentListing(company, mandant)) out() << line << '\n';
      out().flush();
    } else {
      return usage(parser, QStringLiteral("Unknown command or wrong arguments: %1").arg(args.join(u' ')));
    }
  } catch (const zamo::Error& e) {
    err() << "zamo-olserver: " << e.description() << " (" << e.number() << ")" << Qt::endl;
    return 1;
  }
  return 0;
}
