/*
 * Follows the log files of a run as they grow and turns their lines into moments, errors, flags
 * and a current phase. The constructor notes where each file ends, and read() then hands on each
 * whole new line; readLine() handles the log's own lines and passes traces to readTrace(). Both
 * first let readPhase() move the phase on, since what a line means for order files and transfers
 * depends on it. The watch must be made before the run writes, or the run's first lines are
 * skipped as old ones.
 */
#include "kill_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace zamo::killtest {
namespace {

// The log's own lines in the extended log; the traces begin "Extended: ".
constexpr const char* kLogLine = "Standard: ";

// The order loop's markers (plain ASCII, like the phases').
constexpr const char* kFileLoad = "XML-Datei laden: ";
constexpr const char* kOrderBegin = "XML-Beleg Start";
constexpr const char* kStored = "wurde angelegt/gespeichert";
constexpr const char* kArchived[] = {"XML-Datei archiviert: ", "XML-Datei mit Fehlern archiviert"};

// The traces around the FTP transfers, by kind (Transfer).
constexpr const char* kTransferBegin[kTransferCount] = {"FTPPutDataFile-Start: ", "FTPPutMultiFiles-Start: "};
// Indexed by the values of Transfer, as the begin markers are, so the enum and both arrays must
// keep the same order.
constexpr const char* kTransferEnd[kTransferCount] = {"FTPPutDataFile-End: ", "FTPPutMultiFiles-End: "};
constexpr const char* kTraceLine = "Extended: ";
// The line that tells how a call of an archive's transfer went.
constexpr const char* kArchiveCallEnd = "(Aufruf:";
// The line of a status flag recorded (FlagLine).
constexpr const char* kFlagRecorded = "' aktualisiert auf ";
// The end of a line that names an output the program removed by its own rule, before the path.
constexpr const char* kRemoved = "entfernt: '";

template <std::size_t N>
bool containsAny(const QByteArray& line, const char* const (&markers)[N]) {
  for (const char* marker : markers) {
    if (line.contains(marker)) return true;
  }
  return false;
}

// Sorted by name, so that when there are several files their lines are read, and counted for
// phaseAfter(), in that order.
QFileInfoList logFiles(const QString& folder) {
  return QDir(folder).entryInfoList({QStringLiteral("ZAMO_*_Extended.LOG")}, QDir::Files, QDir::Name);
}

}  // namespace

const TransferMoments* PhaseMoments::transfer(Transfer kind) const {
  for (const TransferMoments& each : transfers) {
    if (each.kind == kind) return &each;
  }
  return nullptr;
}

// Counts through the files, taking each one's documents off the index: with 2 and 3 documents
// stored, index 3 becomes 1 in the second file. `file` is set only when a document is found.
const StoredDocument* PhaseMoments::storedDocument(int index, const OrderFileMoments** file) const {
  for (const OrderFileMoments& each : files) {
    if (index < each.stored.size()) {
      if (file != nullptr) *file = &each;
      return &each.stored[index];
    }
    index -= static_cast<int>(each.stored.size());
  }
  return nullptr;
}

// Lines already there belong to earlier runs and are passed over; a file that appears later has no
// offset yet and is read from 0.
LogWatch::LogWatch(const QString& folder) : m_folder(folder) {
  for (const QFileInfo& file : logFiles(m_folder)) m_offsets[file.fileName()] = file.size();
}

void LogWatch::read(qint64 elapsedMs) {
  for (const QFileInfo& file : logFiles(m_folder)) {
    QFile in(file.filePath());
    if (!in.open(QIODevice::ReadOnly)) continue;
    qint64& offset = m_offsets[file.fileName()];
    in.seek(offset);
    const QByteArray added = in.readAll();
    // Taken after the read: every line read was written before it.
    const qint64 wallMs = QDateTime::currentMSecsSinceEpoch();
    // Without a line feed this is 0, so nothing is read and the offset stays. With "ab\ncd" it is
    // 3: "ab" is read now, and "cd" again with its rest next time.
    const qsizetype end = added.lastIndexOf('\n') + 1;
    // Each line ends with a line feed: the piece after the last one is empty.
    QList<QByteArray> lines = added.left(end).split('\n');
    lines.removeLast();
    for (const QByteArray& line : lines) {
      readLine(line, elapsedMs, wallMs);
      // One entry for every line, even one of neither kind, because phaseAfter() looks up by line
      // count.
      m_phaseAfterLine.append(m_phase);
    }
    offset += end;
  }
}

void LogWatch::readLine(const QByteArray& line, qint64 elapsedMs, qint64 wallMs) {
  if (line.startsWith(kTraceLine)) {
    readTrace(line, elapsedMs);
    return;
  }
  if (!line.startsWith(kLogLine)) return;
  if (line.contains("FEHLER:")) m_errors.append(QString::fromLatin1(line.mid(qstrlen(kLogLine)).trimmed()));
  if (line.contains(kFlagRecorded)) {
    // The log is Windows-1252; the states' letters beyond ASCII read alike in Latin-1.
    static const QRegularExpression flag(
        QStringLiteral(R"(Beleg '(\d+-\d+)' aktualisiert auf (.+?)(?: \(ohne HTTP-Link\))?, Bestell-Nr: (.+)$)"));
    const QRegularExpressionMatch match = flag.match(QString::fromLatin1(line.trimmed()));
    // The pattern finds the state before the order id, while FlagLine holds them the other way
    // round.
    if (match.hasMatch()) m_flags.append({match.captured(1), match.captured(3), match.captured(2), wallMs});
  }
  if (const QByteArray text = line.trimmed(); text.endsWith('\'')) {
    if (const qsizetype at = text.lastIndexOf(kRemoved); at >= 0) {
      const qsizetype from = at + qstrlen(kRemoved);
      m_removed.append(QString::fromLatin1(text.mid(from, text.size() - 1 - from)));
    }
  }
  // Must come before the checks below: the line that opens the order phase is also the one that
  // begins its first file.
  readPhase(line, false, elapsedMs);
  if (const TransferMoments* open = transferring();
      open != nullptr && open->kind == Transfer::Archive && line.contains(kArchiveCallEnd)) {
    m_moments.transfers.last().endedAt = elapsedMs;
  }
  if (kPhases[m_phase].step != nullptr && line.contains(kPhases[m_phase].step)) {
    m_moments.stepsAt[m_phase].append(elapsedMs);
  }
  if (m_phase == kOrders) {
    QList<OrderFileMoments>& files = m_moments.files;
    if (line.contains(kPhases[kOrders].marker)) files.append(OrderFileMoments{});
    if (files.isEmpty()) return;
    OrderFileMoments& file = files.last();
    if (const qsizetype at = line.indexOf(kFileLoad); at >= 0) {
      file.name = QFileInfo(QString::fromLatin1(line.mid(at + qstrlen(kFileLoad)).trimmed())).fileName();
    } else if (line.contains(kOrderBegin)) {
      ++file.orders;
    } else if (line.contains(kStored)) {
      // The order was counted when it began, so its place is one less: the third order has place
      // 2.
      file.stored.append(StoredDocument{std::max(0, file.orders - 1), elapsedMs});
    } else if (containsAny(line, kArchived)) {
      file.archivedAt = elapsedMs;
    }
  }
}

// The phase only moves forward, so a marker seen again later changes nothing. Phases passed over
// get the same moment: from "orders" straight to "export", the two between are marked reached with
// it.
void LogWatch::readPhase(const QByteArray& line, bool trace, qint64 elapsedMs) {
  for (std::size_t phase = m_phase + 1; phase < kPhaseCount; ++phase) {
    if (kPhases[phase].traced != trace || !line.contains(kPhases[phase].marker)) continue;
    for (std::size_t passed = m_phase + 1; passed <= phase; ++passed) m_moments.reachedAt[passed] = elapsedMs;
    m_phase = phase;
  }
}

void LogWatch::readTrace(const QByteArray& line, qint64 elapsedMs) {
  readPhase(line, true, elapsedMs);
  if (line.contains("IsRunning=")) {
    static const QRegularExpression running(QStringLiteral(R"(IsRunning=(\d+) setzen)"));
    const QRegularExpressionMatch match = running.match(QString::fromLatin1(line));
    if (match.hasMatch()) m_runningCount = match.captured(1).toInt();
  }
  // The running count above is taken in any phase, transfers only during the upload.
  if (m_phase != kUpload) return;
  QList<TransferMoments>& transfers = m_moments.transfers;
  for (std::size_t kind = 0; kind < kTransferCount; ++kind) {
    if (line.contains(kTransferBegin[kind])) {
      transfers.append(TransferMoments{static_cast<Transfer>(kind), elapsedMs, -1});
    } else if (line.contains(kTransferEnd[kind]) && !transfers.isEmpty() &&
               transfers.last().kind == static_cast<Transfer>(kind) && transfers.last().endedAt < 0) {
      // Only a transfer still open is closed, so an archive already ended by its call's line keeps
      // that earlier moment.
      transfers.last().endedAt = elapsedMs;
    }
  }
}

// The pointer leads into the list of transfers, which a later read() may move. Once the phase has
// moved on, a transfer without an end no longer counts as open.
const TransferMoments* LogWatch::transferring() const {
  if (m_phase != kUpload || m_moments.transfers.isEmpty()) return nullptr;
  const TransferMoments& last = m_moments.transfers.last();
  return last.endedAt < 0 ? &last : nullptr;
}

// Looks only at the file begun last; an earlier one never shown archived is not reported.
const OrderFileMoments* LogWatch::storedNotArchived() const {
  if (m_phase != kOrders || m_moments.files.isEmpty()) return nullptr;
  const OrderFileMoments& file = m_moments.files.last();
  return !file.stored.isEmpty() && file.archivedAt < 0 ? &file : nullptr;
}

// A count beyond the lines read gives the last phase known: after three lines with phases 0, 0, 1,
// both 3 and 5 give 1.
std::size_t LogWatch::phaseAfter(int lines) const {
  if (lines <= 0 || m_phaseAfterLine.isEmpty()) return 0;
  return m_phaseAfterLine[std::min<qsizetype>(lines, m_phaseAfterLine.size()) - 1];
}

}  // namespace zamo::killtest
