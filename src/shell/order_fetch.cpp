#include "shell/order_fetch.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "foundation/clock.h"
#include "foundation/folder_files.h"
#include "foundation/log.h"
#include "foundation/process_utils.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "orderimport/last_order_id.h"
#include "platform/text/paths.h"
#include "platform/text/wildcard.h"
#include "platform/text/win1252.h"
#include "shell/import_commands.h"
#include "shell/import_run.h"
#include "shell/order_folder_look.h"
#include "transfer/ftp_client.h"
#include "transfer/ftp_order_download.h"
#include "transfer/http_client.h"
#include "transfer/plenty_connector.h"

namespace zamo {
namespace {

void log(const QString& message) { WriteLog(gsLogFile, message); }
void trace(const QString& message) { WriteLogExtended(gsLogFile, message); }

// The text in Windows-1252, each character the code page lacks as a character reference (a
// surrogate pair as the one character it stands for), so that an XML reader gets every character
// back where a plain conversion would leave "?".
QByteArray win1252WithCharacterReferences(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t ch = text[i].unicode();
    const int byte = text::win1252Byte(ch);
    if (byte >= 0) {
      bytes.append(static_cast<char>(byte));
      continue;
    }
    char32_t code = ch;
    if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
      code = QChar::surrogateToUcs4(ch, text[i + 1].unicode());
      ++i;
    }
    bytes += "&#" + QByteArray::number(static_cast<quint32>(code)) + ';';
  }
  return bytes;
}

// The fetched answer as the bytes of its order file. The order file reader reads a file as
// Windows-1252 unless it declares UTF-8, so a declared encoding must name the one written; a
// byte-order mark would become a reference in front of the declaration and is not content.
QByteArray orderFileBytes(QString answer) {
  if (answer.startsWith(QChar(0xFEFF))) answer.remove(0, 1);
  static const QRegularExpression declaredEncoding(QStringLiteral(R"(^(\s*<\?xml\s[^>]*?\bencoding\s*=\s*)(["'])[^"']*\2)"));
  const QRegularExpressionMatch match = declaredEncoding.match(answer);
  if (match.hasMatch()) {
    answer = match.captured(1) + match.captured(2) + QStringLiteral("windows-1252") + match.captured(2) +
             answer.mid(match.capturedEnd());
  }
  return win1252WithCharacterReferences(answer + QStringLiteral("\r\n"));
}

bool isNoOrdersAnswer(const QString& answer) {
  return answer.isEmpty() ||
         (!cfg.XMLHTTPNoOrdersText.isEmpty() && answer.contains(cfg.XMLHTTPNoOrdersText, Qt::CaseInsensitive));
}

void logFailedFetch(const HTTPAnswerStatus& status) {
  const QString kind = cfg.XMLHTTPWarningOnly ? QStringLiteral("WARNUNG: ") : QStringLiteral("FEHLER: ");
  const QString why = status.answered
                          ? QStringLiteral(", Status: ") + QString::number(status.code) + QStringLiteral(" - ") + status.reason
                          : QStringLiteral(", keine Antwort vom Server");
  log(kind + QStringLiteral("HTTP-XML Bestellungen abholen fehlgeschlagen") + why);
}

bool fetchesThroughConnector() {
  return cfg.SellOrderImport.XMLHTTPAddress.compare(QLatin1String("{PLENTY}"), Qt::CaseInsensitive) == 0;
}

// How the name of the fetch's answer file begins: its time stamp and ".XML" follow.
QString answerPrefix() { return fetchesThroughConnector() ? QStringLiteral("PLENTY_") : QStringLiteral("XMLHTTP_"); }

// Whether `name` is one FetchShopOrders gives the configured fetch's answer: the prefix, the
// twelve digits of its time stamp, maybe "_" and the number of freeFileName, ".XML".
bool hasAnswerName(const QString& name) {
  static const QRegularExpression rest(QStringLiteral("^[0-9]{12}(_[1-9][0-9]{0,3})?\\.XML$"));
  const QString prefix = answerPrefix();
  return name.startsWith(prefix) && rest.match(name.mid(prefix.size())).hasMatch();
}

// The names FetchShopOrders gave its answer files since the fetch stage began. A record kept in
// memory, not a guess from the name: this run's pickup copy may bring a file of the same name.
QSet<QString>& answersFetched() {
  static QSet<QString> names;
  return names;
}

OrderFileCopier& orderFileCopier() {
  static OrderFileCopier copier = copyToNewFile;
  return copier;
}

// Names each file taken into the order folder that no mask of the import run will ever list: it
// would lie there unnoticed for good. The masks are read once, at the first file.
class NeverListedWarning {
 public:
  void check(const QString& path) {
    if (!m_masks) m_masks = importFileMasks();
    const QString name = text::fileNameOf(path);
    for (const QString& mask : *m_masks) {
      if (text::wildcardMatch(mask, name)) return;
    }
    log(QStringLiteral("WARNUNG: Abgeholte Datei passt zu keiner Dateimaske des Imports (") + m_masks->join(QStringLiteral(", ")) +
        QStringLiteral(") und wird nie verarbeitet: ") + path);
  }

 private:
  std::optional<QStringList> m_masks;
};

// A pickup file left where it is for a later run, as a writer may still be at work on it: the
// reason in the extended log, and one plain line in the log, so that a run that took nothing says
// why without the extended log.
void leaveForLater(const QString& source, const QString& why) {
  trace(QStringLiteral("Dummy-FTP Datei wird noch nicht abgeholt, ") + why + QStringLiteral(" (wird evtl. noch geschrieben): ") +
        source);
  log(QStringLiteral("Dummy-FTP Datei wird erst beim nächsten Lauf abgeholt (wird evtl. noch geschrieben): ") + source);
}

// Marks a copied source as taken: deleted, or renamed with the prefix.
void markTaken(const QString& name) {
  const QString source = text::joinPath(cfg.FTPDir, name);
  if (cfg.FTPRenamePrefix.isEmpty()) {
    if (QFile::remove(source)) {
      trace(QStringLiteral("Dummy-FTP Datei nach Copy gelöscht ") + source);
    } else {
      log(QStringLiteral("FEHLER: Dummy-FTP Datei konnte nach Copy nicht gelöscht werden: ") + source);
    }
    return;
  }
  const QString renamed = text::joinPath(cfg.FTPDir, cfg.FTPRenamePrefix + name);
  std::error_code error;
  // rename replaces a file of the new name in one step, so the source never exists twice.
  std::filesystem::rename(source.toStdString(), renamed.toStdString(), error);
  if (error) {
    log(QStringLiteral("FEHLER: Dummy-FTP Datei konnte nach Copy nicht umbenannt werden: ") + source);
    return;
  }
  trace(QStringLiteral("Dummy-FTP Datei nach Copy unbenannt von ") + source + QStringLiteral(" nach ") + renamed);
}

enum class Copy { Whole, SourceChanged, Failed };

// Whole when the copy holds the whole source, which has not changed since `before`. Otherwise the
// copy is removed again and the source stays for a later run, since only a complete copy may cost
// the source: SourceChanged when the source changed meanwhile (a line names it as left), else
// Failed (an error line).
Copy copyIsWhole(const QString& source, const FileLook& before, const QString& copy) {
  const qint64 copied = QFileInfo(copy).size();
  const FileLook after = lookAtFile(source);
  if (after == before && copied == before.size) return Copy::Whole;
  if (!QFile::remove(copy)) {
    log(QStringLiteral("FEHLER: Dummy-FTP unvollständige Kopie konnte nicht entfernt werden: ") + copy);
    return Copy::Failed;
  }
  if (after != before) {
    leaveForLater(source, QStringLiteral("sie hat sich während des Kopierens geändert, die Kopie wurde wieder entfernt"));
    return Copy::SourceChanged;
  }
  log(QStringLiteral("FEHLER: Dummy-FTP FileCopy fehlgeschlagen: Kopie unvollständig (") + QString::number(copied) +
      QStringLiteral(" von ") + QString::number(before.size) + QStringLiteral(" Bytes), die Datei bleibt im Abholordner: ") +
      source);
  return Copy::Failed;
}

// What became of a pickup file in this run.
enum class CopyOutcome {
  Gone,     // it was no longer there
  Left,     // left for a later run, since its writer may still be at work on it
  Handled,  // copied, or not copied for another reason, which a line says
};

// Copies the file when this second look finds it as the first look did (`first`, taken at least
// `seconds` before). The file system's time is compared only with its own earlier reading, never
// with the program's clock: a share's clock may be wrong.
CopyOutcome copyOne(const QString& name, const FileLook& first, int seconds, NeverListedWarning& neverListed) {
  const QString source = text::joinPath(cfg.FTPDir, name);
  const QString target = text::joinPath(cfg.XMLDir, name);
  // A shop's program may still be writing the file: copied now, half an order would go on to the
  // import and the rest would be deleted with the source.
  const FileLook before = lookAtFile(source);
  if (!before.exists) return CopyOutcome::Gone;
  if (before.size != first.size || before.modified != first.modified) {
    leaveForLater(source, changedBetweenLooks(before.size != first.size, seconds));
    return CopyOutcome::Left;
  }
  trace(QStringLiteral("Dummy-FTP FileCopy von ") + source + QStringLiteral(" nach ") + target);
  if (QFileInfo::exists(target)) {
    log(QStringLiteral("WARNUNG: Dummy-FTP Datei nicht kopiert, im Bestellverzeichnis wartet noch eine Datei gleichen "
                       "Namens: ") +
        name);
    return CopyOutcome::Handled;
  }
  const FolderWrite copy = orderFileCopier()(source, cfg.XMLDir, name);
  if (!copy.ok) {
    log(QStringLiteral("FEHLER: Dummy-FTP FileCopy fehlgeschlagen: ") + copy.error);
    return CopyOutcome::Handled;
  }
  switch (copyIsWhole(source, before, copy.path)) {
    case Copy::Whole:
      break;
    case Copy::SourceChanged:
      return CopyOutcome::Left;
    case Copy::Failed:
      return CopyOutcome::Handled;
  }
  markTaken(name);
  neverListed.check(copy.path);
  return CopyOutcome::Handled;
}

// The pickup files not taken since a stop came: they stay for the next run.
void logStopped(qsizetype left) {
  log(QStringLiteral("Dummy-FTP: Abholen abgebrochen (Programmende oder STOP), ") +
      filesForNextRun(left, QStringLiteral("abgeholt")));
}

}  // namespace

void fetchOrders() {
  answersFetched().clear();
  if (runStopRequested()) return;
  if (!cfg.SellOrderImport.XMLHTTPAddress.isEmpty()) FetchShopOrders();
  const QString& ftpAddress = cfg.SellOrderImport.FTPAddress;
  // The shop's answer may have taken long; a stop given meanwhile fetches nothing more.
  if (ftpAddress.isEmpty() || runStopRequested()) return;
  if (ftpAddress.compare(QLatin1String("COPY"), Qt::CaseInsensitive) == 0) {
    CopyLocalOrderFiles();
  } else {
    downloadFtpOrders();
  }
}

void FetchShopOrders() {
  const QString& address = cfg.SellOrderImport.XMLHTTPAddress;
  if (address.isEmpty()) return;
  const QString fileName =
      answerPrefix() + clock().now().toString(QStringLiteral("ddMMyyHHmmss")) + QStringLiteral(".XML");
  QString answer;
  QString noOrdersLine;
  if (fetchesThroughConnector()) {
    log(QStringLiteral("PLENTY-Connector: Bestellungen abholen"));
    gbPlentyInit(true);
    noOrdersLine = QStringLiteral("PLENTY-Connector: keine neuen Bestellungen vorhanden");
    answer = GetOrders();
  } else {
    log(QStringLiteral("HTTP-XML-Dateien abholen"));
    const QString url = fillImportPlaceholders(address);
    noOrdersLine = QStringLiteral("HTTP-XML keine neuen Bestellungen vorhanden");
    HTTPAnswerStatus status;
    const bool fetched = XMLHTTPGet(url, cfg.XMLHTTPUser, cfg.XMLHTTPPassword, answer, true, &status);
    if (!fetched || !status.answered) {
      logFailedFetch(status);
      return;
    }
  }
  if (isNoOrdersAnswer(answer)) {
    log(noOrdersLine);
    return;
  }
  const FolderWrite written = writeNewFile(cfg.XMLDir, fileName, orderFileBytes(answer));
  if (!written.ok) {
    log(QStringLiteral("FEHLER: Abgeholte Bestellungen konnten nicht gespeichert werden: ") + written.error);
    return;
  }
  answersFetched().insert(text::fileNameOf(written.path));
}

bool isShopFetchAnswer(const QString& name) {
  if (!shopOrdersFetched()) return false;
  if (answersFetched().contains(name)) return true;
  // The name the fetch gives, and nothing else: a person's copy or a marketplace's file under any
  // other name must never move the fetch past the shop's orders. Not moving the key costs only a
  // fetch of orders already imported, which the run passes over.
  if (!hasAnswerName(name)) return false;
  // Written by this run, but not by its fetch: a pickup copy or a conversion under that name.
  return !wasWrittenWhole(text::joinPath(cfg.XMLDir, name));
}

void CopyLocalOrderFiles() {
  log(QStringLiteral("Dateien (Dummy-FTP) per COPY abholen (") + text::joinPath(cfg.FTPDir, cfg.FTPFilemask) + u')');
  if (isSameFolder(cfg.FTPDir, cfg.XMLDir)) {
    log(QStringLiteral("WARNUNG: Dummy-FTP: FTPDir ist das Bestellverzeichnis XMLDir, es werden keine Dateien kopiert"));
    return;
  }
  // The first look at each file; copyOne's look, after the one wait for all of them, is the second.
  FirstLook first;
  for (const QString& name : listFilesByMask(cfg.FTPDir, cfg.FTPFilemask)) {
    if (!cfg.FTPRenamePrefix.isEmpty() && name.startsWith(cfg.FTPRenamePrefix)) continue;
    first.add(name, text::joinPath(cfg.FTPDir, name));
  }
  const QList<std::pair<QString, FileLook>>& looked = first.files();
  if (looked.isEmpty()) return;
  const int seconds = first.seconds();
  if (!waitForSecondLook(seconds)) {
    logStopped(looked.size());
    return;
  }
  NeverListedWarning neverListed;
  int left = 0;
  bool handled = false;
  for (qsizetype i = 0; i < looked.size(); ++i) {
    const auto& [name, look] = looked[i];
    DoEvents();
    if (runStopRequested()) {
      logStopped(looked.size() - i);
      return;
    }
    switch (copyOne(name, look, seconds, neverListed)) {
      case CopyOutcome::Gone:
        break;
      case CopyOutcome::Left:
        ++left;
        break;
      case CopyOutcome::Handled:
        handled = true;
        break;
    }
  }
  // A run that took nothing says so in one line, beside the lines that name each file it left.
  if (left > 0 && !handled) {
    log(QStringLiteral("Dummy-FTP: keine Datei abholbereit, ") + filesForNextRun(left, QStringLiteral("abgeholt")));
  }
}

void setOrderFileCopier(OrderFileCopier copier) { orderFileCopier() = copier ? std::move(copier) : copyToNewFile; }

void downloadFtpOrders() {
  log(QStringLiteral("FTP-XML-Dateien abholen"));
  // What the download adds to the order folder is looked at for names the import never lists.
  const bool intoOrderFolder = isSameFolder(cfg.FTPDir, cfg.XMLDir);
  const QString anyName = QStringLiteral("*");
  const QStringList before = intoOrderFolder ? listFilesByMask(cfg.FTPDir, anyName) : QStringList();
  const SellOrderImportSettings& ftp = cfg.SellOrderImport;
  FTPGetOrders(ftp.FTPAddress, ftp.FTPUser, ftp.FTPPassword, ftp.FTPProxyAddress, ftp.FTPRemoteDir, cfg.FTPDir,
               cfg.FTPFilemask, cfg.FTPRenamePrefix, ftp.FTPProxyUser, ftp.FTPProxyPassword, ftp.FTPActiveMode);
  if (!intoOrderFolder) return;
  NeverListedWarning neverListed;
  for (const QString& name : listFilesByMask(cfg.FTPDir, anyName)) {
    if (!before.contains(name)) neverListed.check(text::joinPath(cfg.XMLDir, name));
  }
}

}  // namespace zamo
