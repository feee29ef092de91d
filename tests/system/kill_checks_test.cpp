#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <unistd.h>

#include "export_file_check.h"
#include "kill_checks.h"
#include "kill_job.h"
#include "kill_support.h"
#include "platform/db/connection.h"
#include "platform/values/date_text.h"
#include "platform/zip/zip_writer.h"

namespace zamo::killtest {
namespace {

const QStringList kHeader = {QStringLiteral("Kundennummer"), QStringLiteral("Suchname"), QStringLiteral("Ort")};

// What a check's report printed, and in `ok` whether it passed.
template <class Check>
std::string reportOf(const Check& check, bool* ok) {
  testing::internal::CaptureStdout();
  *ok = check.report();
  out().flush();
  return testing::internal::GetCapturedStdout();
}

// Writes a file as a killed run left it, last changed at `changed`.
void writeLeftover(const QString& path, const QDateTime& changed) {
  writeFile(path, "leftover");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(changed, QFileDevice::FileModificationTime));
}

struct FileCase {
  const char* what;
  QByteArray bytes;
  bool sound;
};

TEST(ExportFileCheck, FindsCsvFilesThatAreNotWhole) {
  const QByteArray head = "Kundennummer;Suchname;Ort\r\n";
  const FileCase cases[] = {
      {"whole", head + "10000;\"M\xfcller & Co. KG; M\xfcnchen\";M\xfcnchen\r\n10001;\"Er sagt \"\"ja\"\"\";Ulm\r\n", true},
      {"line break in quotes", head + "10000;\"Zeile 1\r\nZeile 2\";Ulm\r\n", true},
      {"cut inside a record", head + "10000;Meier;Ul", false},
      {"cut inside quotes", head + "10000;\"Meier;Ulm\r\n", false},
      {"a value short", head + "10000;Meier\r\n", false},
      {"other header", "Kundennummer;Name;Ort\r\n10000;Meier;Ulm\r\n", false},
      {"header only", head, false},
      {"empty", QByteArray(), false},
  };
  for (const FileCase& c : cases) EXPECT_EQ(csvFault(c.bytes, kHeader).isEmpty(), c.sound) << c.what;
}

TEST(ExportFileCheck, FindsXmlFilesThatAreNotWhole) {
  const FileCase cases[] = {
      {"whole", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><OLCustomers><Customer/></OLCustomers>", true},
      {"cut short", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><OLCustomers><Customer/></OLCu", false},
      {"other root", "<Customers><Customer/></Customers>", false},
      {"no record", "<OLCustomers/>", false},
      {"empty", QByteArray(), false},
  };
  for (const FileCase& c : cases) EXPECT_EQ(xmlFault(c.bytes, QStringLiteral("OLCustomers")).isEmpty(), c.sound) << c.what;
}

// A job's folder with whole export files of every profile in its export folder, their copies in the
// upload folder, the archive of them and its copy, and the job's configuration. Each CSV file holds
// two records, as many as the ERP gives.
class HalfFileCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"export", "upload", "zip"}) ASSERT_TRUE(QDir(m_folder.path()).mkpath(QLatin1String(folder)));
    m_job.writeConfiguration(QStringLiteral("secret"), QStringLiteral("http://127.0.0.1:1"));
    QList<zip::ZipEntry> entries;
    for (const ExportProfile& profile : exportProfiles()) {
      writeFile(m_job.path(QStringLiteral("export/") + profile.firstFile()), whole(profile));
      writeFile(m_job.path(QStringLiteral("upload/") + profile.firstFile()), whole(profile));
      entries.append({m_job.path(QStringLiteral("export/") + profile.firstFile()), profile.firstFile()});
    }
    ASSERT_EQ(zip::addToArchive(m_job.path(QStringLiteral("zip/export.zip")), entries, 6), zip::codes::kOk);
    ASSERT_TRUE(QFile::copy(m_job.path(QStringLiteral("zip/export.zip")), m_job.path(QStringLiteral("upload/export.zip"))));
  }

  static QByteArray whole(const ExportProfile& profile) {
    if (profile.format == QLatin1String("XML")) {
      return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><" + profile.xmlRoot.toUtf8() + "><Row/></" +
             profile.xmlRoot.toUtf8() + ">";
    }
    return csv(profile, 2);
  }

  // A CSV file of the profile with `records` records.
  static QByteArray csv(const ExportProfile& profile, int records) {
    QByteArray text = profile.csvHeader.join(u';').toLatin1() + "\r\n";
    for (int record = 0; record < records; ++record) {
      QStringList values;
      for (qsizetype i = 0; i < profile.csvHeader.size(); ++i) values << QString::number(record * 100 + i);
      text += values.join(u';').toLatin1() + "\r\n";
    }
    return text;
  }

  static RecordCounts records(int count) {
    return {{QStringLiteral("kunden.csv"), count}, {QStringLiteral("artikel.csv"), count}};
  }

  // Checks the folder once, as after a killed run, and gives what the report printed.
  std::string checkAndReport(bool* ok) {
    HalfFileCheck check;
    check.check(m_job, QStringLiteral("after run 1"), records(2));
    return reportOf(check, ok);
  }

  QTemporaryDir m_folder;
  Job m_job{QString(), m_folder.path()};
};

TEST_F(HalfFileCheckTest, GivesAHalfFileUnderAFinalNameAFailedLine) {
  const QByteArray customers = readFile(m_job.path(QStringLiteral("export/kunden.csv")));
  writeFile(m_job.path(QStringLiteral("export/kunden.csv")), customers.left(customers.size() - 3));
  writeFile(m_job.path(QStringLiteral("upload/kunden.xml")), QByteArray());
  // A part of the split catalogue, cut short.
  writeFile(m_job.path(QStringLiteral("export/artikel-teile_Split002.xml")), "<?xml version=\"1.0\"?><OLProducts><Prod");
  bool ok = true;
  const std::string printed = checkAndReport(&ok);
  EXPECT_FALSE(ok);
  EXPECT_NE(printed.find("FAILED: after run 1: " + m_job.path(QStringLiteral("export/kunden.csv")).toStdString() +
                         ": its last record is not ended by CR LF\n"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("FAILED: after run 1: " + m_job.path(QStringLiteral("upload/kunden.xml")).toStdString()),
            std::string::npos)
      << "an empty file, as one just opened: " << printed;
  const std::string part = m_job.path(QStringLiteral("export/artikel-teile_Split002.xml")).toStdString();
  EXPECT_NE(printed.find("FAILED: after run 1: " + part), std::string::npos)
      << printed;
}

TEST_F(HalfFileCheckTest, FindsAnArchiveThatIsCutOrHoldsAHalfFile) {
  // The uploaded archive cut short; the archive packed from a half export file.
  const QByteArray archive = readFile(m_job.path(QStringLiteral("upload/export.zip")));
  writeFile(m_job.path(QStringLiteral("upload/export.zip")), archive.left(archive.size() / 2));
  writeFile(m_job.path(QStringLiteral("export/artikel.csv")), "Artikelnummer;Variante\r\n100001;");
  ASSERT_TRUE(QFile::remove(m_job.path(QStringLiteral("zip/export.zip"))));
  ASSERT_EQ(zip::addToArchive(m_job.path(QStringLiteral("zip/export.zip")),
                              {{m_job.path(QStringLiteral("export/artikel.csv")), QStringLiteral("artikel.csv")}}, 6),
            zip::codes::kOk);
  bool ok = true;
  const std::string printed = checkAndReport(&ok);
  EXPECT_FALSE(ok);
  EXPECT_NE(printed.find("upload/export.zip cannot be read"), std::string::npos) << printed;
  EXPECT_NE(printed.find("zip/export.zip:artikel.csv: "), std::string::npos) << printed;
  EXPECT_NE(printed.find("export/artikel.csv: "), std::string::npos) << printed;
}

TEST_F(HalfFileCheckTest, TakesATemporaryFileBesideAWholeOneAndAFileNotWrittenYet) {
  const QByteArray customers = readFile(m_job.path(QStringLiteral("export/kunden.csv")));
  writeFile(m_job.path(QStringLiteral("export/_tmp_kunden.csv")), customers.left(customers.size() / 2));
  writeFile(m_job.path(QStringLiteral("upload/.kunden.csv.x1Yz2")), customers.left(10));
  ASSERT_TRUE(QFile::remove(m_job.path(QStringLiteral("export/belegstatus.xml"))));
  ASSERT_TRUE(QFile::remove(m_job.path(QStringLiteral("upload/belegstatus.xml"))));
  ASSERT_TRUE(QFile::remove(m_job.path(QStringLiteral("upload/export.zip"))));
  // The archive need not hold the export folder's bytes: the export may have written a file anew.
  writeFile(m_job.path(QStringLiteral("export/kunden.xml")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><OLCustomers><Customer/><Customer/></OLCustomers>");
  bool ok = false;
  const std::string printed = checkAndReport(&ok);
  EXPECT_TRUE(ok) << printed;
  EXPECT_EQ(printed.find("FAILED"), std::string::npos) << printed;
  EXPECT_NE(printed.find("16 export files, archives and configurations looked at in 1 looks, 0 faults, 2 temporary files"),
            std::string::npos)
      << printed;
}

TEST_F(HalfFileCheckTest, GivesACsvFileCutAtTheEndOfARecordAFailedLine) {
  const ExportProfile customers = exportProfiles().at(0);
  ASSERT_EQ(customers.file, QStringLiteral("kunden.csv"));
  HalfFileCheck check;
  check.check(m_job, QStringLiteral("after run 1"), records(2));
  // The ERP holds two more customers now. A run killed before the export left the earlier whole
  // file; one killed while copying the new one left its first three records under the final name.
  writeFile(m_job.path(QStringLiteral("upload/kunden.csv")), csv(customers, 3));
  check.check(m_job, QStringLiteral("after run 2"), records(4));
  // The next run wrote the whole file, and its copy was cut after the first record.
  writeFile(m_job.path(QStringLiteral("export/kunden.csv")), csv(customers, 4));
  writeFile(m_job.path(QStringLiteral("upload/kunden.csv")), csv(customers, 1));
  check.check(m_job, QStringLiteral("after run 3"), records(4));
  bool ok = true;
  const std::string printed = reportOf(check, &ok);
  EXPECT_FALSE(ok);
  const std::string copy = m_job.path(QStringLiteral("upload/kunden.csv")).toStdString();
  EXPECT_NE(printed.find("FAILED: after run 2: " + copy + ": it ends after record 3 of the 4 the ERP gives"), std::string::npos)
      << printed;
  EXPECT_NE(printed.find("FAILED: after run 3: " + copy + ": it ends after record 1 of the 4 the ERP gives"), std::string::npos)
      << printed;
  EXPECT_EQ(printed.find("export/kunden.csv"), std::string::npos) << "the earlier whole file, then the whole new one: "
                                                                  << printed;
  EXPECT_NE(printed.find(", 2 faults,"), std::string::npos) << printed;
}

TEST(UploadCacheCheck, ComparesACopyWithItsSourceAsTheRunThatRecordedItLeftThem) {
  QTemporaryDir folder;
  for (const char* sub : {"zip", "upload"}) ASSERT_TRUE(QDir(folder.path()).mkpath(QLatin1String(sub)));
  Job job(QString(), folder.path());
  const QString archive = QDir::cleanPath(job.path(QStringLiteral("zip/export.zip")));
  const QString copy = job.path(QStringLiteral("upload/export.zip"));
  db::Connection company = db::Connection::open(QStringLiteral("sqlite:") + job.companyDatabase());
  company.execute(QStringLiteral("CREATE TABLE BrmZAMOFTPFiles (Mandant smallint NOT NULL, ShopID varchar(250), Filename "
                                 "varchar(250) NOT NULL, Filedate datetime, Filesize int, LastUpload datetime)"));
  // The archive as a run built it, last changed at `changed`.
  const auto build = [&](const QByteArray& bytes, const QDateTime& changed) {
    writeFile(archive, bytes);
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(changed, QFileDevice::FileModificationTime));
  };
  // The cache's record of the archive as it is now, uploaded at `uploaded`.
  const auto record = [&](const QDateTime& uploaded) {
    company.execute(QStringLiteral("DELETE FROM BrmZAMOFTPFiles"));
    company.execute(QStringLiteral("INSERT INTO BrmZAMOFTPFiles (Mandant, ShopID, Filename, Filedate, Filesize, LastUpload) "
                                   "VALUES (1, 'KT-', ?, ?, ?, ?)"),
                    {Variant(archive), Variant(toNaive(QFileInfo(archive).lastModified())),
                     Variant(static_cast<long long>(QFileInfo(archive).size())), Variant(uploaded)});
  };
  const QDateTime start = QDateTime::currentDateTime().addSecs(-600);
  UploadCacheCheck check;
  // Run 1 built the archive, copied it and recorded it.
  build("archive 1", start);
  writeFile(copy, "archive 1");
  record(start);
  check.check(job, QStringLiteral("after run 1"));
  // Run 2 built it anew and recorded it, and was killed before its copy.
  build("archive 2", start.addSecs(60));
  record(start.addSecs(61));
  check.check(job, QStringLiteral("after run 2"));
  // Run 3 built it anew within the second the record names, of the same size, which the cache's
  // rule counts as unchanged: it copied nothing and recorded nothing.
  writeFile(copy, "archive 2");
  check.check(job, QStringLiteral("after run 3"));
  build("archive 3", start.addSecs(60).addMSecs(400));
  check.check(job, QStringLiteral("after run 4"));
  bool ok = true;
  const std::string printed = reportOf(check, &ok);
  EXPECT_FALSE(ok);
  EXPECT_NE(printed.find("FAILED: after run 2: " + archive.toStdString() + " is recorded as uploaded as it is, but " +
                         copy.toStdString() + " has other content"),
            std::string::npos)
      << printed;
  EXPECT_EQ(printed.find("after run 3"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("after run 4"), std::string::npos) << printed;
  EXPECT_NE(printed.find("2 by upload folder"), std::string::npos) << printed;
}

TEST(UploadCacheCheck, FindsAFileOnTheFtpServerThatIsNotTheVersionItsRecordNames) {
  // Run 1 exported the customers' file and put it whole to the FTP server, recording it; run 2
  // exported a version of another size and its put was cut after part of it, or put it whole,
  // recording the new version or not, or taking the record out before it began; run 3 exported a
  // version of the first one's size, which by the cache's rule went nowhere where the first one's
  // record stood.
  struct Case {
    const char* what;
    bool cut;
    const char* recordAfter;  // "first", "second" or "none"
    bool fault;
  };
  const Case cases[] = {
      {"cut, the record of the version before kept", true, "first", true},
      {"cut, the record taken out before the transfer", true, "none", false},
      {"whole, recorded", false, "second", false},
      {"whole, the record of the version before kept", false, "first", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir folder;
    for (const char* sub : {"export", "ftp/shop"}) ASSERT_TRUE(QDir(folder.path()).mkpath(QLatin1String(sub)));
    Job job(QString(), folder.path());
    job.setFtpDrop({QStringLiteral("127.0.0.1:1"), QStringLiteral("full"), QStringLiteral("secret"),
                    folder.filePath(QStringLiteral("ftp"))});
    const QString source = QDir::cleanPath(job.path(QStringLiteral("export/kunden.csv")));
    const QString copy = job.ftpPath(QStringLiteral("kunden.csv"));
    db::Connection company = db::Connection::open(QStringLiteral("sqlite:") + job.companyDatabase());
    company.execute(QStringLiteral("CREATE TABLE BrmZAMOFTPFiles (Mandant smallint NOT NULL, ShopID varchar(250), Filename "
                                   "varchar(250) NOT NULL, Filedate datetime, Filesize int, LastUpload datetime)"));
    const QDateTime start = QDateTime::currentDateTime().addSecs(-600);
    const auto exported = [&](const QByteArray& bytes, const QDateTime& changed) {
      writeFile(source, bytes);
      QFile file(source);
      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
      ASSERT_TRUE(file.setFileTime(changed, QFileDevice::FileModificationTime));
    };
    const auto record = [&](const QByteArray& bytes, const QDateTime& changed) {
      company.execute(QStringLiteral("DELETE FROM BrmZAMOFTPFiles"));
      company.execute(QStringLiteral("INSERT INTO BrmZAMOFTPFiles (Mandant, ShopID, Filename, Filedate, Filesize, "
                                     "LastUpload) VALUES (1, 'KT-', ?, ?, ?, ?)"),
                      {Variant(source), Variant(toNaive(changed)), Variant(static_cast<long long>(bytes.size())),
                       Variant(start.addSecs(3600))});
    };
    const QByteArray first = "Kundennummer;EMail\r\n10001;einkauf@mueller-co.example\r\n";
    const QByteArray second = "Kundennummer;EMail\r\n10001;vertrieb@mueller-co.example\r\n";
    const QByteArray third = "Kundennummer;EMail\r\n10001;verkauf@mueller-co.example\r\n";
    UploadCacheCheck check;
    exported(first, start);
    writeFile(copy, first);
    record(first, start);
    check.check(job, QStringLiteral("after run 1"));
    exported(second, start.addSecs(60));
    writeFile(copy, c.cut ? second.left(second.size() / 2) : second);
    if (QByteArray(c.recordAfter) == "second") record(second, start.addSecs(60));
    if (QByteArray(c.recordAfter) == "none") company.execute(QStringLiteral("DELETE FROM BrmZAMOFTPFiles"));
    check.check(job, QStringLiteral("after run 2"));
    exported(third, start.addSecs(120));
    check.check(job, QStringLiteral("after run 3"));
    bool ok = true;
    const std::string printed = reportOf(check, &ok);
    const std::string fault = "FAILED: after run 2: " + source.toStdString() + " is recorded as uploaded in its version of " +
                              toNaive(start).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString() + " (" +
                              std::to_string(first.size()) + " bytes), but " +
                              copy.toStdString() + " holds ";
    EXPECT_EQ(printed.find(fault) != std::string::npos, c.fault) << printed;
    EXPECT_EQ(printed.find("after run 3"), std::string::npos) << "named once: " << printed;
  }
}

// A job's order folders with orders offered by every intake: order files in the pickup folder
// (orders 1 to 3, the second one bad) and on the FTP server (4 to 8), orders of the shop's order
// export (9 to 12, the ninth bad). Nothing is fetched or imported yet.
class OrderCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"pickup", "orders", "archive/ERRORS", "shop-orders", "ftp/orders"}) {
      ASSERT_TRUE(QDir(m_folder.path()).mkpath(QLatin1String(folder)));
    }
    m_job.setFtpDrop({QStringLiteral("127.0.0.1:1"), QStringLiteral("full"), QStringLiteral("secret"),
                      m_folder.filePath(QStringLiteral("ftp"))});
    m_job.writeConfiguration(QStringLiteral("secret"), QStringLiteral("http://127.0.0.1:1"));
    m_job.addOrders(1, 3, OrderSource::Pickup);
    m_job.addOrders(4, 8, OrderSource::FtpServer);
    m_job.addOrders(9, 12, OrderSource::Shop);
    ASSERT_TRUE(m_job.orderFileWriter().holdsBadOrder(QStringLiteral("order-0002.xml")));
  }

  // The shop's answer with these orders as the program writes it.
  static QByteArray answer(std::initializer_list<int> orders) {
    QByteArray bytes = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<OLOrders><Version1.1/>";
    for (const int order : orders) bytes += OrderFiles::orderElement(order);
    return bytes + "</OLOrders>\r\n";
  }

  // The file a fetch or an archiving moved from one folder of the job to another (cut by `cut`
  // bytes).
  void move(const QString& from, const QString& to, qsizetype cut = 0) {
    const QByteArray bytes = readFile(from);
    writeFile(to, bytes.left(bytes.size() - cut));
    ASSERT_TRUE(QFile::remove(from));
  }

  QString pickup(const char* name) const { return m_job.path(QStringLiteral("pickup/")) + QLatin1String(name); }
  QString remote(const char* name) const { return m_job.ftpOrderFolder() + u'/' + QLatin1String(name); }
  QString at(const char* relative) const { return m_job.path(QLatin1String(relative)); }

  // The last order imported, as the program records it in the configuration.
  void setLastOrderId(int order) {
    writeFile(at("ZAMO.INI"), readFile(at("ZAMO.INI")).replace("[SellOrderImport]\r\n",
                                                               "[SellOrderImport]\r\nLastOrderID=" +
                                                                   QByteArray::number(order) + "\r\n"));
  }

  // The ERP's document of each order, as imported (of the delivering type for an order delivered
  // at once).
  static QList<SalesDocument> imported(const QList<int>& orders) {
    QList<SalesDocument> documents;
    for (const int order : orders) {
      SalesDocument document;
      document.type = QString::fromLatin1(deliveredAtOnce(order) ? kDeliveredAtOnceType : kOrderType);
      document.orderId = QString::fromLatin1(kShopId) + QString::number(order);
      documents << document;
    }
    return documents;
  }

  // Checks once, as after run 1, and gives what the report printed.
  std::string checkAndReport(const QList<SalesDocument>& documents, bool* ok) {
    OrderCheck check;
    check.check(m_job, QStringLiteral("after run 1"), documents);
    return reportOf(check, ok);
  }

  QTemporaryDir m_folder;
  Job m_job{QString(), m_folder.path()};
};

TEST_F(OrderCheckTest, TakesAnOrderThatIsImportedStillOfferedOrWaitingWhole) {
  bool ok = false;
  std::string printed = checkAndReport({}, &ok);
  EXPECT_TRUE(ok) << printed;
  EXPECT_NE(printed.find("10 orders not imported yet still offered"), std::string::npos) << printed;

  // The pickup copy and the download brought their files, the shop's answer is in the order folder;
  // the archive holds the first file, its orders imported, ERRORS the bad one's, the shop's list is
  // imported and archived as well, and its last order imported is recorded.
  move(pickup("order-0001.xml"), at("archive/order-0001.xml"));
  move(pickup("order-0002.xml"), at("archive/ERRORS/order-0002.xml"));
  move(remote("order-0004.xml"), at("orders/order-0004.xml"));
  writeFile(at("orders/XMLHTTP_030226120000.XML"), answer({9, 10}));
  writeFile(at("archive/ERRORS/XMLHTTP_030226115900.XML"), answer({9, 10}));
  setLastOrderId(10);
  printed = checkAndReport(imported({1, 3, 10}), &ok);
  EXPECT_TRUE(ok) << printed;
  EXPECT_NE(printed.find("3 order files found archived (2 in ERRORS), 2 of the shop's answers found whole, 2 followed to "
                         "their place"),
            std::string::npos)
      << printed;
}

TEST_F(OrderCheckTest, FindsAnOrderThatAnIntakeLostOrAFileThatIsNotWhole) {
  setLastOrderId(10);
  ASSERT_EQ(m_job.lastOrderId(), 10);
  // Order 4's file gone from the FTP server before its copy had its name; the shop's answer
  // with 9 and 10 written under its name in pieces and cut; 11 imported twice, bad 2 imported;
  // the pickup file of order 3 in ERRORS, a half copy in the archive.
  ASSERT_TRUE(QFile::remove(remote("order-0004.xml")));
  writeFile(at("orders/XMLHTTP_030226120000.XML"), answer({9, 10}).left(200));
  move(pickup("order-0003.xml"), at("archive/ERRORS/order-0003.xml"));
  move(pickup("order-0001.xml"), at("archive/order-0001.xml"), 30);
  writeFile(at("archive/XMLHTTP_030226115900.XML"), answer({9}));
  bool ok = true;
  const std::string printed = checkAndReport(imported({1, 2, 3, 11, 11}), &ok);
  EXPECT_FALSE(ok);
  for (const std::string& fault : std::initializer_list<std::string>{
           "order 4 is neither in the ERP nor offered on the FTP server nor waiting whole in the order folder",
           "order 10 is neither in the ERP nor offered by the shop's order export (the last order imported is 10)",
           at("orders/XMLHTTP_030226120000.XML").toStdString() + " is cut short",
           "order 11 is in the ERP 2 times",
           "bad order 2 is in the ERP 1 times",
           "order-0004.xml is neither where it was offered nor in the order folder nor in " + at("archive").toStdString(),
           "order-0003.xml is in an ERRORS folder",
           at("archive/order-0001.xml").toStdString() + " is no order file as the shop wrote it",
           "XMLHTTP_030226115900.XML is in " + at("archive").toStdString(),
       }) {
    EXPECT_NE(printed.find("FAILED: after run 1: " + fault), std::string::npos) << fault << "\n" << printed;
  }
  EXPECT_EQ(printed.find("order 9 is neither"), std::string::npos) << "a bad order need not be anywhere: " << printed;
  EXPECT_EQ(printed.find("order 12 "), std::string::npos) << "still offered: " << printed;
}

TEST_F(OrderCheckTest, TakesAFileWhereTheArchiveLayoutOfTheRunPutIt) {
  // Order files 1 to 3 imported, then put where the layout of each case's run puts them: the good
  // ones deleted without archive folder, the bad one in the order folder's ERRORS folder, or in
  // the archive itself where the archive lacks ERRORS.
  struct Case {
    const char* what;
    ArchiveLayout layout;
    const char* badFileTo;  // nullptr: deleted
    QList<int> imported;
    const char* fault;      // nullptr: none
  };
  const Case cases[] = {
      {"without archive folder", ArchiveLayout::NoArchive, "orders/ERRORS", {1, 3}, nullptr},
      {"deleted before its order was imported", ArchiveLayout::NoArchive, "orders/ERRORS", {1},
       "order-0003.xml is neither where it was offered nor in the order folder nor in "},
      {"the archive without ERRORS", ArchiveLayout::NoErrorsFolder, "archive", {1, 3}, "order-0001.xml is neither"},
      {"a bad file in the archive that has ERRORS", ArchiveLayout::WithErrors, "archive", {1, 3}, "order-0002.xml is in "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(QDir(at("orders")).mkpath(QStringLiteral("ERRORS")));
    m_job.setTurn({false, false, c.layout});
    for (const char* name : {"order-0001.xml", "order-0002.xml", "order-0003.xml"}) {
      for (const char* folder : {"pickup/", "archive/", "archive/ERRORS/", "orders/ERRORS/"}) {
        QFile::remove(at(folder) + QLatin1String(name));
      }
    }
    writeFile(at(c.badFileTo) + QStringLiteral("/order-0002.xml"),
              m_job.orderFileWriter().contents().value(QStringLiteral("order-0002.xml")));
    bool ok = false;
    const std::string printed = checkAndReport(imported(c.imported), &ok);
    EXPECT_EQ(ok, c.fault == nullptr) << printed;
    if (c.fault != nullptr) {
      EXPECT_NE(printed.find(c.fault), std::string::npos) << printed;
    }
  }
}

TEST_F(OrderCheckTest, FollowsTheShopsAnswerFromTheOrderFolderToWhereTheLayoutOfTheRunPutsIt) {
  // The program wrote the shop's answer into the order folder, where a killed run left it; the next
  // run, of each case's layout, took it on and put it where the case says (nullptr: nowhere).
  struct Case {
    const char* what;
    QList<int> orders;
    ArchiveLayout layout;
    const char* to;
    QList<int> imported;
    const char* fault;  // nullptr: none
  };
  const QString lost = QStringLiteral("XMLHTTP_030226120000.XML, the shop's answer the program wrote, is neither in the "
                                      "order folder nor in ");
  const std::string inArchive = (lost + at("archive")).toStdString();
  const std::string inErrors = (lost + at("archive/ERRORS")).toStdString();
  const Case cases[] = {
      {"archived", {10, 11}, ArchiveLayout::WithErrors, "archive", {10, 11}, nullptr},
      {"deleted by a run without archive once imported", {10, 11}, ArchiveLayout::NoArchive, nullptr, {10, 11}, nullptr},
      {"deleted before its orders were imported", {10, 11}, ArchiveLayout::NoArchive, nullptr, {10}, inArchive.c_str()},
      {"removed before its archive copy had its name", {10, 11}, ArchiveLayout::WithErrors, nullptr, {10, 11},
       inArchive.c_str()},
      {"with a bad order, into ERRORS", {9, 10}, ArchiveLayout::WithErrors, "archive/ERRORS", {10}, nullptr},
      {"with a bad order, into the order folder's ERRORS", {9, 10}, ArchiveLayout::NoArchive, "orders/ERRORS", {10},
       nullptr},
      {"with a bad order, into the archive without ERRORS", {9, 10}, ArchiveLayout::NoErrorsFolder, "archive", {10},
       nullptr},
      {"with a bad order, removed", {9, 10}, ArchiveLayout::NoArchive, nullptr, {10}, inErrors.c_str()},
      {"with a bad order, into the archive that has ERRORS", {9, 10}, ArchiveLayout::WithErrors, "archive", {10},
       "XMLHTTP_030226120000.XML is in "},
  };
  ASSERT_TRUE(QDir(at("orders")).mkpath(QStringLiteral("ERRORS")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString name = QStringLiteral("XMLHTTP_030226120000.XML");
    for (const char* folder : {"orders/", "archive/", "archive/ERRORS/", "orders/ERRORS/"}) QFile::remove(at(folder) + name);
    QByteArray bytes = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<OLOrders><Version1.1/>";
    for (const int order : c.orders) bytes += OrderFiles::orderElement(order);
    writeFile(at("orders/") + name, bytes + "</OLOrders>\r\n");
    OrderCheck check;
    m_job.setTurn({false, false, ArchiveLayout::WithErrors});
    check.check(m_job, QStringLiteral("after run 1"), imported({}));
    m_job.setTurn({false, false, c.layout});
    if (c.to != nullptr) {
      move(at("orders/") + name, at(c.to) + u'/' + name);
    } else {
      ASSERT_TRUE(QFile::remove(at("orders/") + name));
    }
    check.check(m_job, QStringLiteral("after run 2"), imported(c.imported));
    bool ok = false;
    const std::string printed = reportOf(check, &ok);
    EXPECT_EQ(ok, c.fault == nullptr) << printed;
    if (c.fault != nullptr) {
      EXPECT_NE(printed.find(std::string("FAILED: after run 2: ") + c.fault), std::string::npos) << printed;
    }
  }
}

TEST_F(OrderCheckTest, TakesNoFileGoneFromTheArchiveForOneALaterRunWithoutArchiveDeleted) {
  // The shop's answer waits, is archived by the next run, and is gone from the archive after the
  // run after, which has no archive folder: that run never had it to delete.
  const QString name = QStringLiteral("XMLHTTP_030226120000.XML");
  writeFile(at("orders/") + name, answer({10, 11}));
  OrderCheck check;
  check.check(m_job, QStringLiteral("after run 1"), imported({}));
  move(at("orders/") + name, at("archive/") + name);
  check.check(m_job, QStringLiteral("after run 2"), imported({10, 11}));
  ASSERT_TRUE(QFile::remove(at("archive/") + name));
  m_job.setTurn({false, false, ArchiveLayout::NoArchive});
  check.check(m_job, QStringLiteral("after run 3"), imported({10, 11}));
  bool ok = true;
  const std::string printed = reportOf(check, &ok);
  EXPECT_FALSE(ok);
  EXPECT_NE(printed.find("FAILED: after run 3: XMLHTTP_030226120000.XML, the shop's answer the program wrote, is neither "
                         "in the order folder nor in " +
                         at("archive").toStdString()),
            std::string::npos)
      << printed;
}

TEST(OrderFileFault, TakesTheShopsFilesAndTheShopsAnswerWholeAndNothingElse) {
  const QSet<QByteArray> written = {"<?xml version=\"1.0\"?><OLWebOrder/>"};
  const QList<int> offered = {7, 8};
  const QByteArray head = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<OLOrders><Version1.1/>";
  const QByteArray seven = OrderFiles::orderElement(7);
  const QByteArray eight = OrderFiles::orderElement(8);
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* fault;  // nullptr: whole
  };
  const Case cases[] = {
      {"order-0001.xml", "<?xml version=\"1.0\"?><OLWebOrder/>", nullptr},
      {"order-0001.xml", "<?xml version=\"1.0\"?><OLWebOrder>", "is no order file as the shop wrote it"},
      {"XMLHTTP_1.XML", head + seven + eight + "</OLOrders>\r\n", nullptr},
      {"XMLHTTP_1.XML", head + seven + eight + "</OLOrders>", nullptr},
      {"XMLHTTP_1.XML", head + seven + eight.left(40), "is cut short"},
      {"XMLHTTP_1.XML", head + seven + OrderFiles::orderElement(9) + "</OLOrders>",
       "holds order 9, which the shop never offered"},
      {"XMLHTTP_1.XML", head + "</OLOrders>", "holds no order"},
      {"XMLHTTP_1.XML", "<OLWebOrder/>", "is no list of orders"},
      {"notes.txt", "<?xml version=\"1.0\"?><OLWebOrder/>", nullptr},
  };
  for (const Case& c : cases) {
    const QString fault = orderFileFault(QLatin1String(c.name), c.bytes, written, offered);
    if (c.fault == nullptr) {
      EXPECT_TRUE(fault.isEmpty()) << c.name << ": " << fault.toStdString();
    } else {
      EXPECT_TRUE(fault.startsWith(QLatin1String(c.fault))) << c.name << ": " << fault.toStdString();
    }
  }
}

TEST(OutputCheck, FindsAnOutputGoneThatTheLogDoesNotNameRemoved) {
  QTemporaryDir folder;
  Job job(QString(), folder.path());
  for (const char* sub : {"export", "zip", "upload"}) ASSERT_TRUE(QDir(folder.path()).mkpath(QLatin1String(sub)));
  for (const char* file : {"export/kunden.csv", "export/belegneu.xml", "zip/export.zip", "zip/daten.zip",
                           "upload/kunden.csv", "export/_tmp_artikel.csv", "zip/export.zip.a1B2c3"}) {
    writeFile(job.path(QLatin1String(file)), "bytes");
  }
  OutputCheck check;
  check.check(job, QStringLiteral("after run 1"), {});
  // The export with no new record and the archive with nothing to hold removed by the program's
  // rule, which the log names by another spelling of the path; the customers' file and the ZIP
  // archive removed before their successors were written, the temporary files gone with their run.
  for (const char* file : {"export/kunden.csv", "export/belegneu.xml", "zip/export.zip", "zip/daten.zip",
                           "export/_tmp_artikel.csv", "zip/export.zip.a1B2c3"}) {
    ASSERT_TRUE(QFile::remove(job.path(QLatin1String(file))));
  }
  check.check(job, QStringLiteral("after run 2"),
              {folder.path() + QStringLiteral("/export/../export/belegneu.xml"), job.path(QStringLiteral("zip/daten.zip"))});
  // Written again: seen anew, and gone again without a word.
  writeFile(job.path(QStringLiteral("export/belegneu.xml")), "bytes");
  check.check(job, QStringLiteral("after run 3"), {});
  ASSERT_TRUE(QFile::remove(job.path(QStringLiteral("export/belegneu.xml"))));
  check.check(job, QStringLiteral("after run 4"), {});
  bool ok = true;
  const std::string printed = reportOf(check, &ok);
  EXPECT_FALSE(ok);
  for (const std::string& fault : {"after run 2: " + job.path(QStringLiteral("export/kunden.csv")).toStdString(),
                                   "after run 2: " + job.path(QStringLiteral("zip/export.zip")).toStdString(),
                                   "after run 4: " + job.path(QStringLiteral("export/belegneu.xml")).toStdString()}) {
    EXPECT_NE(printed.find("FAILED: " + fault + " is gone, and the run's log names no removal of it"), std::string::npos)
        << fault << "\n" << printed;
  }
  EXPECT_NE(printed.find("2 gone as the log named them removed by the program's rule, 3 gone unnamed"), std::string::npos)
      << printed;
}

TEST(ConfigurationCheck, FindsALinkReplacedAndALastOrderOrCountThatIsNotTheRunsLast) {
  // The shop offers orders 1 to 3, the pickup folder 100001 to 100003; the configuration's name is
  // a link to a file in a folder of its own, as a run found it.
  QTemporaryDir folder;
  for (const char* sub : {"pickup", "shop-orders", "konfig", "ftp/orders"}) ASSERT_TRUE(QDir(folder.path()).mkpath(QLatin1String(sub)));
  Job job(QString(), folder.path());
  job.setFtpDrop({QStringLiteral("127.0.0.1:1"), QStringLiteral("full"), QStringLiteral("secret"),
                  folder.filePath(QStringLiteral("ftp"))});
  job.writeConfiguration(QStringLiteral("secret"), QStringLiteral("http://127.0.0.1:1"));
  job.addOrders(3, OrderSource::Shop);
  job.addOrders(3, OrderSource::Pickup);
  ASSERT_EQ(job.orderNumbers(), (QList<int>{1, 2, 3, 100001, 100002, 100003}));
  job.setConfigurationLinked(true);
  const QString name = job.path(QStringLiteral("ZAMO.INI"));
  const QString target = job.configurationTarget();
  ASSERT_TRUE(QFileInfo(name).isSymLink());
  // What a run recorded: the two keys in the target's [Interface] and [SellOrderImport].
  const auto record = [&](const QString& file, const char* lastOrderId, const char* running) {
    QByteArray text = readFile(job.configurationTarget());
    text.replace("[Interface]\r\n", QByteArray("[Interface]\r\nIsRunning=") + running + "\r\n");
    text.replace("[SellOrderImport]\r\n", QByteArray("[SellOrderImport]\r\nLastOrderID=") + lastOrderId + "\r\n");
    writeFile(file, text);
  };
  // The ERP's order documents, by their ids, as runs stored them.
  const auto stored = [](std::initializer_list<std::pair<std::int32_t, int>> orders) {
    QList<SalesDocument> documents;
    for (const auto& [id, order] : orders) {
      SalesDocument made;
      made.id = id;
      made.type = QString::fromLatin1(kOrderType);
      made.orderId = QString::fromLatin1(kShopId) + QString::number(order);
      documents << made;
    }
    return documents;
  };
  ConfigurationCheck check;
  // Run 1 stored the shop's 1 and 3 and then the pickup's 100001, and took the last one stored of
  // any intake; run 2 stored the pickup's 100002 only, took it too, and left its count at 1, where
  // its log shows it set to 0; run 3, killed, left its count and replaced the link by a file of its
  // own; run 4 stored the shop's 2 and took it.
  record(target, "100001", "0");
  check.check(job, QStringLiteral("after run 1"), stored({{10, 1}, {11, 3}, {12, 100001}}), 0);
  record(target, "100002", "1");
  check.check(job, QStringLiteral("after run 2"), stored({{10, 1}, {11, 3}, {12, 100001}, {13, 100002}}), 0);
  ASSERT_TRUE(QFile::remove(name));
  record(name, "100002", "1");
  check.check(job, QStringLiteral("after run 3"), stored({{10, 1}, {11, 3}, {12, 100001}, {13, 100002}}), -1);
  ASSERT_TRUE(QFile::remove(name));
  ASSERT_TRUE(QFile::link(target, name));
  record(target, "2", "0");
  check.check(job, QStringLiteral("after run 4"), stored({{10, 1}, {11, 3}, {12, 100001}, {13, 100002}, {14, 2}}), 0);
  bool ok = true;
  const std::string printed = reportOf(check, &ok);
  EXPECT_FALSE(ok);
  const std::string held = target.toStdString() + " holds ";
  for (const std::string& fault : std::initializer_list<std::string>{
           "after run 1: " + held + "LastOrderID=100001, but the last of the shop's orders the run stored is 3",
           "after run 2: " + held + "LastOrderID=100002, but the run stored none of the shop's orders, and it held "
               "100001 before",
           "after run 2: " + held + "IsRunning=1, but the run's log last set it to 0",
           "after run 3: " + name.toStdString() + " is no symbolic link to " + target.toStdString() +
               " any more, but a file of its own",
       }) {
    EXPECT_NE(printed.find("FAILED: " + fault), std::string::npos) << fault << "\n" << printed;
  }
  EXPECT_EQ(printed.find("after run 4"), std::string::npos) << printed;
  EXPECT_NE(printed.find("4 looks at its link, 3 whole runs' LastOrderID and count of running instances compared, 4 faults"),
            std::string::npos)
      << printed;
}

TEST(ProgramTemporary, IsANameOnlyTheProgramGivesNeverAPersonsFile) {
  struct Case {
    const char* name;
    bool program;
  };
  const Case cases[] = {
      // The program's hidden copies, of a file, a configuration, an archive, and the ZIP library's
      // file of an archive built under such a name.
      {".kunden.csv.1a2b3c4d.tmp", true},
      {".ZAMO.INI.f.tmp", true},
      {".export.zip.3e.tmp", true},
      {".export.zip.3e.tmp.k2x9q0", true},
      {".order-0001.xml.9.tmp", true},
      // A person's files, of every shape the job keeps, those of other writers' temporary files too.
      {"ZAMO.INI.backup", false},
      {"ZAMO.INI.before", false},
      {"export.zip.old123", false},
      {"export.zip.orig12", false},
      {"kunden.csv.bak", false},
      {"kunden.csv~", false},
      {"ZAMO.INI.xdVYIw", false},
      {"export.zip.sqj1tm", false},
      {".kunden.xml.swp", false},
      // Near misses: not hidden, no hex, more than eight digits, capitals, a suffix of five or of
      // capitals, no name before the digits.
      {"kunden.csv.1a2b.tmp", false},
      {".kunden.csv.tmp", false},
      {".kunden.csv.123456789.tmp", false},
      {".kunden.csv.1A2B.tmp", false},
      {".export.zip.3e.tmp.k2x9q", false},
      {".export.zip.3e.tmp.K2X9Q0", false},
      {".1a.tmp", false},
  };
  for (const Case& c : cases) EXPECT_EQ(programTemporary(QLatin1String(c.name)), c.program) << c.name;
}

// A job's folder after a run that started a minute after the program's temporary files a killed
// run left in each copy folder and in the configuration's, each beside a person's file of the same
// age.
class StaleHiddenCopiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const QString& folder : Job::copyFolders()) ASSERT_TRUE(QDir(m_root).mkpath(folder));
    for (const QString& folder : Job::copyFolders()) {
      put(folder + QStringLiteral("/.kunden.csv.1f.tmp"), 60);
      put(folder + QStringLiteral("/kunden.csv.Ab3dE9"), 60);
    }
    put(QStringLiteral(".ZAMO.INI.2c.tmp"), 60);
    put(QStringLiteral("zip/.export.zip.4.tmp.a1b2c3"), 60);
    put(QStringLiteral("upload/.kunden.xml.ff.tmp"), 1);   // one a file time two seconds coarse may show so
    put(QStringLiteral("upload/.artikel.csv.3.tmp"), -5);  // this run's own, being written
  }

  void put(const QString& relative, qint64 secondsBefore) {
    writeLeftover(m_root + u'/' + relative, m_runStart.addSecs(-secondsBefore));
  }

  RunStep step(const QString& relative, StepKind kind, bool killed = false) const {
    RunStep made;
    made.traced.key = {QStringLiteral("place"), kind, false};
    made.traced.path = m_root + u'/' + relative;
    made.traced.killed = killed;
    return made;
  }

  QStringList stale(const QList<RunStep>& steps, const QStringList& swept = {}) const {
    QStringList folders = Job::copyFolders();
    folders << QString();
    QStringList found = staleHiddenCopies(m_root, folders, steps, m_runStart, swept);
    found.sort();
    return found;
  }

  QTemporaryDir m_folder;
  QString m_root = QFileInfo(m_folder.path()).canonicalFilePath();
  QDateTime m_runStart = QDateTime::currentDateTime();
};

TEST_F(StaleHiddenCopiesTest, AreThoseWhereTheRunWroteACopyOfItsOwn) {
  // A copy written into the upload folder and the ZIP folder, a save of the configuration; in the
  // order folder the run was killed at its copy, the archive's copy had its name at once (a rename
  // only), and the sweep's own file in ERRORS was opened and never written.
  const QList<RunStep> steps = {step(QStringLiteral("upload/.artikel.csv.3.tmp"), StepKind::Write),
                                step(QStringLiteral("zip/.export.zip.5.tmp.x9y8z7"), StepKind::Write),
                                step(QStringLiteral(".ZAMO.INI.7.tmp"), StepKind::Write),
                                step(QStringLiteral("orders/.order-0004.xml.5.tmp"), StepKind::Write, true),
                                step(QStringLiteral("archive/order-0002.xml"), StepKind::Rename),
                                step(QStringLiteral("archive/ERRORS/.sweep.6.tmp"), StepKind::Open)};
  EXPECT_EQ(stale(steps), (QStringList{QStringLiteral(".ZAMO.INI.2c.tmp"), QStringLiteral("upload/.kunden.csv.1f.tmp"),
                                       QStringLiteral("zip/.export.zip.4.tmp.a1b2c3"),
                                       QStringLiteral("zip/.kunden.csv.1f.tmp")}));
  EXPECT_TRUE(stale({}).isEmpty()) << "a run killed before it wrote anything";
}

TEST_F(StaleHiddenCopiesTest, AreThoseOfEveryCopyFolderAfterAWholeRun) {
  QStringList expected;
  for (const QString& folder : Job::copyFolders()) expected << folder + QStringLiteral("/.kunden.csv.1f.tmp");
  expected << QStringLiteral("zip/.export.zip.4.tmp.a1b2c3");
  expected.sort();
  EXPECT_EQ(stale({}, Job::copyFolders()), expected) << "the configuration's folder only where the run saved it";
}

TEST(StrayRuntimeFolders, AreAllButTheOneOfTheUserRunningTheTest) {
  QTemporaryDir folder;
  for (const char* sub : {"zamo-runtime-x1Y2z3", "unrelated"}) ASSERT_TRUE(QDir(folder.path()).mkpath(QLatin1String(sub)));
  ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("zamo-runtime-%1").arg(::getuid())));
  EXPECT_EQ(strayRuntimeFolders(folder.path()), QStringList{QStringLiteral("zamo-runtime-x1Y2z3")});
}

TEST(PersonFileCheck, NamesEachPersonsFileGoneOrChangedAndACopyThatDiffers) {
  QTemporaryDir folder;
  for (const char* sub : {"export", "zip", "upload", "konfig"}) ASSERT_TRUE(QDir(folder.path()).mkpath(QLatin1String(sub)));
  Job job(QString(), folder.path());
  job.makePersonFiles();
  const QList<PersonFile>& persons = job.personFiles();
  ASSERT_FALSE(persons.isEmpty());
  const auto first = [&](const char* start, bool copied = false) {
    const auto found = std::find_if(persons.begin(), persons.end(), [&](const PersonFile& person) {
      return person.relative.startsWith(QLatin1String(start)) && person.copy.isEmpty() != copied;
    });
    EXPECT_NE(found, persons.end()) << start;
    return found == persons.end() ? PersonFile() : *found;
  };
  const PersonFile settings = first("ZAMO.INI.");
  const PersonFile archive = first("zip/export.zip.");
  const PersonFile upload = first("upload/");
  const PersonFile exported = first("export/", true);
  for (const PersonFile& person : persons) {
    if (!person.copy.isEmpty()) writeFile(job.path(person.copy), person.bytes);
  }
  PersonFileCheck check;
  check.check(job, QStringLiteral("after run 1"));
  // A sweep took the one beside the configuration, a writer the archive's, the one in the upload
  // folder was written again with its own bytes, the export folder's copy is cut.
  ASSERT_TRUE(QFile::remove(job.path(settings.relative)));
  writeFile(job.path(archive.relative), "other");
  writeFile(job.path(upload.relative), upload.bytes);
  writeFile(job.path(exported.copy), exported.bytes.left(5));
  check.check(job, QStringLiteral("after run 2"));
  check.check(job, QStringLiteral("after run 3"));
  bool ok = true;
  const std::string printed = reportOf(check, &ok);
  EXPECT_FALSE(ok);
  for (const std::string& fault :
       {"after run 2: " + job.path(settings.relative).toStdString() + ", a person's file, is gone",
        "after run 2: " + job.path(archive.relative).toStdString() + ", a person's file, has other bytes",
        "after run 2: " + job.path(upload.relative).toStdString() + ", a person's file, was changed at ",
        "after run 2: " + job.path(exported.copy).toStdString() + ", the upload folder's copy of the person's file " +
            exported.relative.toStdString() + ", has other bytes"}) {
    EXPECT_NE(printed.find("FAILED: " + fault), std::string::npos) << fault << "\n" << printed;
  }
  EXPECT_EQ(printed.find("after run 1"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("after run 3"), std::string::npos) << "each named once: " << printed;
  EXPECT_NE(printed.find(", 4 faults"), std::string::npos) << printed;
}

TEST_F(HalfFileCheckTest, FindsAConfigurationThatLostAKeyOrAValueAndTakesTheProgramsOwnKeys) {
  const QString file = m_job.path(QStringLiteral("ZAMO.INI"));
  const QByteArray given = readFile(file);
  struct Case {
    const char* what;
    QByteArray text;
    const char* fault;
  };
  const Case cases[] = {
      {"the program's own keys added", QByteArray(given).replace("[SellOrderImport]\r\n", "IsRunning=0\r\n[SellOrderImport]\r\nLastOrderID=7\r\n"), nullptr},
      {"cut short", given.left(given.indexOf("[CustomerExport]")), "lacks DataCfgFile1 of [CustomerExport]"},
      {"a value changed", QByteArray(given).replace("OLMandant=1", "OLMandant=2"), "holds OLMandant=2 in [Interface], not 1"},
      {"gone", QByteArray(), "ZAMO.INI is missing"},
  };
  for (const Case& c : cases) {
    if (c.text.isEmpty()) {
      ASSERT_TRUE(QFile::remove(file));
    } else {
      writeFile(file, c.text);
    }
    bool ok = false;
    const std::string printed = checkAndReport(&ok);
    EXPECT_EQ(ok, c.fault == nullptr) << c.what << ": " << printed;
    if (c.fault != nullptr) {
      EXPECT_NE(printed.find(c.fault), std::string::npos) << c.what << ": " << printed;
    }
  }
}

SalesDocument document(const char* orderId, std::int16_t flags) {
  SalesDocument made;
  made.orderId = QString::fromLatin1(orderId);
  made.flags = flags;
  return made;
}

StatusReport report(const char* pass, const char* orderId, bool complete = false, qint64 arrivedMs = -1) {
  return {QString::fromLatin1(pass), QString::fromLatin1(orderId), complete, arrivedMs};
}

struct StatusCase {
  const char* what;
  QList<SalesDocument> documents;
  QList<StatusReport> reports;
  QMap<QString, OrderState> states;
  bool complete;
  int faults;
};

TEST(StatusCheck, FindsFlagsWithoutTheReportOrTheStateBehindThem) {
  const QMap<QString, OrderState> delivered = {{QStringLiteral("KT-1"), OrderState::Delivered}};
  const QMap<QString, OrderState> paid = {{QStringLiteral("KT-1"), OrderState::Paid}};
  const StatusCase cases[] = {
      {"delivered and reported", {document("KT-1", 2)}, {report("delivered", "KT-1", true)}, delivered, true, 0},
      {"flags spread over the order's documents",
       {document("KT-1", 2), document("KT-1", 4 + 8), document("KT-1", 32)},
       {report("delivered", "KT-1", true), report("invoiced", "KT-1"), report("paid", "KT-1")},
       paid,
       true,
       0},
      {"recorded, never reported", {document("KT-1", 2)}, {}, delivered, false, 1},
      {"reported for another order", {document("KT-1", 2)}, {report("delivered", "KT-2", true)}, delivered, false, 1},
      {"complete delivery reported as partial", {document("KT-1", 2)}, {report("delivered", "KT-1")}, delivered, false, 1},
      {"invoice flags without an invoice", {document("KT-1", 2 + 4 + 8)},
       {report("delivered", "KT-1", true), report("invoiced", "KT-1")}, delivered, false, 2},
      {"paid recorded as written off", {document("KT-1", 64)}, {report("paid", "KT-1")}, paid, false, 1},
      {"owed after the last run", {document("KT-1", 2)}, {report("delivered", "KT-1", true)}, paid, true, 3},
      {"nothing recorded at all", {document("KT-1", 0)}, {}, {}, false, 1},
      {"closed by hand, its one document invoiced", {document("KT-1", 4 + 8)}, {report("invoiced", "KT-1")},
       {{QStringLiteral("KT-1"), OrderState::Closed}}, true, 0},
      {"closed by hand, recorded as delivered", {document("KT-1", 2 + 4 + 8)},
       {report("delivered", "KT-1", true), report("invoiced", "KT-1")}, {{QStringLiteral("KT-1"), OrderState::Closed}},
       true, 1},
  };
  for (const StatusCase& c : cases) {
    EXPECT_EQ(statusFaults(c.documents, c.reports, c.states, c.complete).size(), c.faults) << c.what;
  }
}

TEST(FlagCheck, FindsAFlagARunAddedWithoutAReportTheShopAcceptedBeforeIt) {
  // Order KT-1's documents: its order 2026-1, its delivery note 2026-5001 and its invoice
  // 2026-10001; KT-2's order 2026-2.
  const auto made = [](std::int32_t id, int number, const char* orderId, std::int16_t flags) {
    SalesDocument document;
    document.id = id;
    document.year = 2026;
    document.number = number;
    document.orderId = QString::fromLatin1(orderId);
    document.flags = flags;
    return document;
  };
  const auto line = [](const char* document, const char* orderId, const char* state, qint64 readAtMs) {
    return FlagLine{QString::fromLatin1(document), QString::fromLatin1(orderId), QString::fromLatin1(state), readAtMs};
  };
  const QMap<std::int32_t, std::int16_t> delivered = {{1, 2}, {5001, 2}};
  struct Case {
    const char* what;
    QMap<std::int32_t, std::int16_t> before;
    QList<SalesDocument> documents;
    QList<StatusReport> reports;
    QList<FlagLine> lines;
    int faults;
    int added;
    int timed;
  };
  const Case cases[] = {
      {"recorded once the report arrived, with the documents that follow it", delivered,
       {made(1, 1, "KT-1", 2 + 4 + 8), made(5001, 5001, "KT-1", 2 + 4 + 8), made(10001, 10001, "KT-1", 4 + 8)},
       {report("invoiced", "KT-1", false, 1000)},
       {line("2026-10001", "KT-1", "Berechnet", 1005), line("2026-10001", "KT-1", "Vorgang erf\xfcllt", 1005),
        line("2026-1", "KT-1", "Berechnet", 1006), line("2026-5001", "KT-1", "Berechnet", 1007)},
       0, 6, 6},
      {"flags recorded before the run need no report of it", delivered,
       {made(1, 1, "KT-1", 2), made(5001, 5001, "KT-1", 2)}, {}, {}, 0, 0, 0},
      {"recorded, then the run killed before its report went out", delivered,
       {made(1, 1, "KT-1", 2), made(5001, 5001, "KT-1", 2), made(10001, 10001, "KT-1", 4 + 8)}, {},
       {line("2026-10001", "KT-1", "Berechnet", 1005)}, 2, 2, 0},
      {"recorded before the report arrived", delivered,
       {made(1, 1, "KT-1", 2), made(5001, 5001, "KT-1", 2), made(10001, 10001, "KT-1", 4 + 8)},
       {report("invoiced", "KT-1", false, 1012)},
       {line("2026-10001", "KT-1", "Berechnet", 1001), line("2026-10001", "KT-1", "Vorgang erf\xfcllt", 1001)}, 2, 2,
       2},
      {"a report of another order, or of another pass", {},
       {made(2, 2, "KT-2", 2), made(1, 1, "KT-1", 32)},
       {report("delivered", "KT-1", true, 1000), report("invoiced", "KT-1", false, 1000)}, {}, 2, 2, 0},
      {"a complete delivery reported as partial", {}, {made(5001, 5001, "KT-1", 2)},
       {report("delivered", "KT-1", false, 1000)}, {line("2026-5001", "KT-1", "vollst\xe4ndig geliefert", 1010)}, 1, 1, 0},
      {"the run killed between the save and its line", {}, {made(2, 2, "KT-2", 2)},
       {report("delivered", "KT-2", true, 1000)}, {}, 0, 1, 0},
  };
  for (const Case& c : cases) {
    int added = 0;
    int timed = 0;
    const QStringList faults = addedFlagFaults(c.before, c.documents, c.reports, c.lines, &added, &timed);
    EXPECT_EQ(faults.size(), c.faults) << c.what << ": " << faults.join(u'\n').toStdString();
    EXPECT_EQ(added, c.added) << c.what;
    EXPECT_EQ(timed, c.timed) << c.what;
  }
  const QStringList early =
      addedFlagFaults({}, {made(10001, 10001, "KT-1", 4)}, {report("invoiced", "KT-1", false, 1012)},
                      {line("2026-10001", "KT-1", "Berechnet", 1001)});
  ASSERT_EQ(early.size(), 1);
  EXPECT_EQ(early[0], QStringLiteral("document 2026-10001 of KT-1 was recorded with flag 4 (\"Berechnet\") before the shop "
                                     "received its report \"invoiced\": the log's line was read 11 ms before the report "
                                     "arrived"));
}

TEST(StatusCheck, TakesAnOrderTheImportStoredDeliveredAtOnceAsDelivered) {
  // KT-3's and KT-8's one document each is of the delivering type they named; KT-1 was imported
  // as an order, which the ERP's users delivered.
  const auto typed = [](const char* orderId, const char* type, std::int16_t flags) {
    SalesDocument made = document(orderId, flags);
    made.type = QString::fromLatin1(type);
    return made;
  };
  ErpUsers users(QString(), QString(), 1);
  users.noteImported({typed("KT-3", kDeliveredAtOnceType, 2), typed("KT-8", kDeliveredAtOnceType, 0),
                      typed("KT-1", kOrderType, 0), typed("KT-1", "VLL", 0)});
  EXPECT_EQ(users.states(), (QMap<QString, OrderState>{{QStringLiteral("KT-3"), OrderState::Delivered},
                                                       {QStringLiteral("KT-8"), OrderState::Delivered}}));
  users.noteImported({typed("KT-3", kDeliveredAtOnceType, 2)});
  EXPECT_EQ(users.deliveredAtOnce(), 2) << "each noted once";
  // A delivery recorded and reported is no fault; once the shop has had everything, one that is
  // not recorded is.
  const QList<StatusReport> reported = {report("delivered", "KT-3", true)};
  EXPECT_EQ(statusFaults({typed("KT-3", kDeliveredAtOnceType, 2), typed("KT-8", kDeliveredAtOnceType, 0)}, reported,
                         users.states(), true),
            QStringList{QStringLiteral("KT-8 reached the state of flag 2 in the ERP, but no document records it")});
}

TEST(StatusCheck, ReadsTheReportsFromTheShopsRequests) {
  const auto request = [](const char* path, qint64 arrivedMs = -1) {
    test::ShopRequest made;
    made.path = QString::fromLatin1(path);
    made.arrivedMs = arrivedMs;
    return made;
  };
  const QList<StatusReport> reports =
      statusReports({request("/status?pass=delivered&order=7&deliverycomplete=1&Versand="),
                     request("/status?pass=paid&order=A%26B&state=ausgebucht", 1700000000123),
                     request("/other?pass=paid&order=9")});
  ASSERT_EQ(reports.size(), 2);
  EXPECT_EQ(reports[0].pass, QStringLiteral("delivered"));
  EXPECT_EQ(reports[0].orderId, QStringLiteral("KT-7"));
  EXPECT_TRUE(reports[0].complete);
  EXPECT_EQ(reports[1].orderId, QStringLiteral("KT-A&B"));
  EXPECT_FALSE(reports[1].complete);
  EXPECT_EQ(reports[1].arrivedMs, 1700000000123);
}

}  // namespace
}  // namespace zamo::killtest
