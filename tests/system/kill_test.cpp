// The kill test: the real program, run once again and again on a few hundred orders and killed
// with SIGKILL at random moments, then run to its end. Afterwards every order must be in the ERP
// exactly once and every order file in the archive or its ERRORS folder; none may be lost.
//
//   zamo_kill_test --program PATH [--kills N] [--orders N] [--seed N] [--max-delay MS] [--delay MS]
//                  [--keep DIR]
//
// The seed is printed first; the same seed, order count and kill count give the same order files
// and the same kill moments, so that a failure can be replayed (the program's own speed still
// decides where a moment falls). Each kill that landed is counted in the phase of the run it hit,
// read from the program's log; a test in which no kill landed tested nothing and fails. Exit code
// 0 when every check holds, 1 when one fails, 2 on wrong usage.
#include <signal.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextStream>
#include <array>
#include <cstdio>
#include <iterator>
#include <numeric>
#include <optional>
#include <random>

#include "platform/db/connection.h"
#include "platform/officeline/administration.h"
#include "platform/values/error.h"

namespace {

constexpr const char* kShopId = "KT-";
constexpr const char* kDatabase = "OLKill";
constexpr const char* kUser = "killtest";
constexpr int kOrdersPerList = 5;

QTextStream& out() {
  static QTextStream stream(stdout);
  return stream;
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
    throw zamo::Error(1, QStringLiteral("cannot write ") + path);
  }
}

// One order of the demo company: a known customer (10000, 10001) or one of ten new customers, whom
// address recognition (name, postcode and city) finds again once created; three positions of its
// articles.
QString orderXml(int number) {
  QString customer;
  if (number % 3 == 2) {
    const int who = number % 10;
    customer = QStringLiteral("<Customer><Name1>Neukunde %1</Name1><ZIPCode>2045%1</ZIPCode>"
                              "<City>Hamburg</City><Country>DE</Country><EMail>neukunde%1@example.org</EMail></Customer>")
                   .arg(who);
  } else {
    customer = QStringLiteral("<DebNo>%1</DebNo>").arg(number % 3 == 0 ? 10000 : 10001);
  }
  QString positions;
  const char* articles[] = {"100001", "100002", "100001"};
  for (int i = 0; i < 3; ++i) {
    positions += QStringLiteral("<Pos><ArticleNo>%1</ArticleNo><Quantity>%2</Quantity></Pos>")
                     .arg(QString::fromLatin1(articles[i]))
                     .arg(1 + (number + i) % 4);
  }
  return QStringLiteral("<OLWebOrder><TransactionHeader><TransactionID>%1</TransactionID></TransactionHeader>"
                        "<OrderHeader><OrderDate>03.02.2026</OrderDate>%2</OrderHeader>"
                        "<OrderPositions>%3</OrderPositions></OLWebOrder>")
      .arg(number)
      .arg(customer, positions);
}

// Writes the order files into `folder`: single orders, and every fourth file a list of five.
// Returns the file names.
QStringList writeOrders(const QString& folder, int orders) {
  QStringList names;
  int number = 1;
  for (int file = 1; number <= orders; ++file) {
    const QString name = QStringLiteral("order-%1.xml").arg(file, 4, 10, QChar(u'0'));
    QString xml;
    if (file % 4 == 0) {
      xml = QStringLiteral("<OLOrders><Version1.1/>");
      for (int i = 0; i < kOrdersPerList && number <= orders; ++i) xml += orderXml(number++);
      xml += QStringLiteral("</OLOrders>");
    } else {
      xml = orderXml(number++);
      xml.insert(xml.indexOf(u'>') + 1, QStringLiteral("<Version1.0/>"));
    }
    writeFile(QDir(folder).filePath(name), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n" + xml.toLatin1());
    names.append(name);
  }
  return names;
}

// When to kill a run: `timedMs` after its start (with `byFirstOrder`, when it begins its first
// order if that comes first), or, when `afterOrders` is set, `jitterMs` after the run began that
// many orders (its "XML-Beleg Start" lines), so that kills fall into the import itself whatever the
// program's speed.
struct KillPlan {
  int timedMs = 0;
  bool byFirstOrder = false;
  std::optional<int> afterOrders;
  int jitterMs = 0;

  QString text() const {
    if (afterOrders) return QStringLiteral("%1 ms after its order %2 began").arg(jitterMs).arg(*afterOrders + 1);
    return QStringLiteral("%1 ms after its start%2")
        .arg(timedMs)
        .arg(byFirstOrder ? QStringLiteral(" or at its first order") : QString());
  }
};

// The phases of a run, in their order, each beginning with the first log line that holds its
// marker. A kill counts in the phase of the last line the run wrote before it; a run killed before
// its first line is in the first phase.
struct Phase {
  const char* name;
  const char* marker;
};
constexpr Phase kPhases[] = {
    {"start", nullptr},                // configuration, login, database update scripts
    {"fetch", "Start Beleg-Import"},   // the order folder's lock, the pickup copy, the CSV stage
    {"orders", "XML-Datei Start"},     // the order file loop
    {"end", "Zusammenfassung"},        // the summary, the export runs, the logout
};
constexpr std::size_t kPhaseCount = std::size(kPhases);

// Follows the log files of a folder from the moment it is made: the orders begun, the phase the
// run has reached and the error lines.
class LogWatch {
 public:
  explicit LogWatch(const QString& folder) : m_folder(folder) {
    for (const QFileInfo& file : logs()) m_offsets[file.fileName()] = file.size();
  }

  // Reads the whole lines written since the last call; a line still being written is read next
  // time (a line cut short by a kill is never read).
  void read() {
    for (const QFileInfo& file : logs()) {
      QFile in(file.filePath());
      if (!in.open(QIODevice::ReadOnly)) continue;
      qint64& offset = m_offsets[file.fileName()];
      in.seek(offset);
      const QByteArray added = in.readAll();
      const qsizetype end = added.lastIndexOf('\n') + 1;
      for (const QByteArray& line : added.left(end).split('\n')) {
        if (line.contains("XML-Beleg Start")) ++m_begun;
        if (line.contains("FEHLER:")) m_errors.append(QString::fromLatin1(line.trimmed()));
        for (std::size_t phase = m_phase + 1; phase < kPhaseCount; ++phase) {
          if (line.contains(kPhases[phase].marker)) m_phase = phase;
        }
      }
      offset += end;
    }
  }

  // The orders begun in the lines read so far.
  int ordersBegun() const { return m_begun; }
  // The phase of the last line read (an index of kPhases).
  std::size_t phase() const { return m_phase; }
  // The error lines read so far.
  const QStringList& errorLines() const { return m_errors; }

 private:
  QFileInfoList logs() const {
    QFileInfoList files;
    for (const QFileInfo& file : QDir(m_folder).entryInfoList({QStringLiteral("ZAMO_*.LOG")}, QDir::Files)) {
      if (!file.fileName().endsWith(QLatin1String("_Extended.LOG"))) files.append(file);
    }
    return files;
  }

  QString m_folder;
  QMap<QString, qint64> m_offsets;
  int m_begun = 0;
  std::size_t m_phase = 0;
  QStringList m_errors;
};

// Waits for the planned moment; false when the process ended before it.
bool reachMoment(QProcess& process, LogWatch& log, const KillPlan& plan) {
  if (!plan.afterOrders) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < plan.timedMs) {
      log.read();
      if (plan.byFirstOrder && log.ordersBegun() > 0) break;
      if (process.waitForFinished(1)) return false;
    }
    return true;
  }
  for (log.read(); log.ordersBegun() <= *plan.afterOrders; log.read()) {
    if (process.waitForFinished(1)) return false;
  }
  return plan.jitterMs == 0 || !process.waitForFinished(plan.jitterMs);
}

class KillTest {
 public:
  KillTest(QString program, QString folder) : m_program(std::move(program)), m_dir(std::move(folder)) {}

  void setUp(const QString& password, int orders) {
    for (const char* sub : {"pickup", "orders", "archive/ERRORS", "logs"}) m_dir.mkpath(QString::fromLatin1(sub));
    const QString catalogue = m_dir.filePath(QStringLiteral("OLServer.ini"));
    zamo::ol::createDatabase(catalogue, QString::fromLatin1(kDatabase));
    zamo::ol::setUser(catalogue, QString::fromLatin1(kUser), password, 1000);
    zamo::ol::setMandant(catalogue, QString::fromLatin1(kDatabase), 1, QStringLiteral("Beispiel Handels GmbH"));
    zamo::ol::loadSqlFile(catalogue, QString::fromLatin1(kDatabase),
                          QStringLiteral(ZAMO_SOURCE_DIR "/demo/erp/company-demo.sql"));
    m_password = password;
    writeConfiguration();
    m_files = writeOrders(m_dir.filePath(QStringLiteral("pickup")), orders);
    m_orders = orders;
  }

  // What run() returns instead of an exit code: the test killed the program, or it died on its own.
  static constexpr int kKilled = -1;
  static constexpr int kCrashed = -2;

  // Starts the program and, with a plan, kills it at the planned moment unless it ended before.
  // Returns the exit code, kKilled or kCrashed.
  int run(const std::optional<KillPlan>& plan) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZAMO_ROOT"), m_dir.path());
    environment.insert(QStringLiteral("ZAMO_OLSERVER_INI"), m_dir.filePath(QStringLiteral("OLServer.ini")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    LogWatch log(m_dir.filePath(QStringLiteral("logs")));
    process.start(m_program, {m_dir.filePath(QStringLiteral("ZAMO.INI")), QStringLiteral("/runonce")});
    if (!process.waitForStarted(30000)) throw zamo::Error(1, QStringLiteral("cannot start ") + m_program);
    QElapsedTimer clock;
    clock.start();
    if (plan && reachMoment(process, log, *plan)) {
      ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
      m_killedAfterMs = clock.elapsed();
      process.waitForFinished(-1);
      log.read();
      m_killedIn = log.phase();
      // An instance killed on its way keeps its count in the configuration; an operator sets it
      // back once nothing runs (docs/configuration.md, "Instance count").
      resetInstanceCount();
      return kKilled;
    }
    if (process.state() != QProcess::NotRunning && !process.waitForFinished(600000)) {
      throw zamo::Error(1, QStringLiteral("the program did not end"));
    }
    log.read();
    m_errorLines = log.errorLines();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : kCrashed;
  }

  // How long the last killed run lived, in ms, and the phase it was killed in (an index of kPhases).
  qint64 killedAfterMs() const { return m_killedAfterMs; }
  std::size_t killedIn() const { return m_killedIn; }
  // The error lines of the last run that was not killed.
  const QStringList& errorLines() const { return m_errorLines; }

  // The checks after the last run; each failure is printed. True when all hold.
  bool check() {
    bool ok = true;
    const QMap<QString, int> documents = documentsByOrder();
    int missing = 0;
    int twice = 0;
    for (int number = 1; number <= m_orders; ++number) {
      const int count = documents.value(QString::fromLatin1(kShopId) + QString::number(number));
      if (count == 0) ++missing;
      if (count > 1) {
        ++twice;
        out() << "FAILED: order " << number << " is in the ERP " << count << " times\n";
      }
    }
    if (missing > 0) out() << "FAILED: " << missing << " orders are not in the ERP\n";
    if (documents.size() != m_orders - missing) out() << "FAILED: the ERP holds documents of unknown orders\n";
    ok = missing == 0 && twice == 0 && documents.size() == m_orders;

    const QDir archive(m_dir.filePath(QStringLiteral("archive")));
    const QDir errors(archive.filePath(QStringLiteral("ERRORS")));
    int inErrors = 0;
    for (const QString& name : m_files) {
      const bool archived = archive.exists(name);
      if (errors.exists(name)) ++inErrors;
      if (!archived && !errors.exists(name)) {
        out() << "FAILED: " << name << " is neither in the archive nor in ERRORS\n";
        ok = false;
      }
    }
    for (const char* folder : {"pickup", "orders"}) {
      const QStringList left = QDir(m_dir.filePath(QString::fromLatin1(folder))).entryList(QDir::Files);
      if (!left.isEmpty()) {
        out() << "FAILED: files left in " << folder << ": " << left.join(u' ') << '\n';
        ok = false;
      }
    }
    out() << "documents " << documents.size() << " of " << m_orders << " orders, order files " << m_files.size()
          << " (" << inErrors << " in ERRORS)\n";
    return ok;
  }

 private:
  void writeConfiguration() {
    const QString text = QStringLiteral(
                             "[Interface]\r\nOLDB=%1\r\nOLMandant=1\r\nOLUser=%2\r\nOLPassword=%3\r\nOLLoginRetries=1\r\n"
                             "OLLoginRetryWait=0\r\nShopID=%4\r\nExtendedLogging=1\r\nLOGEMailOption=0\r\n"
                             "[SellOrderImport]\r\nOLDocType=VPW\r\nTaxationWarning=0\r\nOLFirstDebNo=10000\r\nOLTemplateDebNo=99990\r\n"
                             "OLTemplateDebNoEU=99991\r\nOLTemplateDebNoOther=99992\r\nAddressRecognition=Name1 LieferPLZ LieferOrt\r\n"
                             "FTPAddress=COPY\r\nFTPDir=%5\r\n"
                             "FTPFilemask=*.xml\r\nXMLDir={ZAMOROOT}/orders\r\nXMLFiles=*.xml\r\n"
                             "XMLArchiveDir={ZAMOROOT}/archive\r\nXMLLogDir={ZAMOROOT}/logs\r\n")
                             .arg(QString::fromLatin1(kDatabase), QString::fromLatin1(kUser), m_password,
                                  QString::fromLatin1(kShopId), m_dir.filePath(QStringLiteral("pickup")));
    writeFile(m_dir.filePath(QStringLiteral("ZAMO.INI")), text.toUtf8());
    QFile::setPermissions(m_dir.filePath(QStringLiteral("ZAMO.INI")), QFile::ReadOwner | QFile::WriteOwner);
  }

  void resetInstanceCount() {
    QFile file(m_dir.filePath(QStringLiteral("ZAMO.INI")));
    if (!file.open(QIODevice::ReadOnly)) throw zamo::Error(1, QStringLiteral("cannot read the configuration"));
    QByteArray text = file.readAll();
    file.close();
    const qsizetype at = text.indexOf("IsRunning=");
    if (at < 0) return;
    const qsizetype end = text.indexOf('\r', at);
    text.replace(at, end - at, "IsRunning=0");
    writeFile(file.fileName(), text);
  }

  // The number of sales documents per shop order id (without its status flags).
  QMap<QString, int> documentsByOrder() {
    zamo::db::Connection company =
        zamo::db::Connection::open(QStringLiteral("sqlite:") + m_dir.filePath(QString::fromLatin1(kDatabase) + ".db"));
    zamo::db::Recordset shape = company.openRecordset(QStringLiteral("SELECT * FROM KHKVKBelege WHERE 1 = 0"));
    QString column = QStringLiteral("WebCommerceID");
    for (int i = 0; i < shape.fields().count(); ++i) {
      if (shape.field(i).name().compare(QStringLiteral("USER_ZAMOWebCommerceID"), Qt::CaseInsensitive) == 0) {
        column = shape.field(i).name();
      }
    }
    QMap<QString, int> counts;
    zamo::db::Recordset ids =
        company.openRecordset(QStringLiteral("SELECT %1 AS Id FROM KHKVKBelege WHERE Mandant = 1").arg(column));
    for (; !ids.isEOF(); ids.moveNext()) ++counts[ids.value(QStringLiteral("Id")).toText().section(u'|', 0, 0)];
    return counts;
  }

  QString m_program;
  QDir m_dir;
  qint64 m_killedAfterMs = 0;
  std::size_t m_killedIn = 0;
  QStringList m_errorLines;
  QString m_password;
  QStringList m_files;
  int m_orders = 0;
};

int positive(const QCommandLineParser& parser, const QString& name, int fallback) {
  if (!parser.isSet(name)) return fallback;
  bool ok = false;
  const int value = parser.value(name).toInt(&ok);
  return ok && value >= 0 ? value : -1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Kills the program at random moments of its runs, then checks "
                                                  "that no order was lost or imported twice."));
  parser.addHelpOption();
  parser.addOptions({
      {QStringLiteral("program"), QStringLiteral("The program."), QStringLiteral("path")},
      {QStringLiteral("kills"), QStringLiteral("How many runs to plan a kill for (default 20, at least 1)."),
       QStringLiteral("n")},
      {QStringLiteral("orders"), QStringLiteral("How many orders (default 300)."), QStringLiteral("n")},
      {QStringLiteral("seed"), QStringLiteral("Seed of the kill moments (default: a random one)."), QStringLiteral("n")},
      {QStringLiteral("max-delay"), QStringLiteral("Latest timed kill moment after the start, ms (default 3000)."),
       QStringLiteral("ms")},
      {QStringLiteral("delay"), QStringLiteral("Kill every run this long after its start instead of at drawn moments."),
       QStringLiteral("ms")},
      {QStringLiteral("keep"), QStringLiteral("Work in this folder and keep it."), QStringLiteral("dir")},
  });
  parser.process(app);
  const int kills = positive(parser, QStringLiteral("kills"), 20);
  const int orders = positive(parser, QStringLiteral("orders"), 300);
  const int maxDelay = positive(parser, QStringLiteral("max-delay"), 3000);
  const int fixedDelay = positive(parser, QStringLiteral("delay"), 0);
  if (!parser.isSet(QStringLiteral("program")) || kills < 1 || orders < 1 || maxDelay < 1 || fixedDelay < 0) {
    out() << parser.helpText();
    return 2;
  }
  std::uint64_t seed = std::random_device{}();
  if (parser.isSet(QStringLiteral("seed"))) seed = parser.value(QStringLiteral("seed")).toULongLong();
  out() << "seed " << seed << ", " << kills << " kills, " << orders << " orders\n";
  out().flush();

  QTemporaryDir temporary;
  QString folder = temporary.path();
  if (parser.isSet(QStringLiteral("keep"))) {
    folder = QDir(parser.value(QStringLiteral("keep"))).absolutePath();
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
  }
  std::mt19937_64 random(seed);
  try {
    KillTest test(parser.value(QStringLiteral("program")), folder);
    std::uniform_int_distribution<int> letters(0, 25);
    QString password = QStringLiteral("Kill-");
    for (int i = 0; i < 12; ++i) password += QChar(u'a' + letters(random));
    test.setUp(password, orders);

    // A quarter of the kills fall into the start of a run (configuration, login, update scripts,
    // pickup copy, CSV stage), the others into the import, after a random number of its orders.
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<int> delay(0, maxDelay);
    std::uniform_int_distribution<int> ordersIn(0, std::max(1, 2 * orders / std::max(1, kills)));
    std::uniform_int_distribution<int> jitter(0, 40);
    std::array<int, kPhaseCount> killedIn{};
    bool refused = false;
    bool crashed = false;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kills; ++i) {
      KillPlan plan;
      if (parser.isSet(QStringLiteral("delay"))) {
        plan.timedMs = fixedDelay;
      } else if (kind(random) == 0) {
        plan.timedMs = delay(random);
        plan.byFirstOrder = true;
      } else {
        plan.afterOrders = ordersIn(random);
        plan.jitterMs = jitter(random);
      }
      const int code = test.run(plan);
      out() << "run " << i + 1 << ": ";
      if (code == KillTest::kKilled) {
        ++killedIn[test.killedIn()];
        out() << "killed in its " << kPhases[test.killedIn()].name << " phase after " << test.killedAfterMs()
              << " ms, planned " << plan.text() << '\n';
      } else if (code == KillTest::kCrashed) {
        crashed = true;
        out() << "FAILED: it crashed before its kill (" << plan.text() << ")\n";
      } else {
        refused = refused || code == 2;
        out() << "ended with " << code << " before its kill (" << plan.text() << ")\n";
      }
      out().flush();
    }
    const int last = test.run(std::nullopt);
    out() << "last run ended with " << last << " after " << clock.elapsed() / 1000 << " s in all\n";
    // The only error lines a run of good orders may write are those of pieces not built yet.
    bool cleanLastRun = true;
    for (const QString& line : test.errorLines()) {
      if (line.contains(QLatin1String("nicht verf"))) continue;
      out() << "FAILED: the last run logged " << line << '\n';
      cleanLastRun = false;
    }
    if (refused) out() << "FAILED: a start was refused (exit status 2)\n";
    if (last == KillTest::kCrashed) out() << "FAILED: the last run crashed\n";
    const int landed = std::accumulate(killedIn.begin(), killedIn.end(), 0);
    out() << "kills landed: " << landed << " of " << kills << " (";
    for (std::size_t phase = 0; phase < kPhaseCount; ++phase) {
      out() << (phase > 0 ? ", " : "") << kPhases[phase].name << ' ' << killedIn[phase];
    }
    out() << ")\n";
    // Runs that all ended before their kill moments prove nothing about surviving a kill.
    if (landed == 0) out() << "FAILED: no run was killed\n";
    const bool ok = test.check() && cleanLastRun && !refused && !crashed && last != 2 && last != KillTest::kCrashed &&
                    landed > 0;
    out() << (ok ? "PASSED" : "FAILED") << ": " << landed << " kills survived (seed " << seed << ")\n";
    if (!ok && !parser.isSet(QStringLiteral("keep"))) temporary.setAutoRemove(false);
    if (!ok) out() << "the folder stays: " << folder << '\n';
    return ok ? 0 : 1;
  } catch (const zamo::Error& e) {
    out() << "FAILED: " << e.description() << " (seed " << seed << ")\n";
    temporary.setAutoRemove(false);
    return 1;
  }
}
