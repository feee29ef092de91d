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
//   zamo-olserver [--catalogue FILE] invoice DATABASE NUMBER/YEAR [MANDANT] [--purchase] [--type CODE]
//   zamo-olserver [--catalogue FILE] pay DATABASE NUMBER/YEAR [MANDANT] [--purchase] [--amount N]
//                 [--write-off] [--prepayment] [--date DD.MM.YYYY]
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
// (platform/officeline/delivery_note.h). invoice saves the invoice of a sales (or, with
// --purchase, purchase) document, which fulfils its process and is posted to accounting
// (platform/officeline/invoice.h). pay pays the open item of a posted document (the rest unless
// --amount names a part), or with --write-off writes it off; with --prepayment it marks the
// prepayment of a sales document paid instead (USER_VorkasseBezahlt with the date,
// USER_VorkasseZahlbetrag with the amount), adding those two user fields first where the company
// lacks them (platform/officeline/open_items.h). Exit code 0 on success, 1 on a failure, 2 on
// wrong usage.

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
#include "platform/officeline/invoice.h"
#include "platform/officeline/open_items.h"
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

// A Mandant of a catalogue database, opened for the tool's commands; nothing after a message to
// stderr when the database is not in the catalogue.
std::shared_ptr<zamo::ol::Mandant> openMandant(const QString& catalogueFile, const QString& database,
                                               std::int16_t mandantNumber) {
  if (!zamo::ol::Catalogue::load(catalogueFile).databaseConnection(database)) {
    err() << "zamo-olserver: database '" << database << "' is not in " << catalogueFile << Qt::endl;
    return nullptr;
  }
  return zamo::ol::openMandant(catalogueFile, database, mandantNumber);
}

QString headsOf(bool purchase) { return purchase ? QStringLiteral("KHKEKBelege") : QStringLiteral("KHKVKBelege"); }

// The id of the document "number/year"; 0 after a message to stderr when there is none.
std::int32_t documentId(zamo::ol::Mandant& mandant, bool purchase, const QString& document) {
  const QStringList parts = document.split(u'/');
  zamo::db::Recordset found = mandant.database().openRecordset(
      QStringLiteral("SELECT BelID FROM %1 WHERE Mandant = ? AND Belegjahr = ? AND Belegnummer = ?").arg(headsOf(purchase)),
      {zamo::Variant::fromInt16(mandant.number()), zamo::Variant(parts.value(1).toInt()), zamo::Variant(parts.value(0).toInt())},
      zamo::ol::kOpenStatic, zamo::ol::kLockReadOnly);
  if (parts.size() != 2 || found.isEOF()) {
    err() << "zamo-olserver: no " << (purchase ? "purchase" : "sales") << " document " << document << " in Mandant "
          << mandant.number() << Qt::endl;
    return 0;
  }
  return found.value(0).toInt32();
}

// "number/year" of a document.
QString numberOf(zamo::ol::Mandant& mandant, bool purchase, std::int32_t id) {
  zamo::db::Recordset saved = mandant.database().openRecordset(
      QStringLiteral("SELECT Belegjahr, Belegnummer FROM %1 WHERE Mandant = ? AND BelID = ?").arg(headsOf(purchase)),
      {zamo::Variant::fromInt16(mandant.number()), zamo::Variant(id)}, zamo::ol::kOpenStatic, zamo::ol::kLockReadOnly);
  return saved.value(1).toText() + u'/' + saved.value(0).toText();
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
      "  deliver DATABASE NUMBER/YEAR [MANDANT] [--type CODE] [--parcel TEXT] [--quantity POSITION=QUANTITY ...]\n"
      "  invoice DATABASE NUMBER/YEAR [MANDANT] [--purchase] [--type CODE]\n"
      "  pay DATABASE NUMBER/YEAR [MANDANT] [--purchase] [--amount N] [--write-off] [--prepayment] [--date DD.MM.YYYY]"));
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
  const QCommandLineOption purchaseOption(QStringLiteral("purchase"), QStringLiteral("A purchase document."));
  const QCommandLineOption amountOption(QStringLiteral("amount"), QStringLiteral("Amount paid (default: the rest)."),
                                        QStringLiteral("n"));
  const QCommandLineOption writeOffOption(QStringLiteral("write-off"), QStringLiteral("Write the open item off."));
  const QCommandLineOption prepaymentOption(QStringLiteral("prepayment"), QStringLiteral("Mark the prepayment paid."));
  const QCommandLineOption dateOption(QStringLiteral("date"), QStringLiteral("Date (DD.MM.YYYY, default today)."),
                                      QStringLiteral("date"));
  const QCommandLineOption quantityOption(QStringLiteral("quantity"),
                                          QStringLiteral("Delivered quantity of one position (repeatable)."),
                                          QStringLiteral("position=quantity"));
  parser.addOptions({catalogueOption, connectionOption, passwordOption, iterationsOption, typeOption, parcelOption,
                     quantityOption, purchaseOption, amountOption, writeOffOption, prepaymentOption, dateOption});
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
      const auto company = openMandant(catalogue, args[1], mandant);
      const std::int32_t source = company ? documentId(*company, false, args[2]) : 0;
      if (source == 0) return 1;
      const std::int32_t id = zamo::ol::saveDeliveryNote(company, source, note);
      out() << "Delivery note " << numberOf(*company, false, id) << " of " << args[2] << " saved" << Qt::endl;
    } else if ((command == QLatin1String("invoice") || command == QLatin1String("pay")) &&
               (args.size() == 3 || args.size() == 4)) {
      std::int16_t mandant = 1;
      if (args.size() == 4 && !readMandant(args[3], mandant)) {
        return usage(parser, QStringLiteral("The Mandant number must be 1 to 32767."));
      }
      const bool purchase = parser.isSet(purchaseOption);
      const int documentClass = purchase ? 4100 : 4000;
      QDateTime date;
      if (parser.isSet(dateOption)) {
        date = QDateTime(QDate::fromString(parser.value(dateOption), QStringLiteral("dd.MM.yyyy")), QTime(0, 0));
        if (!date.isValid()) return usage(parser, QStringLiteral("A date is DD.MM.YYYY: %1").arg(parser.value(dateOption)));
      }
      std::optional<zamo::Currency> amount;
      if (parser.isSet(amountOption)) {
        bool ok = false;
        const double value = parser.value(amountOption).toDouble(&ok);
        if (!ok || value <= 0) return usage(parser, QStringLiteral("An amount is a number above 0, as 12.50."));
        amount = zamo::Currency::fromDouble(value);
      }
      const auto company = openMandant(catalogue, args[1], mandant);
      const std::int32_t id = company ? documentId(*company, purchase, args[2]) : 0;
      if (id == 0) return 1;
      if (command == QLatin1String("invoice")) {
        zamo::ol::Invoice invoice;
        invoice.typeCode = parser.isSet(typeOption) ? parser.value(typeOption) : QString();
        invoice.date = date;
        const std::int32_t saved = zamo::ol::saveInvoice(company, documentClass, id, invoice);
        out() << "Invoice " << numberOf(*company, purchase, saved) << " of " << args[2] << " saved and posted" << Qt::endl;
      } else if (parser.isSet(prepaymentOption)) {
        if (purchase) return usage(parser, QStringLiteral("A prepayment belongs to a sales document."));
        zamo::ol::addPrepaymentFields(company->database());
        const QDateTime day = date.isValid() ? date : QDateTime(QDate::currentDate(), QTime(0, 0));
        zamo::ol::markPrepaymentPaid(*company, id, day.toString(QStringLiteral("dd.MM.yyyy")), amount.value_or(zamo::Currency()));
        out() << "Prepayment of " << args[2] << " marked paid" << Qt::endl;
      } else if (parser.isSet(writeOffOption)) {
        zamo::ol::writeOffOpenItem(*company, documentClass, id, date);
        out() << "Open item of " << args[2] << " written off" << Qt::endl;
      } else {
        const bool settled = zamo::ol::payOpenItem(*company, documentClass, id, date, amount);
        out() << "Payment of " << args[2] << " posted" << (settled ? ", open item settled" : "") << Qt::endl;
      }
    } else {
      return usage(parser, QStringLiteral("Unknown command or wrong arguments: %1").arg(args.join(u' ')));
    }
  } catch (const zamo::Error& e) {
    err() << "zamo-olserver: " << e.description() << " (" << e.number() << ")" << Qt::endl;
    return 1;
  }
  return 0;
}
