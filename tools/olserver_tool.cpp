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
// Every text it prints is German, as the stand-in's own error texts that it passes on and the
// program's messages are; command and option names stay as they are.
//
// The catalogue defaults to the file named by ZAMO_OLSERVER_INI, else OLServer.ini in the folder
// named by ZAMO_ROOT, else beside this program; --help names the file this gives. add-user takes
// the password from --password or, better (it stays out of the process list), from the
// environment variable ZAMO_OL_PASSWORD. load-demo without SQLFILE loads demo/erp/company-demo.sql
// from the first of: ZAMO_ROOT, this program's folder, the installed demo data (share/zamo/ beside
// the bin/ folder of this program) and, for the program of a build tree only, the source tree;
// load-system-demo likewise demo/erp/system-demo.sql into the system database. Where none holds
// the file, the message names the folders searched. documents prints the documents of a Mandant
// (1 unless given) with their positions (document_listing.h). deliver saves a delivery note (type
// VLL unless --type names another delivering type) of the sales document with that year and
// number, taking over its positions (each delivering its whole quantity unless --quantity names
// another for its position, counted from 1) and, with --parcel, the parcel number in
// USER_ParcelID (platform/officeline/delivery_note.h). invoice saves the invoice of a sales (or,
// with --purchase, purchase) document, which fulfils its process and is posted to accounting
// (platform/officeline/invoice.h). pay pays the open item of a posted document (the rest unless
// --amount names a part), or with --write-off writes it off; with --prepayment it marks the
// prepayment of a sales document paid instead (USER_VorkasseBezahlt with the date,
// USER_VorkasseZahlbetrag with the amount), adding those two user fields first where the company
// lacks them (platform/officeline/open_items.h). Exit code 0 on success, 1 on a failure, 2 on
// wrong usage (the help then goes to stderr).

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

// The folders that may hold the demo data (each with demo/erp/ below it), in the order they are
// searched. The source tree counts only for the program of the build tree: an installed program
// never looks into the folders of the machine that built it.
QStringList demoDataFolders() {
  const QString programDir = QCoreApplication::applicationDirPath();
  QStringList folders;
  for (const QString& folder : {qEnvironmentVariable("ZAMO_ROOT"), programDir,
                                QDir::cleanPath(programDir + QStringLiteral("/" ZAMO_DATA_FROM_BIN))}) {
    if (!folder.isEmpty() && !folders.contains(folder)) folders << folder;
  }
  if (programDir == QStringLiteral(ZAMO_TOOL_BUILD_DIR)) folders << QStringLiteral(ZAMO_SOURCE_DIR);
  return folders;
}

QString defaultDemoFile(const QString& relative) {
  for (const QString& folder : demoDataFolders()) {
    const QString candidate = QDir(folder).filePath(relative);
    if (QFileInfo::exists(candidate)) return candidate;
  }
  return QString();
}

QString usageText(const QString& catalogue) {
  const QString demoFile = defaultDemoFile(QStringLiteral("demo/erp/company-demo.sql"));
  return QStringLiteral(
             "Aufruf: zamo-olserver [--catalogue DATEI] BEFEHL [ARGUMENTE]\n"
             "\n"
             "Richtet das Ersatz-ERP ein, mit dem ZAMO arbeitet: den Katalog OLServer.ini, die\n"
             "Systemdatenbank (Benutzer, Mandanten) und die Firmendatenbanken.\n"
             "\n"
             "Befehle:\n"
             "  create-database NAME [--connection SPEC]\n"
             "      trägt die Datenbank in den Katalog ein und legt sie an (ohne --connection\n"
             "      sqlite:NAME.db); Katalog und Systemdatenbank entstehen dabei, wo sie fehlen\n"
             "  add-user BENUTZER [--password TEXT] [--iterations N]\n"
             "      legt den Benutzer an oder setzt sein Kennwort; ohne --password aus der\n"
             "      Umgebungsvariablen ZAMO_OL_PASSWORD (so steht es nicht in der Prozessliste)\n"
             "  add-mandant DATENBANK NUMMER NAME\n"
             "      trägt den Mandanten (1 bis 32767) der Datenbank in die Systemdatenbank ein\n"
             "  load-demo DATENBANK [SQL-DATEI]\n"
             "      lädt die Demofirma, ohne SQL-DATEI demo/erp/company-demo.sql der Demodaten\n"
             "  load-system-demo [SQL-DATEI]\n"
             "      lädt die Systemdaten der Demo, ohne SQL-DATEI demo/erp/system-demo.sql\n"
             "  documents DATENBANK [MANDANT]\n"
             "      zeigt die Belege des Mandanten (ohne Angabe 1) mit ihren Positionen\n"
             "  deliver DATENBANK NUMMER/JAHR [MANDANT] [--type KÜRZEL] [--parcel TEXT]\n"
             "          [--quantity POSITION=MENGE ...]\n"
             "      speichert den Lieferschein (ohne --type VLL) zum Verkaufsbeleg\n"
             "  invoice DATENBANK NUMMER/JAHR [MANDANT] [--purchase] [--type KÜRZEL]\n"
             "      speichert und bucht die Rechnung zum Verkaufsbeleg (--purchase: Einkaufsbeleg)\n"
             "  pay DATENBANK NUMMER/JAHR [MANDANT] [--purchase] [--amount BETRAG] [--write-off]\n"
             "      [--prepayment] [--date TT.MM.JJJJ]\n"
             "      bezahlt den offenen Posten des gebuchten Belegs (ohne --amount den Rest), bucht\n"
             "      ihn mit --write-off aus oder markiert mit --prepayment die Vorkasse als bezahlt\n"
             "\n"
             "Optionen:\n"
             "  --catalogue DATEI      der Katalog (siehe unten)\n"
             "  --connection SPEC      Verbindung der neuen Datenbank: sqlite:DATEI oder odbc:TEXT\n"
             "  --password TEXT        Kennwort des Benutzers\n"
             "  --iterations N         PBKDF2-Durchläufe des Kennwort-Hashs\n"
             "  --type KÜRZEL          Belegart des Lieferscheins oder der Rechnung\n"
             "  --parcel TEXT          Paketnummer der Lieferung\n"
             "  --quantity POSITION=MENGE  gelieferte Menge einer Position (ab 1 gezählt; mehrfach)\n"
             "  --purchase             ein Einkaufsbeleg\n"
             "  --amount BETRAG        gezahlter Betrag (ohne Angabe der Rest)\n"
             "  --write-off            den offenen Posten ausbuchen\n"
             "  --prepayment           die Vorkasse als bezahlt markieren\n"
             "  --date TT.MM.JJJJ      Datum (ohne Angabe heute)\n"
             "  -h, --help             diese Hilfe\n"
             "\n"
             "Katalog: ohne --catalogue die Datei aus der Umgebungsvariablen ZAMO_OLSERVER_INI, sonst\n"
             "OLServer.ini im Ordner aus ZAMO_ROOT, sonst OLServer.ini im Ordner dieses Programms;\n"
             "hier: %1\n"
             "Demodaten: demo/erp/ im ersten dieser Ordner, der sie enthält: %2;\n"
             "hier: %3\n"
             "\n"
             "Exit-Status: 0 erledigt, 1 fehlgeschlagen, 2 falscher Aufruf.\n")
      .arg(catalogue, demoDataFolders().join(QStringLiteral(", ")),
           demoFile.isEmpty() ? QStringLiteral("nicht gefunden") : demoFile);
}

int usage(const QString& catalogue, const QString& message) {
  if (!message.isEmpty()) err() << "zamo-olserver: " << message << Qt::endl << Qt::endl;
  err() << usageText(catalogue) << Qt::flush;
  return 2;
}

// Why no demo data file was found, with the folders searched and where the file comes from.
QString noDemoFile(const QString& relative) {
  return QStringLiteral(
             "%1 nicht gefunden in: %2. Die Demodaten liegen in den Quellen unter demo/erp/ und werden "
             "mit dem Programm nach share/zamo/demo/erp/ installiert; geben Sie die SQL-Datei an.")
      .arg(relative, demoDataFolders().join(QStringLiteral(", ")));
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
    err() << "zamo-olserver: Datenbank '" << database << "' nicht im Katalog " << catalogueFile << Qt::endl;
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
    err() << "zamo-olserver: kein " << (purchase ? "Einkaufsbeleg " : "Verkaufsbeleg ") << document << " in Mandant "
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

// Why the command line could not be parsed: an option the tool does not know, or an option
// without its value (which can only be the last argument).
QString parseError(const QCommandLineParser& parser, const QStringList& arguments) {
  if (!parser.unknownOptionNames().isEmpty()) {
    const QString name = parser.unknownOptionNames().first();
    return QStringLiteral("Unbekannte Option: %1%2").arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name);
  }
  return QStringLiteral("Wert fehlt nach %1").arg(arguments.value(arguments.size() - 1));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  // The help is the tool's own German text (usageText); the parser only reads the options.
  const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")}, QString());
  const QCommandLineOption catalogueOption(QStringLiteral("catalogue"), QString(), QStringLiteral("file"));
  const QCommandLineOption connectionOption(QStringLiteral("connection"), QString(), QStringLiteral("spec"));
  const QCommandLineOption passwordOption(QStringLiteral("password"), QString(), QStringLiteral("text"));
  const QCommandLineOption iterationsOption(QStringLiteral("iterations"), QString(), QStringLiteral("n"));
  const QCommandLineOption typeOption(QStringLiteral("type"), QString(), QStringLiteral("code"), QStringLiteral("VLL"));
  const QCommandLineOption parcelOption(QStringLiteral("parcel"), QString(), QStringLiteral("text"));
  const QCommandLineOption purchaseOption(QStringLiteral("purchase"), QString());
  const QCommandLineOption amountOption(QStringLiteral("amount"), QString(), QStringLiteral("n"));
  const QCommandLineOption writeOffOption(QStringLiteral("write-off"), QString());
  const QCommandLineOption prepaymentOption(QStringLiteral("prepayment"), QString());
  const QCommandLineOption dateOption(QStringLiteral("date"), QString(), QStringLiteral("date"));
  const QCommandLineOption quantityOption(QStringLiteral("quantity"), QString(), QStringLiteral("position=quantity"));
  parser.addOptions({helpOption, catalogueOption, connectionOption, passwordOption, iterationsOption, typeOption,
                     parcelOption, quantityOption, purchaseOption, amountOption, writeOffOption, prepaymentOption,
                     dateOption});
  const QStringList arguments = QCoreApplication::arguments();
  const bool parsed = parser.parse(arguments);
  const QString catalogue = parser.isSet(catalogueOption) ? parser.value(catalogueOption)
                                                          : zamo::ol::catalogueFilePath(programFolder());
  if (!parsed) return usage(catalogue, parseError(parser, arguments));
  if (parser.isSet(helpOption)) {
    out() << usageText(catalogue) << Qt::flush;
    return 0;
  }

  const QStringList args = parser.positionalArguments();
  if (args.isEmpty()) return usage(catalogue, QStringLiteral("Kein Befehl angegeben."));
  const QString command = args.first();
  const QString wrongMandant = QStringLiteral("Die Mandantennummer muss zwischen 1 und 32767 liegen.");
  try {
    if (command == QLatin1String("create-database") && args.size() == 2) {
      zamo::ol::createDatabase(catalogue, args[1], parser.value(connectionOption));
      out() << "Datenbank '" << args[1] << "' eingerichtet im Katalog " << catalogue << Qt::endl;
    } else if (command == QLatin1String("add-user") && args.size() == 2) {
      QString password = parser.value(passwordOption);
      if (!parser.isSet(passwordOption)) password = qEnvironmentVariable("ZAMO_OL_PASSWORD");
      if (password.isEmpty()) {
        return usage(catalogue, QStringLiteral("Kein Kennwort: --password oder ZAMO_OL_PASSWORD angeben."));
      }
      int iterations = zamo::ol::kDefaultPasswordIterations;
      if (parser.isSet(iterationsOption)) {
        bool ok = false;
        iterations = parser.value(iterationsOption).toInt(&ok);
        if (!ok || iterations < 1) return usage(catalogue, QStringLiteral("--iterations muss eine Zahl über 0 sein."));
      }
      zamo::ol::setUser(catalogue, args[1], password, iterations);
      out() << "Benutzer '" << args[1] << "' gespeichert" << Qt::endl;
    } else if (command == QLatin1String("add-mandant") && args.size() == 4) {
      std::int16_t mandant = 0;
      if (!readMandant(args[2], mandant)) return usage(catalogue, wrongMandant);
      zamo::ol::setMandant(catalogue, args[1], mandant, args[3]);
      out() << "Mandant " << mandant << " der Datenbank '" << args[1] << "' gespeichert" << Qt::endl;
    } else if (command == QLatin1String("load-demo") && (args.size() == 2 || args.size() == 3)) {
      const QString relative = QStringLiteral("demo/erp/company-demo.sql");
      const QString file = args.size() == 3 ? args[2] : defaultDemoFile(relative);
      if (file.isEmpty()) {
        err() << "zamo-olserver: " << noDemoFile(relative) << Qt::endl;
        return 1;
      }
      zamo::ol::loadSqlFile(catalogue, args[1], file);
      out() << file << " in die Datenbank '" << args[1] << "' geladen" << Qt::endl;
    } else if (command == QLatin1String("load-system-demo") && (args.size() == 1 || args.size() == 2)) {
      const QString relative = QStringLiteral("demo/erp/system-demo.sql");
      const QString file = args.size() == 2 ? args[1] : defaultDemoFile(relative);
      if (file.isEmpty()) {
        err() << "zamo-olserver: " << noDemoFile(relative) << Qt::endl;
        return 1;
      }
      zamo::ol::loadSystemSqlFile(catalogue, file);
      out() << file << " in die Systemdatenbank geladen" << Qt::endl;
    } else if (command == QLatin1String("documents") && (args.size() == 2 || args.size() == 3)) {
      std::int16_t mandant = 1;
      if (args.size() == 3 && !readMandant(args[2], mandant)) return usage(catalogue, wrongMandant);
      const auto connection = zamo::ol::Catalogue::load(catalogue).databaseConnection(args[1]);
      if (!connection) {
        err() << "zamo-olserver: Datenbank '" << args[1] << "' nicht im Katalog " << catalogue << Qt::endl;
        return 1;
      }
      zamo::db::Connection company = zamo::ol::openCompanyDatabase(*connection, true);
      for (const QString& line : zamo::tools::documentListing(company, mandant)) out() << line << '\n';
      out().flush();
    } else if (command == QLatin1String("deliver") && (args.size() == 3 || args.size() == 4)) {
      std::int16_t mandant = 1;
      if (args.size() == 4 && !readMandant(args[3], mandant)) return usage(catalogue, wrongMandant);
      zamo::ol::DeliveryNote note;
      note.typeCode = parser.value(typeOption);
      note.parcelId = parser.value(parcelOption);
      for (const QString& entry : parser.values(quantityOption)) {
        if (!readQuantity(entry, note.quantities)) {
          return usage(catalogue, QStringLiteral("Eine Menge wird als POSITION=MENGE angegeben, etwa 1=2.5: %1").arg(entry));
        }
      }
      const auto company = openMandant(catalogue, args[1], mandant);
      const std::int32_t source = company ? documentId(*company, false, args[2]) : 0;
      if (source == 0) return 1;
      const std::int32_t id = zamo::ol::saveDeliveryNote(company, source, note);
      out() << "Lieferschein " << numberOf(*company, false, id) << " zu " << args[2] << " gespeichert" << Qt::endl;
    } else if ((command == QLatin1String("invoice") || command == QLatin1String("pay")) &&
               (args.size() == 3 || args.size() == 4)) {
      std::int16_t mandant = 1;
      if (args.size() == 4 && !readMandant(args[3], mandant)) return usage(catalogue, wrongMandant);
      const bool purchase = parser.isSet(purchaseOption);
      const int documentClass = purchase ? 4100 : 4000;
      QDateTime date;
      if (parser.isSet(dateOption)) {
        date = QDateTime(QDate::fromString(parser.value(dateOption), QStringLiteral("dd.MM.yyyy")), QTime(0, 0));
        if (!date.isValid()) {
          return usage(catalogue, QStringLiteral("Ein Datum wird als TT.MM.JJJJ angegeben: %1").arg(parser.value(dateOption)));
        }
      }
      std::optional<zamo::Currency> amount;
      if (parser.isSet(amountOption)) {
        bool ok = false;
        const double value = parser.value(amountOption).toDouble(&ok);
        if (!ok || value <= 0) return usage(catalogue, QStringLiteral("Ein Betrag ist eine Zahl über 0, etwa 12.50."));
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
        out() << "Rechnung " << numberOf(*company, purchase, saved) << " zu " << args[2] << " gespeichert und gebucht"
              << Qt::endl;
      } else if (parser.isSet(prepaymentOption)) {
        if (purchase) return usage(catalogue, QStringLiteral("Eine Vorkasse gehört zu einem Verkaufsbeleg."));
        zamo::ol::addPrepaymentFields(company->database());
        const QDateTime day = date.isValid() ? date : QDateTime(QDate::currentDate(), QTime(0, 0));
        zamo::ol::markPrepaymentPaid(*company, id, day.toString(QStringLiteral("dd.MM.yyyy")), amount.value_or(zamo::Currency()));
        out() << "Vorkasse zu " << args[2] << " als bezahlt markiert" << Qt::endl;
      } else if (parser.isSet(writeOffOption)) {
        zamo::ol::writeOffOpenItem(*company, documentClass, id, date);
        out() << "Offener Posten zu " << args[2] << " ausgebucht" << Qt::endl;
      } else {
        const bool settled = zamo::ol::payOpenItem(*company, documentClass, id, date, amount);
        out() << "Zahlung zu " << args[2] << " gebucht" << (settled ? ", offener Posten ausgeglichen" : "") << Qt::endl;
      }
    } else {
      return usage(catalogue, QStringLiteral("Unbekannter Befehl oder falsche Argumente: %1").arg(args.join(u' ')));
    }
  } catch (const zamo::Error& e) {
    err() << "zamo-olserver: " << e.description() << " (" << e.number() << ")" << Qt::endl;
    return 1;
  }
  return 0;
}
