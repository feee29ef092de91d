#include "kill_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zamo::killtest {
namespace {

QFileInfoList logFiles(const QString& folder) {
  QFileInfoList files;
  for (const QFileInfo& file : QDir(folder).entryInfoList({QStringLiteral("ZAMO_*.LOG")}, QDir::Files)) {
    if (!file.fileName().endsWith(QLatin1String("_Extended.LOG"))) files.append(file);
  }
  return files;
}

}  // namespace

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
    const qsizetype end = added.lastIndexOf('\n') + 1;
    for (const QByteArray& line : added.left(end).split('\n')) {
      if (line.contains("FEHLER:")) m_errors.append(QString::fromLatin1(line.trimmed()));
      for (std::size_t phase = m_phase + 1; phase < kPhaseCount; ++phase) {
        if (!line.contains(kPhases[phase].marker)) continue;
        for (std::size_t passed = m_phase + 1; passed <= phase; ++passed) m_moments.reachedAt[passed] = elapsedMs;
        m_phase = phase;
      }
      if (kPhases[m_phase].step != nullptr && line.contains(kPhases[m_phase].step)) {
        m_moments.stepsAt[m_phase].append(elapsedMs);
      }
    }
    offset += end;
  }
}

}  // namespace zamo::killtest
