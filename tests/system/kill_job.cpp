#include "kill_job.h"

#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QUrlQuery>
#include <algorithm>
#include <random>
#include <string_view>

#include "kill_log.h"
#include "kill_shop.h"
#include "kill_support.h"
#include "platform/db/connection.h"
#include "platform/officeline/administration.h"
#include "platform/values/error.h"

namespace zamo::killtest {
namespace {

constexpr const char* kDatabase = "OLKill";
constexpr const char* kUser = "killtest";
constexpr qint64 kLongestRunMs = 600000;

// The customers as the shop reads them: one row per debtor account and contact, its texts in
// quotes where they need them (the demo's search names hold "&", "," and umlauts).
constexpr const char* kCustomerColumns =
    "; The kill test's customers for the shop.\r\n"
    "KHKKontokorrent.Kto AS Kundennummer\r\n"
    "KHKAdressen.Matchcode AS Suchname\r\n"
    "KHKAdressen.Name1\r\n"
    "KHKAdressen.LieferPLZ AS PLZ\r\n"
    "KHKAdressen.LieferOrt AS Ort\r\n"
    "KHKAdressen.EMail\r\n"
    "KHKAnsprechpartner.Nachname\r\n"
    "KHKZahlungskonditionen.Bezeichnung AS Zahlungsbedingung\r\n"
    "WHERE KHKKontokorrent.KtoTyp=0\r\n";

// The rows the customer export makes of kCustomerColumns: its joins, its filter and the export's
// own (the Mandant, debtor accounts), counted.
constexpr const char* kCustomerRecords =
    "SELECT count(*) FROM KHKAdressen INNER JOIN KHKKontokorrent ON KHKKontokorrent.Mandant=KHKAdressen.Mandant "
    "AND KHKKontokorrent.Adresse=KHKAdressen.Adresse "
    "LEFT JOIN KHKAnsprechpartner ON KHKAdressen.Mandant=KHKAnsprechpartner.Mandant AND "
    "KHKAdressen.Adresse=KHKAnsprechpartner.Adresse "
    "LEFT JOIN KHKZahlungskonditionen ON KHKKontokorrent.Zahlungskond=KHKZahlungskonditionen.Zahlungskond "
    "WHERE KHKKontokorrent.KtoTyp=0 AND KHKAdressen.Mandant=1 AND KHKKontokorrent.KtoArt='D'";

// The rows the order-state export makes of the demo's columns: each document position with its
// process position, document, process, address, account and article, counted.
constexpr const char* kOrderStateRecords =
    "SELECT count(*) FROM KHKVKBelegeVorgaenge INNER JOIN KHKVKVorgaenge ON "
    "KHKVKBelegeVorgaenge.Mandant=KHKVKVorgaenge.Mandant AND KHKVKBelegeVorgaenge.VorID=KHKVKVorgaenge.VorID "
    "INNER JOIN KHKVKBelege ON KHKVKBelegeVorgaenge.Mandant=KHKVKBelege.Mandant AND "
    "KHKVKBelegeVorgaenge.BelID=KHKVKBelege.BelID "
    "INNER JOIN KHKVKVorgaengePositionen ON KHKVKVorgaenge.Mandant=KHKVKVorgaengePositionen.Mandant AND "
    "KHKVKVorgaenge.VorID=KHKVKVorgaengePositionen.VorID "
    "INNER JOIN KHKVKBelegePositionen ON KHKVKBelege.Mandant=KHKVKBelegePositionen.Mandant AND "
    "KHKVKBelege.BelID=KHKVKBelegePositionen.BelID AND KHKVKVorgaengePositionen.Mandant=KHKVKBelegePositionen.Mandant "
    "AND KHKVKVorgaengePositionen.VorPosID=KHKVKBelegePositionen.VorPosID "
    "INNER JOIN KHKAdressen ON KHKVKBelege.Mandant=KHKAdressen.Mandant AND KHKVKBelege.A0AdressNr=KHKAdressen.Adresse "
    "INNER JOIN KHKKontokorrent ON KHKVKBelege.Mandant=KHKKontokorrent.Mandant AND "
    "KHKVKBelege.A0Empfaenger=KHKKontokorrent.Kto "
    "INNER JOIN KHKArtikel ON KHKVKVorgaengePositionen.Mandant=KHKArtikel.Mandant AND "
    "KHKVKVorgaengePositionen.Artikelnummer=KHKArtikel.Artikelnummer "
    "WHERE KHKVKBelegeVorgaenge.Mandant=1";

// The export that marks: the demo's order states of the documents not marked yet, with each
// document's id, each marked once its file has its final name.
constexpr const char* kMarkedOrderStates =
    "KHKVKBelege.BelID AS BelegID\r\n"
    "WHERE KHKVKBelege.USER_Exportiert=0\r\n"
    "UPDATE KHKVKBelege SET USER_Exportiert=-1 WHERE Mandant=$1 AND BelID=$BelID\r\n";

// The catalogue's records raise each article's count of exports by one, once its file has its name.
constexpr const char* kCountedArticles =
    "UPDATE KHKArtikel SET USER_Exporte=USER_Exporte+1 WHERE Mandant=$1 AND Artikelnummer='$Artikelnummer'\r\n";

QByteArray demoConfigFile(const char* name) {
  QFile demo(QStringLiteral(ZAMO_SOURCE_DIR "/demo/config/") + QLatin1String(name));
  if (!demo.open(QIODevice::ReadOnly)) throw zamo::Error(1, QStringLiteral("cannot read ") + demo.fileName());
  return demo.readAll();
}

// The data configuration files the profiles name, by file name.
QList<QPair<QString, QByteArray>> dataConfigFiles() {
  QList<QPair<QString, QByteArray>> files{{QStringLiteral("kunden.cfg"), QByteArray(kCustomerColumns)}};
  // The order states and the catalogue as the demo exports them.
  for (const char* name : {"belegstatus.cfg", "artikel-xml.cfg"}) files.append({QLatin1String(name), demoConfigFile(name)});
  const auto withLines = [](const char* name, const char* lines) {
    QByteArray text = demoConfigFile(name);
    if (!text.endsWith('\n')) text += "\r\n";
    return text + lines;
  };
  files.append({QStringLiteral("artikel.cfg"), withLines("artikel.cfg", kCountedArticles)});
  files.append({QStringLiteral("belegneu.cfg"), withLines("belegstatus.cfg", kMarkedOrderStates)});
  return files;
}

QByteArray line(const QString& key, const QString& value) { return (key + u'=' + value).toUtf8() + "\r\n"; }

// The keys of the profiles of one section.
QByteArray profileKeys(const QString& section) {
  QByteArray keys;
  for (const ExportProfile& profile : exportProfiles()) {
    if (profile.section != section) continue;
    const QString n = QString::number(profile.number);
    keys += line(QStringLiteral("DataCfgFile") + n, QStringLiteral("{ZAMOROOT}/") + profile.dataConfig);
    keys += line(QStringLiteral("ExportFile") + n, QStringLiteral("{ZAMOROOT}/export/") + profile.file);
    keys += line(QStringLiteral("ExportFormat") + n, profile.format);
    if (profile.format == QLatin1String("CSV")) {
      keys += line(QStringLiteral("DelimiterCSV") + n, QStringLiteral(";"));
      keys += line(QStringLiteral("TextSeperatorCSV") + n, QStringLiteral("\""));
    } else {
      keys += line(QStringLiteral("XMLEncoding") + n, QStringLiteral("UTF-8"));
    }
    if (profile.splitRecords > 0) keys += line(QStringLiteral("XMLSplitFile") + n, QString::number(profile.splitRecords));
  }
  return keys;
}

}  // namespace

QList<ExportProfile> exportProfiles() {
  const QStringList customerHeader = {
      QStringLiteral("Kundennummer"), QStringLiteral("Suchname"), QStringLiteral("Name1"),
      QStringLiteral("PLZ"),          QStringLiteral("Ort"),      QStringLiteral("EMail"),
      QStringLiteral("Nachname"),     QStringLiteral("Zahlungsbedingung")};
  const QStringList orderStateHeader = {
      QStringLiteral("Kunde"),         QStringLiteral("Belegart"),    QStringLiteral("Belegnummer"),
      QStringLiteral("Belegdatum"),    QStringLiteral("Bestellung"),  QStringLiteral("Bruttobetrag"),
      QStringLiteral("Artikelnummer"), QStringLiteral("Bestellt"),    QStringLiteral("Geliefert"),
      QStringLiteral("Position"),      QStringLiteral("Bezeichnung1"), QStringLiteral("Menge")};
  const QStringList articleHeader = {
      QStringLiteral("Artikelnummer"), QStringLiteral("Variante"),    QStringLiteral("Bezeichnung"),
      QStringLiteral("Merkmal"),       QStringLiteral("Auspraegung"), QStringLiteral("Warengruppe"),
      QStringLiteral("EAN"),           QStringLiteral("Gewicht"),     QStringLiteral("Preisliste"),
      QStringLiteral("AbMenge"),       QStringLiteral("Preis"),       QStringLiteral("Bestand")};
  return {
      {QStringLiteral("CustomerExport"), 1, QStringLiteral("kunden.cfg"), QStringLiteral("kunden.csv"),
       QStringLiteral("CSV"), customerHeader, QString(), QString::fromLatin1(kCustomerRecords)},
      {QStringLiteral("CustomerExport"), 2, QStringLiteral("kunden.cfg"), QStringLiteral("kunden.xml"),
       QStringLiteral("XML"), {}, QStringLiteral("OLCustomers"), QString()},
      {QStringLiteral("OrderStatusExport"), 1, QStringLiteral("belegstatus.cfg"), QStringLiteral("belegstatus.xml"),
       QStringLiteral("XML"), {}, QStringLiteral("OLOrderStatus"), QString()},
      {QStringLiteral("OrderStatusExport"), 2, QStringLiteral("belegstatus.cfg"), QStringLiteral("belegstatus.csv"),
       QStringLiteral("CSV"), orderStateHeader, QString(), QString::fromLatin1(kOrderStateRecords)},
      {QStringLiteral("OrderStatusExport"), 3, QStringLiteral("belegneu.cfg"), QStringLiteral("belegneu.xml"),
       QStringLiteral("XML"), {}, QStringLiteral("OLOrderStatus"), QString(), ExportProfile::Marks::Documents},
      {QStringLiteral("ProductExport"), 1, QStringLiteral("artikel.cfg"), QStringLiteral("artikel.csv"),
       QStringLiteral("CSV"), articleHeader, QString(), QString(), ExportProfile::Marks::Articles},
      {QStringLiteral("ProductExport"), 2, QStringLiteral("artikel-xml.cfg"), QStringLiteral("artikel.xml"),
       QStringLiteral("XML"), {}, QStringLiteral("OLProducts"), QString()},
      // The catalogue once more, in part files of three records, which a run replaces one by one.
      {QStringLiteral("ProductExport"), 3, QStringLiteral("artikel-xml.cfg"), QStringLiteral("artikel-teile.xml"),
       QStringLiteral("XML"), {}, QStringLiteral("OLProducts"), QString(), ExportProfile::Marks::None, 3},
  };
}

QString ExportProfile::firstFile() const {
  return splitRecords > 0 ? QString(file).replace(QStringLiteral(".xml"), QStringLiteral("_Split001.xml")) : file;
}

bool ExportProfile::owns(const QString& name) const {
  if (splitRecords == 0) return name == file;
  static const QRegularExpression part(QStringLiteral("^(.+)_Split\\d{3,}\\.xml$"));
  const QRegularExpressionMatch match = part.match(name);
  return match.hasMatch() && match.captured(1) + QStringLiteral(".xml") == file;
}

QString ExportProfile::nameGlob() const {
  return splitRecords > 0 ? QString(file).replace(QStringLiteral(".xml"), QStringLiteral("_Split*.xml")) : file;
}

Job::Job(QString program, const QString& folder) : m_program(std::move(program)), m_dir(folder) {}

QString Job::catalogue() const { return path(QStringLiteral("OLServer.ini")); }
QString Job::companyDatabase() const { return path(databaseName() + QStringLiteral(".db")); }
QString Job::databaseName() { return QString::fromLatin1(kDatabase); }

QString Job::ftpPath(const QString& name) const {
  return QDir(m_ftp.root + QLatin1String(kFtpFolder)).filePath(name);
}

QString Job::ftpOrderFolder() const { return m_ftp.root + QLatin1String(kFtpOrderFolder); }

void Job::setUp(const QString& password, const QString& shopRoot, const FtpDrop& ftp) {
  for (const char* sub :
       {"pickup", "orders", "archive/ERRORS", "logs", "export", "zip", "upload", "tmp", "shop-orders", "konfig"}) {
    m_dir.mkpath(QString::fromLatin1(sub));
  }
  m_ftp = ftp;
  QDir().mkpath(ftpOrderFolder());
  ol::createDatabase(catalogue(), databaseName());
  ol::setUser(catalogue(), QString::fromLatin1(kUser), password, 1000);
  ol::setMandant(catalogue(), databaseName(), 1, QStringLiteral("Beispiel Handels GmbH"));
  ol::loadSqlFile(catalogue(), databaseName(), QStringLiteral(ZAMO_SOURCE_DIR "/demo/erp/company-demo.sql"));
  // The marks of the exports that mark, user fields of the document heads and the articles as the
  // ERP's users add them.
  db::Connection company = db::Connection::open(QStringLiteral("sqlite:") + companyDatabase());
  company.execute(QStringLiteral("ALTER TABLE KHKVKBelege ADD COLUMN USER_Exportiert smallint NOT NULL DEFAULT 0"));
  company.execute(QStringLiteral("ALTER TABLE KHKArtikel ADD COLUMN USER_Exporte int NOT NULL DEFAULT 0"));
  company.close();
  for (const auto& [name, text] : dataConfigFiles()) writeFile(path(name), text);
  writeConfiguration(password, shopRoot);
  makePersonFiles();
}

void Job::makePersonFiles() {
  // Beside the configuration and its link's target, a CSV and an XML export, a part of the split
  // export, the two ZIP archives and two files of the upload folder: copies, one archive's and one
  // copy's.
  const char* const besides[] = {"ZAMO.INI",         "konfig/ZAMO.INI", "export/kunden.csv", "export/kunden.xml",
                                 "export/artikel-teile_Split001.xml", "zip/export.zip", "zip/daten.zip",
                                 "upload/belegstatus.csv", "upload/export.zip"};
  // The same draws each time, so that a seed replays the same names.
  std::mt19937 random(20260203);
  const auto draw = [&](const char* from) {
    const std::string_view chars(from);
    return QChar(chars[std::uniform_int_distribution<std::size_t>(0, chars.size() - 1)(random)]);
  };
  constexpr const char* kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  constexpr const char* kSmallLetters = "abcdefghijklmnopqrstuvwxyz";
  constexpr const char* kDigits = "0123456789";
  // Last changed two hours before the runs: older than any run by far, as a file a sweep of files
  // older than its run would take.
  QDateTime modified = QDateTime::currentDateTime().addSecs(-2 * 3600);
  modified.setTime(QTime(modified.time().hour(), modified.time().minute(), modified.time().second()));
  m_personFiles.clear();
  for (const char* beside : besides) {
    const QFileInfo file{QString::fromLatin1(beside)};
    const QString folder = file.path() == QLatin1String(".") ? QString() : file.path() + u'/';
    const QString name = file.fileName();
    QString letters;
    QString digitsAndLetters;
    for (int i = 0; i < 3; ++i) {
      letters += draw(kLetters);
      letters += draw(kLetters);
      digitsAndLetters += draw(kDigits);
      digitsAndLetters += draw(kSmallLetters);
    }
    const QStringList names = {name + QStringLiteral(".backup"), name + QStringLiteral(".before"),
                               name + QStringLiteral(".old123"), name + QStringLiteral(".orig12"),
                               name + QStringLiteral(".bak"),    name + u'~',
                               name + u'.' + letters,            name + u'.' + digitsAndLetters,
                               u'.' + name + QStringLiteral(".swp")};
    for (const QString& own : names) {
      PersonFile person;
      person.relative = folder + own;
      person.bytes = "Von Hand aufbewahrt: " + person.relative.toUtf8() + "\r\n";
      person.modified = modified;
      // The upload folder's copies of the export folder ("*.*") take every file there but a hidden one.
      if (folder == QLatin1String("export/") && !own.startsWith(u'.')) person.copy = QStringLiteral("upload/") + own;
      writeFile(path(person.relative), person.bytes);
      QFile written(path(person.relative));
      if (!written.open(QIODevice::ReadWrite) || !written.setFileTime(modified, QFileDevice::FileModificationTime)) {
        throw Error(1, QStringLiteral("cannot set the time of ") + written.fileName());
      }
      m_personFiles.append(person);
    }
  }
}

void Job::writeConfiguration(const QString& password, const QString& shopRoot) {
  QByteArray text = "[Interface]\r\n";
  text += line(QStringLiteral("OLDB"), databaseName()) + "OLMandant=1\r\n" + line(QStringLiteral("OLUser"), QString::fromLatin1(kUser)) +
          line(QStringLiteral("OLPassword"), password) +
          "OLLoginRetries=1\r\nOLLoginRetryWait=0\r\nExtendedLogging=1\r\nLOGEMailOption=0\r\n" +
          line(QStringLiteral("ShopID"), QString::fromLatin1(kShopId)) + line(QStringLiteral("ShopRoot"), shopRoot);
  // The shop's order export every run, beside the intake of the turn (setTurn): the pickup copy
  // as the first.
  text += "[SellOrderImport]\r\n"
          "OLDocType=VPW\r\nTaxationWarning=0\r\nOLFirstDebNo=10000\r\nOLTemplateDebNo=99990\r\n"
          "OLTemplateDebNoEU=99991\r\nOLTemplateDebNoOther=99992\r\nAddressRecognition=Name1 LieferPLZ LieferOrt\r\n"
          "XMLHTTPAddress={SHOPROOT}/orders?from=$LastOrderID$\r\n"
          "FTPAddress=COPY\r\n" +
          line(QStringLiteral("FTPUser"), m_ftp.user) + line(QStringLiteral("FTPPassword"), m_ftp.password) +
          line(QStringLiteral("FTPRemoteDir"), QLatin1String(kFtpOrderFolder)) + "FTPRenamePrefix=\r\n" +
          line(QStringLiteral("FTPDir"), path(QStringLiteral("pickup"))) +
          "FTPFilemask=order-*.xml\r\nXMLDir={ZAMOROOT}/orders\r\nXMLFiles=*.xml\r\n"
          "XMLArchiveDir={ZAMOROOT}/archive\r\nXMLLogDir={ZAMOROOT}/logs\r\n"
          "XMLHTTPStatusChangeDelivered={SHOPROOT}/status?pass=delivered&order=$ORDERNR$\r\n"
          "XMLHTTPStatusChangeInvoiced={SHOPROOT}/status?pass=invoiced&order=$ORDERNR$\r\n"
          "XMLHTTPStatusChangeOPBalanced={SHOPROOT}/status?pass=paid&order=$ORDERNR$&state=$OPBALANCED$\r\n"
          // Each report names the type of the document it goes through (as "&Belegart=VSS"), which
          // tells the shop, and the peer's window, a delivery reported through an order's only
          // document.
          "XMLHTTPVKBelegUserFields=KHKVKBelege.Belegkennzeichen AS Belegart\r\n";
  QStringList sections;
  for (const ExportProfile& profile : exportProfiles()) {
    if (!sections.contains(profile.section)) sections.append(profile.section);
  }
  for (const QString& section : sections) text += '[' + section.toUtf8() + "]\r\n" + profileKeys(section);
  // The uploads, each of its own files, since the upload cache knows a file by its path alone:
  // the XML export files packed into an archive and the CSV files one by one go to the shop's FTP
  // server, each only when the cache finds it new or changed; every export file is copied into the
  // upload folder each time, and the archive of all of them when the cache finds it changed.
  text += "[DataUpload]\r\n" + line(QStringLiteral("FTPAddress"), m_ftp.server) +
          line(QStringLiteral("FTPUser"), m_ftp.user) + line(QStringLiteral("FTPPassword"), m_ftp.password) +
          "ZIPFilename={ZAMOROOT}/zip/export.zip\r\n"
          "DataDir1={ZAMOROOT}/export/*.xml\r\nZIPFilenameData1={ZAMOROOT}/zip/" + QByteArray(kDataArchive) +
          "\r\n" + line(QStringLiteral("RemoteDir1"), QLatin1String(kFtpFolder)) +
          "DataDir2={ZAMOROOT}/export/*.csv\r\n" + line(QStringLiteral("RemoteDir2"), QLatin1String(kFtpFolder)) +
          "NoUploadFilecheck2=0\r\n"
          "DataDir3={ZAMOROOT}/export/*.*\r\nRemoteDir3=file:{ZAMOROOT}/upload\r\nNoUploadFilecheck3=1\r\n"
          "DataDir4={ZAMOROOT}/zip/export.zip\r\nRemoteDir4=file:{ZAMOROOT}/upload\r\nNoUploadFilecheck4=0\r\n";
  const QString file = path(QStringLiteral("ZAMO.INI"));
  writeFile(file, text);
  QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
  m_configuration = text;
}

void Job::setShopRoot(const QString& shopRoot) { setKey("Interface", "ShopRoot", shopRoot); }

void Job::setConfigurationLinked(bool linked) {
  const QString name = path(QStringLiteral("ZAMO.INI"));
  const QString target = configurationTarget();
  const QFileInfo now(name);
  m_linked = linked;
  if (now.isSymLink() == linked && (!linked || now.symLinkTarget() == target)) return;
  // What the program uses now, through a link or not.
  const QByteArray text = readFile(name);
  const QFileDevice::Permissions mode = QFile::ReadOwner | QFile::WriteOwner;
  if (!QFile::remove(name)) throw Error(1, QStringLiteral("cannot remove ") + name);
  if (linked) {
    writeFile(target, text);
    QFile::setPermissions(target, mode);
    if (!QFile::link(target, name)) throw Error(1, QStringLiteral("cannot link ") + name);
  } else {
    writeFile(name, text);
    QFile::setPermissions(name, mode);
  }
}

void Job::setKey(const QByteArray& section, const QByteArray& key, const QString& value) {
  const QString file = path(QStringLiteral("ZAMO.INI"));
  bool found = false;
  const QByteArray text = withIniValue(readFile(file), section, key, value.toUtf8(), &found);
  if (!found) throw Error(1, QStringLiteral("the configuration lost its ") + QString::fromLatin1(key));
  writeFile(file, text);
  m_configuration = withIniValue(m_configuration, section, key, value.toUtf8(), &found);
}

void Job::setTurn(const ImportTurn& turn) {
  m_turn = turn;
  // A download goes straight into the order folder; a copy comes from the pickup folder.
  setKey("SellOrderImport", "FTPAddress", turn.ftp ? m_ftp.server : QStringLiteral("COPY"));
  setKey("SellOrderImport", "FTPDir", path(turn.ftp ? QStringLiteral("orders") : QStringLiteral("pickup")));
  setKey("SellOrderImport", "FTPRenamePrefix", turn.rename ? QLatin1String(kRenamePrefix) : QString());
  setKey("SellOrderImport", "XMLArchiveDir",
         turn.archive == ArchiveLayout::NoArchive ? QString() : QStringLiteral("{ZAMOROOT}/archive"));
}

void Job::setPeers(test::FtpPeer* ftp, KillShop* shop) {
  m_ftpPeer = ftp;
  m_shop = shop;
}

bool Job::uploadRecorded(const QString& file) const {
  if (!QFileInfo::exists(companyDatabase())) return false;
  db::Connection company = db::Connection::open(QStringLiteral("sqlite:") + companyDatabase());
  // Before the first run that got through its update scripts there is no cache yet.
  if (company.openRecordset(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'BrmZAMOFTPFiles'"))
          .isEOF()) {
    return false;
  }
  // GLOB: "*" for any name, as the pattern `file` gives it.
  return !company
              .openRecordset(QStringLiteral("SELECT Filename FROM BrmZAMOFTPFiles WHERE Mandant = 1 AND Filename GLOB ?"),
                             {Variant(QDir::cleanPath(file))})
              .isEOF();
}

int Job::lastOrderId() const {
  return iniValue(readFile(path(QStringLiteral("ZAMO.INI"))), "SellOrderImport", "LastOrderID").toInt();
}

QStringList Job::places() {
  return {QStringLiteral("pickup"),         QStringLiteral("orders"),          QStringLiteral("archive"),
          QStringLiteral("errors"),         QLatin1String(kAnswerPlace),        QLatin1String(kAnswerArchivePlace),
          QLatin1String(kAnswerErrorsPlace), QStringLiteral("export"),          QStringLiteral("marks"),
          QStringLiteral("articles"),       QStringLiteral("zip"),             QStringLiteral("upload"),
          QStringLiteral("recorded"),       QStringLiteral("ftp"),             QStringLiteral("cache"),
          QStringLiteral("settings")};
}

QStringList Job::copyFolders() {
  return {QStringLiteral("orders"),        QStringLiteral("archive"), QStringLiteral("archive/ERRORS"),
          QStringLiteral("orders/ERRORS"), QStringLiteral("export"),  QStringLiteral("zip"),
          QStringLiteral("upload")};
}

QStringList Job::sweptFolders() const {
  QStringList folders = copyFolders();
  if (m_turn.archive != ArchiveLayout::WithErrors) folders.removeAll(QStringLiteral("archive/ERRORS"));
  if (m_turn.archive == ArchiveLayout::NoArchive) folders.removeAll(QStringLiteral("archive"));
  return folders;
}

StepWatch Job::stepWatch(const QString& trace) const {
  // The library compares the paths the program opens with these, made of the folder's real path.
  const QString root = QFileInfo(m_dir.path()).canonicalFilePath();
  if (root.isEmpty()) throw Error(1, QStringLiteral("no job folder ") + m_dir.path());
  const auto in = [&](const char* folder) { return root + u'/' + QLatin1String(folder) + QStringLiteral("/*"); };
  const QString database = root + u'/' + databaseName() + QStringLiteral(".db*");
  // The upload stage's first trace, its first copy into a local folder (which the uploads to the
  // FTP server come before) and the stock export's first line.
  const QString uploads = QString::fromLatin1(kPhases[kUpload].marker);
  const QString copies = QStringLiteral("Dateien kopieren: Remotedir");
  const QString stock = QString::fromLatin1(kPhases[phaseIndex("stock export")].marker);
  StepWatch watch;
  // The shop's answers ("XMLHTTP_*.XML", and the hidden copies of them, ".XMLHTTP_*.tmp") apart from
  // the other order files, in each folder.
  const auto answers = [&](const char* folder) { return root + u'/' + QLatin1String(folder) + QStringLiteral("/*XMLHTTP_*"); };
  watch.places = {
      {QStringLiteral("pickup"), in("pickup"), QString()},
      {QLatin1String(kAnswerPlace), answers("orders"), QString()},
      {QStringLiteral("orders"), in("orders"), QString()},
      {QLatin1String(kAnswerErrorsPlace), answers("archive/ERRORS"), QString()},
      {QLatin1String(kAnswerErrorsPlace), answers("orders/ERRORS"), QString()},
      {QStringLiteral("errors"), in("archive/ERRORS"), QString()},
      {QStringLiteral("errors"), in("orders/ERRORS"), QString()},
      {QLatin1String(kAnswerArchivePlace), answers("archive"), QString()},
      {QStringLiteral("archive"), in("archive"), QString()},
  };
  for (const ExportProfile& profile : exportProfiles()) {
    watch.finalNames << profile.nameGlob();
    // The files of the exports that mark, and their temporary files "_tmp_<name>".
    if (profile.marks != ExportProfile::Marks::None) {
      const char* place = profile.marks == ExportProfile::Marks::Documents ? "marks" : "articles";
      watch.places.append({QLatin1String(place), root + QStringLiteral("/export/*") + profile.file, QString()});
    }
  }
  watch.places += QList<StepPlace>{
      {QStringLiteral("export"), in("export"), QString()},
      {QStringLiteral("zip"), in("zip"), QString()},
      // The one copy into the upload folder that the upload cache records: among the other copies'
      // steps of its kind a kill would seldom find it, and only its moments can show a record
      // written before the copy.
      {QStringLiteral("recorded"), root + QStringLiteral("/upload/*export.zip*"), QString()},
      {QStringLiteral("upload"), in("upload"), QString()},
      {QStringLiteral("ftp"), database, uploads, copies},
      {QStringLiteral("cache"), database, copies, stock},
      {QStringLiteral("settings"), root + QStringLiteral("/ZAMO.INI*"), QString()},
      {QStringLiteral("settings"), root + QStringLiteral("/.ZAMO.INI*"), QString()},
      {QStringLiteral("settings"), root + QStringLiteral("/#*"), QString()},
      // Where the configuration's name is a link: its target's folder.
      {QStringLiteral("settings"), root + QStringLiteral("/konfig/ZAMO.INI*"), QString()},
      {QStringLiteral("settings"), root + QStringLiteral("/konfig/.ZAMO.INI*"), QString()},
      {QStringLiteral("settings"), root + QStringLiteral("/konfig/#*"), QString()},
  };
  watch.finalNames << QStringLiteral("export.zip") << QLatin1String(kDataArchive) << QStringLiteral("order-*.xml")
                   << QStringLiteral("XMLHTTP_*.XML") << QStringLiteral("ZAMO.INI")
                   << databaseName() + QStringLiteral(".db*");
  watch.logGlob = root + QStringLiteral("/logs/ZAMO_*_Extended.LOG");
  watch.tracePath = trace;
  return watch;
}

std::optional<TracedStep> Job::killedAtStep() const {
  if (m_steps.isEmpty() || !m_steps.last().traced.killed) return std::nullopt;
  return m_steps.last().traced;
}

void Job::addOrders(int first, int last, OrderSource source) {
  if (first > last) return;
  switch (source) {
    case OrderSource::Pickup:
      m_files += m_writer.write(path(QStringLiteral("pickup")), first, last);
      break;
    case OrderSource::FtpServer:
      m_files += m_writer.write(ftpOrderFolder(), first, last);
      break;
    case OrderSource::Shop:
      m_writer.offer(shopOrderFolder(), first, last);
      break;
  }
  for (int order = first; order <= last; ++order) m_sources.insert(order, source);
}

void Job::addOrders(int count, OrderSource source) {
  const bool shop = source == OrderSource::Shop;
  int first = shop ? 1 : kFileOrdersFrom;
  for (auto it = m_sources.begin(); it != m_sources.end(); ++it) {
    if ((it.value() == OrderSource::Shop) == shop) first = std::max(first, it.key() + 1);
  }
  addOrders(first, first + count - 1, source);
}

namespace {

// The order files of a folder that the fetch or the import takes: those the mask matches (letter
// case ignored, as the program's masks match). A file renamed as taken matches neither the fetch's
// mask (FTPFilemask) nor this one.
QStringList takenFiles(const QString& folder, const QString& mask = QStringLiteral("order-*.xml")) {
  return QDir(folder).entryList({mask}, QDir::Files);
}

}  // namespace

QSet<int> Job::ordersOnOffer() const {
  QSet<int> orders;
  for (const QString& folder : {path(QStringLiteral("pickup")), ftpOrderFolder()}) {
    for (const QString& name : takenFiles(folder)) {
      for (const int order : m_writer.ordersIn(name)) orders.insert(order);
    }
  }
  for (const QString& name : takenFiles(path(QStringLiteral("orders")), QStringLiteral("*.xml"))) {
    for (const int order : ordersOfFile(readFile(path(QStringLiteral("orders/")) + name))) orders.insert(order);
  }
  const int last = lastOrderId();
  for (const int order : m_writer.offered()) {
    if (order > last) orders.insert(order);
  }
  return orders;
}

RunOutlook Job::outlook(const QStringList& imported) const {
  const QStringList pickup = takenFiles(path(QStringLiteral("pickup")));
  const QStringList remote = takenFiles(ftpOrderFolder());
  const QStringList waiting = takenFiles(path(QStringLiteral("orders")), QStringLiteral("*.xml"));
  // The shop's answer: the orders it offers above the last one imported; those the ERP holds
  // already are passed over, but are in the file.
  QList<int> answer;
  const int last = lastOrderId();
  for (const int order : m_writer.offered()) {
    if (order > last) answer << order;
  }
  const bool shopOffers = std::any_of(answer.begin(), answer.end(), [&](int order) {
    return !imported.contains(QString::fromLatin1(kShopId) + QString::number(order));
  });
  const QStringList fetched = m_turn.ftp ? remote : pickup;
  RunOutlook outlook;
  outlook.turn = m_turn;
  outlook.filesRecorded = uploadRecorded(path(QStringLiteral("export/*.csv")));
  outlook.start = {!fetched.isEmpty(), !waiting.isEmpty()};
  outlook.pickupFiles = static_cast<int>(pickup.size());
  outlook.remoteFiles = static_cast<int>(remote.size());
  outlook.shopFiles = shopOffers ? 1 : 0;
  // The run takes the order folder's files by name, with those its fetch brought; the program
  // sorts them ignoring letter case, so that the shop's answer ("XMLHTTP_...") comes last.
  QStringList files = waiting + fetched;
  files.sort(Qt::CaseInsensitive);
  QList<QList<int>> ordersOfFiles;
  for (const QString& name : files) {
    ordersOfFiles << (m_writer.contents().contains(name)
                          ? m_writer.ordersIn(name)
                          : ordersOfFile(readFile(path(QStringLiteral("orders/")) + name)));
  }
  if (shopOffers) ordersOfFiles << answer;
  for (const QList<int>& orders : ordersOfFiles) {
    for (const int order : orders) {
      if (deliveredAtOnce(order) && !badOrder(order) &&
          !imported.contains(QString::fromLatin1(kShopId) + QString::number(order))) {
        ++outlook.deliveredAtOnce;
      }
    }
  }
  outlook.waitingFiles = static_cast<int>(ordersOfFiles.size());
  const auto bad = [](const QList<int>& orders) { return std::any_of(orders.begin(), orders.end(), badOrder); };
  outlook.badFiles = static_cast<int>(std::count_if(ordersOfFiles.begin(), ordersOfFiles.end(), bad));
  // The shop's answers: those waiting in the order folder, and the one the run fetches.
  for (qsizetype i = 0; i < ordersOfFiles.size(); ++i) {
    if (i < files.size() && !files[i].startsWith(QLatin1String("XMLHTTP_"), Qt::CaseInsensitive)) continue;
    ++outlook.waitingAnswers;
    if (bad(ordersOfFiles[i])) ++outlook.badAnswers;
  }
  for (const QList<int>& orders : ordersOfFiles) {
    for (qsizetype i = 0; i < orders.size(); ++i) {
      // A bad order's document is never stored; its turn in the loop still takes its time.
      if (badOrder(orders[i]) || imported.contains(QString::fromLatin1(kShopId) + QString::number(orders[i]))) continue;
      outlook.orders.push_back({static_cast<int>(orders.size()), static_cast<int>(orders.size() - 1 - i)});
    }
  }
  return outlook;
}

void Job::readAnswersWritten() {
  m_answersWritten.clear();
  // The shop's answer to the run's order request: what it offered above the run's last order.
  QList<int> answer;
  for (const test::ShopRequest& request : m_accepted) {
    const qsizetype query = request.path.indexOf(u'?');
    if (query < 0 || request.path.left(query) != QLatin1String("/orders")) continue;
    const int from = QUrlQuery(request.path.mid(query + 1)).queryItemValue(QStringLiteral("from")).toInt();
    answer.clear();
    for (const int order : m_writer.offered()) {
      if (order > from) answer << order;
    }
  }
  static const QRegularExpression answerName(QStringLiteral("^XMLHTTP_.*\\.XML$"));
  const QString orders = QFileInfo(path(QStringLiteral("orders"))).canonicalFilePath();
  for (const RunStep& step : std::as_const(m_steps)) {
    const QFileInfo file(step.traced.path);
    if (step.traced.changed() && file.path() == orders && answerName.match(file.fileName()).hasMatch()) {
      m_answersWritten.insert(file.fileName(), answer);
    }
  }
}

bool Job::arm(qint64 pid, const QString& token, const PeerKill& kill) {
  const PeerWindowKind& window = peerWindow(kill.window);
  const bool answered = kill.moment == PeerMoment::Answered;
  if (window.shop) {
    return m_shop != nullptr &&
           m_shop->peer().armKill(pid, token, {QLatin1String(window.pattern), kill.count, answered});
  }
  return m_ftpPeer != nullptr &&
         m_ftpPeer->armKill(pid, token,
                            {QLatin1String(window.command), QLatin1String(window.pattern), kill.count, answered,
                             kill.moment == PeerMoment::Midway});
}

void Job::disarm() {
  if (m_shop != nullptr) m_shop->peer().disarmKill();
  if (m_ftpPeer != nullptr) m_ftpPeer->disarmKill();
}

int Job::run(std::optional<KillMoment> kill) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("ZAMO_ROOT"), m_dir.path());
  environment.insert(QStringLiteral("ZAMO_OLSERVER_INI"), catalogue());
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  // As a service or a timer starts it: the program's temporary files and folders in a folder of
  // the job's, where the checks look for those a killed run left.
  environment.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("tmp")));
  environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  // A turn whose archive lacks its ERRORS folder: the folder is set aside while the run lasts, as
  // an operator may have moved it, and put back with what it held.
  const QString errors = path(QStringLiteral("archive/ERRORS"));
  const QString errorsAside = path(QStringLiteral("ERRORS-aside"));
  const bool errorsSetAside = m_turn.archive == ArchiveLayout::NoErrorsFolder && QDir().rename(errors, errorsAside);
  // The peers' events of this run are those recorded after these.
  const qsizetype ftpSeen = m_ftpPeer != nullptr ? m_ftpPeer->commands().size() : 0;
  const qsizetype shopSeen = m_shop != nullptr ? m_shop->peer().requests().size() : 0;
  const QString token = QStringLiteral("run-%1").arg(++m_runs);
  const QString trace = m_dir.path() + QStringLiteral("-steps.trace");
  QFile::remove(trace);
  std::optional<std::pair<StepKey, int>> killAt;
  if (kill && kill->fileStep) killAt = std::pair(kill->fileStep->key, kill->fileStep->count);
  stepWatch(trace).apply(environment, m_program, killAt);
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  LogWatch log(path(QStringLiteral("logs")));
  m_lastRunStart = QDateTime::currentDateTime();
  process.start(m_program, {path(QStringLiteral("ZAMO.INI")), QStringLiteral("/runonce")});
  if (!process.waitForStarted(30000)) throw Error(1, QStringLiteral("cannot start ") + m_program);
  QElapsedTimer clock;
  clock.start();
  // The program reaches its first transfer or request seconds after its start, long after this.
  if (kill && kill->peer && !arm(process.processId(), token, *kill->peer)) {
    process.kill();
    process.waitForFinished(-1);
    throw Error(1, QStringLiteral("the peer of the kill cannot be armed"));
  }
  bool killedByTest = false;
  if (kill && !kill->fileStep && !kill->peer) {
    const auto due = [&] {
      if (kill->drawnInPhase() && log.phase() > kill->phase) return true;
      const PhaseMoments& moments = log.moments();
      qint64 begun = moments.reachedAt[kill->phase];
      if (kill->step > 0) begun = moments.stepsAt[kill->phase].value(kill->step, -1);
      if (kill->window == Window::FtpArchive || kill->window == Window::FtpFiles) {
        const TransferMoments* transfer =
            moments.transfer(kill->window == Window::FtpArchive ? Transfer::Archive : Transfer::Files);
        if (transfer == nullptr) return false;
        if (transfer->endedAt >= 0) return true;  // the window closed before the moment
        begun = transfer->begunAt;
      } else if (kill->window != Window::None) {
        const OrderFileMoments* file = nullptr;
        const StoredDocument* stored = moments.storedDocument(kill->occurrence, &file);
        if (stored == nullptr) return false;
        if (file->archivedAt >= 0) return true;  // the window closed before the moment
        begun = stored->at;
      }
      return begun >= 0 && clock.elapsed() >= begun + kill->afterMs;
    };
    while (!due() && !process.waitForFinished(1)) log.read(clock.elapsed());
    if (process.state() != QProcess::NotRunning) {
      ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
      m_lastRunMs = clock.elapsed();
      process.waitForFinished(-1);
      killedByTest = true;
    }
  }
  // Followed to its end, so that the moments its phases began are known, its short phases too.
  while (process.state() != QProcess::NotRunning && !process.waitForFinished(1)) {
    log.read(clock.elapsed());
    if (clock.elapsed() > kLongestRunMs) throw Error(1, QStringLiteral("the program did not end"));
  }
  if (!killedByTest) m_lastRunMs = clock.elapsed();
  disarm();
  if (errorsSetAside && !QDir().rename(errorsAside, errors)) throw Error(1, QStringLiteral("cannot put back ") + errors);
  log.read(m_lastRunMs);
  m_moments = log.moments();
  m_removedByRule = log.removedFiles();
  m_peerEvents.fill(0);
  m_killedByPeer.reset();
  // An event counts in every window it is one of.
  if (m_ftpPeer != nullptr) {
    const QList<test::FtpCommand> commands = m_ftpPeer->commands();
    for (qsizetype i = ftpSeen; i < commands.size(); ++i) {
      for (const PeerWindow window : ftpWindowsOf(commands[i].command, commands[i].argument)) {
        ++m_peerEvents[static_cast<std::size_t>(window)];
      }
    }
  }
  if (m_shop != nullptr) {
    const QList<test::ShopRequest> requests = m_shop->peer().requests();
    for (qsizetype i = shopSeen; i < requests.size(); ++i) {
      for (const PeerWindow window : shopWindowsOf(requests[i].path)) ++m_peerEvents[static_cast<std::size_t>(window)];
    }
  }
  // A peer's kill counts where the run ended by a signal and the peer recorded it.
  if (kill && kill->peer && !killedByTest && process.exitStatus() == QProcess::CrashExit) {
    const bool byShop = peerWindow(kill->peer->window).shop;
    bool made = false;
    if (byShop && m_shop != nullptr) {
      for (const test::ShopKillMade& each : m_shop->peer().kills()) made = made || each.token == token;
    } else if (!byShop && m_ftpPeer != nullptr) {
      for (const test::FtpKillMade& each : m_ftpPeer->kills()) made = made || each.token == token;
    }
    if (made) m_killedByPeer = kill->peer;
  }
  m_steps.clear();
  // A run killed early in its start may not have loaded the step library yet, which makes its trace
  // file; one that ran to its end must have.
  const bool traced = !killedByTest || QFileInfo::exists(trace);
  for (const TracedStep& step : traced ? readTrace(trace) : QList<TracedStep>()) {
    m_steps.append({step, log.phaseAfter(step.logLines)});
  }
  m_accepted = m_shop != nullptr ? m_shop->accepted(shopSeen) : QList<test::ShopRequest>();
  m_flagLines = log.flagLines();
  m_runningCount = log.runningCount();
  readAnswersWritten();
  if (killedByTest || killedAtStep() || m_killedByPeer) {
    m_killedIn = log.phase();
    m_killedInWindow = Window::None;
    if (const OrderFileMoments* file = log.storedNotArchived()) {
      const qsizetype orders = std::max<qsizetype>(m_writer.ordersIn(file->name).size(), file->orders);
      m_killedInWindow = orders > 1 ? Window::StoredInFileOfSeveral : Window::StoredInFileOfOne;
    } else if (const TransferMoments* transfer = log.transferring()) {
      m_killedInWindow = transferWindow(transfer->kind);
    }
    // The count of running instances a killed run left in the configuration stays: the next start
    // finds no instance holding the configuration's mark and starts as if it were 0
    // (docs/configuration.md, "Instance count").
    return kKilled;
  }
  m_errorLines = log.errorLines();
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : kCrashed;
}

}  // namespace zamo::killtest
