// zamo-olserver: sets up the stand-in ERP's catalogue, system database and company databases.
//
//   zamo-olserver [--catalogue FILE] create-database NAME [--connection SPEC]
//   zamo-olserver [--catalogue FILE] add-user USER [--password TEXT] [--iterations N]
//   zamo-olserver [--catalogue FILE] add-mandant DATABASE NUMBER NAME
//   zamo-olserver [--catalogue FILE] load-demo DATABASE [SQLFILE]
//   zamo-olserver [--catalogue FILE] load-system-demo [SQLFILE]
//   zamo-olserver [--catalogue FILE] documents DATABASE [MANDANT]
//   zamo-olserver [--catalogue FILE] deliver DATABASE NUMBER/YEAR [MANDANT] [--type CODE]
//                 [--parcel TEXT] [--quantity POSITION=QUANTITY ...]
//
// The catalogue defaults to the file named by ZAMO_OLSERVER_INI, else OLServer.ini in the folder
// named by ZAMO_ROOT, else beside this program. add-user takes the password from --password or,
// better (it stays out of the process list), from the environment variable ZAMO_OL_PASSWORD.
// load-demo without SQLFILE loads demo/erp/company-demo.sql from ZAMO_ROOT, this program's
// folder or the source tree; load-system-demo likewise demo/erp/system-demo.sql into the system
// database. documents prints the documents of a Mandant (1 unless given) with
// their positions (document_listing.h). deliver saves a delivery note (type VLL unless --type
// names another delivering type) of the sales document with that year and number, taking over
// its positions (each delivering its whole quantity unless --quantity names another for its
// position, counted from 1) and, with --parcel, the parcel number in USER_ParcelID
// (platform/officeline/delivery_note.h). Exit code 0 on success, 1 on a failure, 2 on wrong usage.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <optional>

#include "document_listing.h"
#include "platform/officeline/administration.h"
#include "platform/officeline/catalogue.h"
#include "platform/officeline/delivery_note.h"
#include "platform/officeline/mandant.h"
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

QString defaultDemoFile(const QString& relative) {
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

// "2=1.5": the quantity of position 2.
bool readQuantity(const QString& entry, QMap<int, zamo::Currency>& quantities) {
  const qsizetype equals = entry.indexOf(u'=');
  bool positionOk = false;
  bool quantityOk = false;
  const int position = entry.left(equals).toInt(&positionOk);
  const double quantity = entry.mid(equals + 1).toDouble(&quantityOk);
  if (equals < 0 || !positionOk || !quantityOk || position < 1 || quantity < 0) return false;
  quantities.insert(position, zamo::Currency::fromDouble(quantity));
  return true;
}

struct Delivery {
  QString number;  // number/year of the delivery note
};

// Saves the delivery note of the sales document "number/year"; nothing after a message to stderr
// when the database or the document is not there. The ERP's refusals raise zamo::Error.
std::optional<Delivery> deliver(const QString& catalogueFile, const QString& database, std::int16_t mandantNumber,
                                const QString& document, const zamo::ol::DeliveryNote& note) {
  const zamo::ol::Catalogue catalogue = zamo::ol::Catalogue::load(catalogueFile);
  const auto connection = catalogue.databaseConnection(database);
  if (!connection) {
    err() << "zamo-olserver: database '" << database << "' is not in " << catalogueFile << Qt::endl;
    return std::nullopt;
  }
  auto company = std::make_shared<zamo::ol::OLDatabase>(
      catalogue.databaseName(database), zamo::ol::openCompanyDatabase(*connection, true), *connection);
  auto system = std::make_shared<zamo::ol::OLDatabase>(
      QStringLiteral("System"), zamo::ol::SystemDatabase::open(catalogue.systemConnection(), true).connection(),
      catalogue.systemConnection());
  auto mandant = std::make_shared<zamo::ol::Mandant>(mandantNumber, company, system);

  const QStringList parts = document.split(u'/');
  zamo::db::Recordset found = company->openRecordset(
      QStringLiteral("SELECT BelID FROM KHKVKBelege WHERE Mandant = ? AND Belegjahr = ? AND Belegnummer = ?"),
      {zamo::Variant::fromInt16(mandantNumber), zamo::Variant(parts.value(1).toInt()),
       zamo::Variant(parts.value(0).toInt())},
      zamo::ol::kOpenStatic, zamo::ol::kLockReadOnly);
  if (parts.size() != 2 || found.isEOF()) {
    err() << "zamo-olserver: no sales document " << document << " in Mandant " << mandantNumber << Qt::endl;
    return std::nullopt;
  }
  const std::int32_t id = zamo::ol::saveDeliveryNote(mandant, found.value(0).toInt32(), note);
  zamo::db::Recordset saved = company->openRecordset(
      QStringLiteral("SELECT Belegjahr, Belegnummer FROM KHKVKBelege WHERE Mandant = ? AND BelID = ?"),
      {zamo::Variant::fromInt16(mandantNumber), zamo::Variant(id)}, zamo::ol::kOpenStatic, zamo::ol::kLockReadOnly);
  return Delivery{saved.value(1).toText() + u'/' + saved.value(0).toText()};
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
      "  load-system-demo [SQLFILE]\n"
      "  documents DATABASE [MANDANT]\n"
      "  deliver DATABASE NUMBER/YEAR [MANDANT] [--type CODE] [--parcel TEXT] [--quantity POSITION=QUANTITY ...]"));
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
  const QCommandLineOption typeOption(QStringLiteral("type"), QStringLiteral("Type of the delivery note (default VLL)."),
                                     QStringLiteral("code"), QStringLiteral("VLL"));
  const QCommandLineOption parcelOption(QStringLiteral("parcel"), QStringLiteral("Parcel number of the delivery."),
                                        QStringLiteral("text"));
  const QCommandLineOption quantityOption(QStringLiteral("quantity"),
                                          QStringLiteral("Delivered quantity of one position (repeatable)."),
                                          QStringLiteral("position=quantity"));
  parser.addOptions(
      {catalogueOption, connectionOption, passwordOption, iterationsOption, typeOption, parcelOption, quantityOption});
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
      const QString file = args.size() == 3 ? args[2] : defaultDemoFile(QStringLiteral("demo/erp/company-demo.sql"));
      if (file.isEmpty()) return usage(parser, QStringLiteral("No demo data file found; name one."));
      zamo::ol::loadSqlFile(catalogue, args[1], file);
      out() << "Loaded " << file << " into '" << args[1] << "'" << Qt::endl;
    } else if (command == QLatin1String("load-system-demo") && (args.size() == 1 || args.size() == 2)) {
      const QString file = args.size() == 2 ? args[1] : defaultDemoFile(QStringLiteral("demo/erp/system-demo.sql"));
      if (file.isEmpty()) return usage(parser, QStringLiteral("No demo data file found; name one."));
      zamo::ol::loadSystemSqlFile(catalogue, file);
      out() << "Loaded " << file << " into the system database" << Qt::endl;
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
    } else if (command == QLatin1String("deliver") && (args.size() == 3 || args.size() == 4)) {
      std::int16_t mandant = 1;
      if (args.size() == 4 && !readMandant(args[3], mandant)) {
        return usage(parser, QStringLiteral("The Mandant number must be 1 to 32767."));
      }
      zamo::ol::DeliveryNote note;
      note.typeCode = parser.value(typeOption);
      note.parcelId = parser.value(parcelOption);
      for (const QString& entry : parser.values(quantityOption)) {
        if (!readQuantity(entry, note.quantities)) {
          return usage(parser, QStringLiteral("A quantity is POSITION=QUANTITY, as 1=2.5: %1").arg(entry));
        }
      }
      const std::optional<Delivery> delivered = deliver(catalogue, args[1], mandant, args[2], note);
      if (!delivered) return 1;
      out() << "Delivery note " << delivered->number << " of " << args[2] << " saved" << Qt::endl;
    } else {
      return usage(parser, QStringLiteral("Unknown command or wrong arguments: %1").arg(args.join(u' ')));
    }
  } catch (const zamo::Error& e) {
    err() << "zamo-olserver: " << e.description() << " (" << e.number() << ")" << Qt::endl;
    return 1;
  }
  return 0;
}
