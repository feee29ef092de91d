#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "export_file_check.h"
#include "kill_checks.h"
#include "kill_job.h"
#include "kill_support.h"
#include "platform/zip/zip_writer.h"

namespace zamo::killtest {
namespace {

const QStringList kHeader = {QStringLiteral("Kundennummer"), QStringLiteral("Suchname"), QStringLiteral("Ort")};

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
      writeFile(m_job.path(QStringLiteral("export/") + profile.file), whole(profile));
      writeFile(m_job.path(QStringLiteral("upload/") + profile.file), whole(profile));
      entries.append({m_job.path(QStringLiteral("export/") + profile.file), profile.file});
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
    testing::internal::CaptureStdout();
    *ok = check.report();
    out().flush();
    return testing::internal::GetCapturedStdout();
  }

  QTemporaryDir m_folder;
  Job m_job{QString(), m_folder.path()};
};

TEST_F(HalfFileCheckTest, GivesAHalfFileUnderAFinalNameAFailedLine) {
  const QByteArray customers = readFile(m_job.path(QStringLiteral("export/kunden.csv")));
  writeFile(m_job.path(QStringLiteral("export/kunden.csv")), customers.left(customers.size() - 3));
  writeFile(m_job.path(QStringLiteral("upload/kunden.xml")), QByteArray());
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
  EXPECT_NE(printed.find("14 export files, archives and configurations looked at in 1 looks, 0 faults, 2 temporary files"),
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
  testing::internal::CaptureStdout();
  EXPECT_FALSE(check.report());
  out().flush();
  const std::string printed = testing::internal::GetCapturedStdout();
  const std::string copy = m_job.path(QStringLiteral("upload/kunden.csv")).toStdString();
  EXPECT_NE(printed.find("FAILED: after run 2: " + copy + ": it ends after record 3 of the 4 the ERP gives"), std::string::npos)
      << printed;
  EXPECT_NE(printed.find("FAILED: after run 3: " + copy + ": it ends after record 1 of the 4 the ERP gives"), std::string::npos)
      << printed;
  EXPECT_EQ(printed.find("export/kunden.csv"), std::string::npos) << "the earlier whole file, then the whole new one: "
                                                                  << printed;
  EXPECT_NE(printed.find(", 2 faults,"), std::string::npos) << printed;
}

TEST_F(HalfFileCheckTest, FindsAnOrderFileInNoPlaceOrAHalfCopyInTheArchiveOrErrors) {
  for (const char* folder : {"pickup", "orders", "archive/ERRORS"}) ASSERT_TRUE(QDir(m_folder.path()).mkpath(QLatin1String(folder)));
  m_job.addOrders(1, 3);  // order-0001.xml to order-0003.xml, the second one bad
  ASSERT_TRUE(m_job.orderFileWriter().holdsBadOrder(QStringLiteral("order-0002.xml")));
  const auto move = [&](const char* name, const char* to, qsizetype cut = 0) {
    const QString from = m_job.path(QStringLiteral("pickup/") + QLatin1String(name));
    const QByteArray bytes = readFile(from);
    writeFile(m_job.path(QLatin1String(to) + u'/' + QLatin1String(name)), bytes.left(bytes.size() - cut));
    ASSERT_TRUE(QFile::remove(from));
  };
  bool ok = false;
  EXPECT_TRUE((checkAndReport(&ok), ok)) << "every file waits in the pickup folder";
  move("order-0001.xml", "archive");
  move("order-0002.xml", "archive/ERRORS");
  std::string printed = checkAndReport(&ok);
  EXPECT_TRUE(ok) << printed;
  EXPECT_NE(printed.find("2 order files found archived (1 in ERRORS)"), std::string::npos) << printed;

  // A half copy in ERRORS (kept beside its namesake a later run copied whole), a file that left the
  // pickup folder for nowhere, and a bad file in the archive.
  writeFile(m_job.path(QStringLiteral("archive/ERRORS/order-0002_20260203120000.xml")),
            readFile(m_job.path(QStringLiteral("archive/ERRORS/order-0002.xml"))).left(40));
  ASSERT_TRUE(QFile::remove(m_job.path(QStringLiteral("pickup/order-0003.xml"))));
  ASSERT_TRUE(QFile::copy(m_job.path(QStringLiteral("archive/ERRORS/order-0002.xml")),
                          m_job.path(QStringLiteral("archive/order-0002.xml"))));
  printed = checkAndReport(&ok);
  EXPECT_FALSE(ok);
  for (const std::string& fault : std::initializer_list<std::string>{
           m_job.path(QStringLiteral("archive/ERRORS/order-0002_20260203120000.xml")).toStdString() +
               " is no order file as the shop wrote it",
           "order-0003.xml is neither in the pickup or order folder nor in " + m_job.path(QStringLiteral("archive")).toStdString(),
           "order-0002.xml is in " + m_job.path(QStringLiteral("archive")).toStdString(),
       }) {
    EXPECT_NE(printed.find("FAILED: after run 1: " + fault), std::string::npos) << fault << "\n" << printed;
  }
}

TEST(StaleHiddenCopies, AreThoseOlderThanTheRunInAFolderItMadeAHiddenCopyIn) {
  QTemporaryDir folder;
  const QString root = QFileInfo(folder.path()).canonicalFilePath();
  for (const char* sub : {"upload", "orders", "archive"}) ASSERT_TRUE(QDir(root).mkpath(QLatin1String(sub)));
  const QDateTime runStart = QDateTime::currentDateTime();
  const auto put = [&](const QString& relative, qint64 secondsBefore) {
    const QString path = root + u'/' + relative;
    writeFile(path, "leftover");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(runStart.addSecs(-secondsBefore), QFileDevice::FileModificationTime));
  };
  put(QStringLiteral("upload/.kunden.csv.1a2b3c4d.tmp"), 60);  // a killed run's
  put(QStringLiteral("upload/.artikel.csv.3.tmp"), 1);         // one a file time two seconds coarse may show so
  put(QStringLiteral("upload/.kunden.xml.ff.tmp"), -5);        // this run's own, being written
  put(QStringLiteral("upload/.notes.tmp"), 60);                // not the program's
  put(QStringLiteral("orders/.order-0001.xml.9e.tmp"), 60);    // where the run was killed at its copy
  put(QStringLiteral("archive/.order-0002.xml.7.tmp"), 60);    // where the run wrote no copy
  const auto write = [&](const QString& relative, bool killed) {
    RunStep step;
    step.traced.key = {QStringLiteral("place"), StepKind::Write, false};
    step.traced.path = root + u'/' + relative;
    step.traced.killed = killed;
    return step;
  };
  const QList<RunStep> steps = {write(QStringLiteral("upload/.kunden.xml.ff.tmp"), false),
                                write(QStringLiteral("orders/.order-0004.xml.5.tmp"), true),
                                write(QStringLiteral("archive/order-0002.xml"), false)};
  EXPECT_EQ(staleHiddenCopies(root, {QStringLiteral("upload"), QStringLiteral("orders"), QStringLiteral("archive")}, steps,
                              runStart),
            QStringList{QStringLiteral("upload/.kunden.csv.1a2b3c4d.tmp")});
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

StatusReport report(const char* pass, const char* orderId, bool complete = false) {
  return {QString::fromLatin1(pass), QString::fromLatin1(orderId), complete};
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
  };
  for (const StatusCase& c : cases) {
    EXPECT_EQ(statusFaults(c.documents, c.reports, c.states, c.complete).size(), c.faults) << c.what;
  }
}

TEST(StatusCheck, ReadsTheReportsFromTheShopsRequests) {
  const auto request = [](const char* path) {
    test::ShopRequest made;
    made.path = QString::fromLatin1(path);
    return made;
  };
  const QList<StatusReport> reports =
      statusReports({request("/status?pass=delivered&order=7&deliverycomplete=1&Versand="),
                     request("/status?pass=paid&order=A%26B&state=ausgebucht"), request("/other?pass=paid&order=9")});
  ASSERT_EQ(reports.size(), 2);
  EXPECT_EQ(reports[0].pass, QStringLiteral("delivered"));
  EXPECT_EQ(reports[0].orderId, QStringLiteral("KT-7"));
  EXPECT_TRUE(reports[0].complete);
  EXPECT_EQ(reports[1].orderId, QStringLiteral("KT-A&B"));
  EXPECT_FALSE(reports[1].complete);
}

}  // namespace
}  // namespace zamo::killtest
