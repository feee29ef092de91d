#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>

#include <cmath>
#include <vector>

#include "foundation/clock.h"
#include "support/ftp_peer.h"
#include "transfer/ftp_client.h"
#include "transfer/order_reader_fixture.h"

namespace zamo::test {

// Sets the last change of `file` to `seconds` before the program's clock (clock.h) reads now; a
// negative value lies after it.
inline void setChangedBefore(const QString& file, double seconds) {
  const QDateTime now = clock().now();  // a naive value: the wall-clock reading
  QFile handle(file);
  ASSERT_TRUE(handle.open(QIODevice::ReadWrite)) << file.toStdString();
  ASSERT_TRUE(handle.setFileTime(QDateTime(now.date(), now.time()).addMSecs(-std::llround(seconds * 1000)),
                                 QFileDevice::FileModificationTime));
}

// Appends bytes to `file` and gives it back the last change it had: only its size tells.
inline void growKeepingTime(const QString& file, const QByteArray& bytes) {
  const QDateTime changed = QFileInfo(file).lastModified();
  QFile handle(file);
  ASSERT_TRUE(handle.open(QIODevice::Append)) << file.toStdString();
  ASSERT_EQ(handle.write(bytes), bytes.size());
  ASSERT_TRUE(handle.flush());
  ASSERT_TRUE(handle.setFileTime(changed, QFileDevice::FileModificationTime));
}

// A shop's program that writes order files in pieces under their final names, as the program's
// clock (clock.h) runs: file k's first piece is due kStagger * (k - count + 1) ms after the writer
// was made (so every file has begun by then), each further piece `pauseMs` later. A piece due is
// written when the program lets events run (a timer), or when writeDue is called; the file then
// gets the piece's due time on the writer's own clock, which runs `clockOffsetMs` ahead of the
// program's (behind when negative) and tells time in steps of `stepMs` (1 ms exact, 2000 as a
// FAT-formatted share). A file found missing before its last piece was taken too early: the rest of
// its order is lost, as its real writer's would be.
class PieceWriter {
 public:
  static constexpr qint64 kStagger = 400;
  // Names and whole contents of the files to write.
  using Files = QList<std::pair<QString, QByteArray>>;

  // Writes `files` orders of its own, "order-1.xml" and on.
  PieceWriter(const QString& folder, int files, int pieces, qint64 pauseMs, qint64 clockOffsetMs = 0, qint64 stepMs = 1)
      : PieceWriter(folder, ownOrders(files), pieces, pauseMs, clockOffsetMs, stepMs) {}

  PieceWriter(const QString& folder, const Files& files, int pieces, qint64 pauseMs, qint64 clockOffsetMs = 0,
              qint64 stepMs = 1)
      : m_folder(folder), m_pieces(pieces), m_pauseMs(pauseMs), m_offsetMs(clockOffsetMs), m_stepMs(stepMs),
        m_startSteady(clock().steadyMilliseconds()), m_startWall(QDateTime(clock().now().date(), clock().now().time())) {
    const qsizetype count = files.size();
    for (qsizetype k = 0; k < count; ++k) m_files.push_back({files[k].first, files[k].second, kStagger * (k - count + 1), 0});
    QObject::connect(&m_timer, &QTimer::timeout, [this] { writeDue(); });
    m_timer.start(0);
    writeDue();
  }

  void writeDue() {
    const qint64 now = clock().steadyMilliseconds() - m_startSteady;
    for (File& file : m_files) {
      while (file.written < m_pieces && file.firstDue + file.written * m_pauseMs <= now) {
        const qint64 due = file.firstDue + file.written * m_pauseMs;
        const QString path = QDir(m_folder).filePath(file.name);
        if (file.written > 0 && !QFileInfo::exists(path)) {
          m_lost << file.name;
          file.written = m_pieces;
          break;
        }
        QFile out(path);
        const qsizetype size = file.bytes.size();
        const QByteArray piece = file.bytes.mid(size * file.written / m_pieces, size * (file.written + 1) / m_pieces -
                                                                                     size * file.written / m_pieces);
        if (!out.open(QIODevice::Append) || out.write(piece) != piece.size() || !out.flush()) {
          ADD_FAILURE() << "cannot write " << path.toStdString();
          return;
        }
        const qint64 stamp = m_startWall.addMSecs(due + m_offsetMs).toMSecsSinceEpoch();
        out.setFileTime(QDateTime::fromMSecsSinceEpoch(stamp - stamp % m_stepMs), QFileDevice::FileModificationTime);
        ++file.written;
      }
    }
  }

  bool finished() const {
    for (const File& file : m_files) {
      if (file.written < m_pieces) return false;
    }
    return true;
  }
  // The files found missing before their last piece.
  const QStringList& takenEarly() const { return m_lost; }
  // Expects the writer done, no file taken before its last piece (its order would be lost), and
  // each order whole under its name in `folder`, beside nothing else.
  void expectEveryOrderWholeIn(const QString& folder) const {
    EXPECT_TRUE(finished());
    EXPECT_TRUE(m_lost.isEmpty()) << "taken before their last piece: " << m_lost.join(u' ').toStdString();
    QStringList names;
    for (const File& file : m_files) {
      names << file.name;
      EXPECT_EQ(readBytes(QDir(folder).filePath(file.name)), file.bytes) << file.name.toStdString();
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), names);
  }

 private:
  struct File {
    QString name;
    QByteArray bytes;
    qint64 firstDue;  // ms after the start, on the steady counter
    int written;      // pieces written
  };

  static Files ownOrders(int count) {
    Files files;
    for (int k = 0; k < count; ++k) {
      const QString name = QStringLiteral("order-%1.xml").arg(k + 1);
      files.append({name, QStringLiteral("<OLWebOrder><TransactionID>%1</TransactionID>%2</OLWebOrder>")
                              .arg(name, QString(40 + 7 * k, u'x'))
                              .toUtf8()});
    }
    return files;
  }

  QString m_folder;
  int m_pieces;
  qint64 m_pauseMs;
  qint64 m_offsetMs;
  qint64 m_stepMs;
  qint64 m_startSteady;
  QDateTime m_startWall;
  std::vector<File> m_files;
  QStringList m_lost;
  QTimer m_timer;
};

// A shop's program that reserves a file's space before it writes it, as the program's clock
// (clock.h) runs from the moment the writer was made, which must be a whole second: 50 ms on it
// writes the file at its final size in blanks, at 500 ms the first half of the content over them
// and at 2,400 ms the rest. A look at the file right after the blanks shares its second with the
// first half, and the rest comes more than two seconds after that look. Each write gives the file
// its due time, in steps of `stepMs` (1 ms exact, 2000 as a FAT-formatted share); a write due is
// made when the program lets events run (a timer), or when writeDue is called. A file found
// missing before the last write was taken too early: the rest of its order is lost.
class InPlaceWriter {
 public:
  InPlaceWriter(const QString& path, const QByteArray& content, qint64 stepMs = 1)
      : m_path(path), m_content(content), m_stepMs(stepMs), m_startSteady(clock().steadyMilliseconds()),
        m_startWall(QDateTime(clock().now().date(), clock().now().time())) {
    EXPECT_EQ(m_startWall.time().msec(), 0) << "the writer's times must begin on a whole second";
    QObject::connect(&m_timer, &QTimer::timeout, [this] { writeDue(); });
    m_timer.start(0);
  }

  void writeDue() {
    static constexpr qint64 kDue[] = {50, 500, 2400};
    const qint64 now = clock().steadyMilliseconds() - m_startSteady;
    for (; m_written < 3 && kDue[m_written] <= now; ++m_written) {
      if (m_written > 0 && !QFileInfo::exists(m_path)) {
        m_takenEarly = true;
        m_written = 3;
        return;
      }
      QFile out(m_path);
      const qsizetype half = m_content.size() / 2;
      const bool written =
          m_written == 0 ? out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                               out.write(QByteArray(m_content.size(), ' ')) == m_content.size()
                         : out.open(QIODevice::ReadWrite) && out.seek(m_written == 1 ? 0 : half) &&
                               out.write(m_written == 1 ? m_content.left(half) : m_content.mid(half)) > 0;
      if (!written || !out.flush()) {
        ADD_FAILURE() << "cannot write " << m_path.toStdString();
        return;
      }
      const qint64 stamp = m_startWall.addMSecs(kDue[m_written]).toMSecsSinceEpoch();
      out.setFileTime(QDateTime::fromMSecsSinceEpoch(stamp - stamp % m_stepMs), QFileDevice::FileModificationTime);
    }
  }

  bool finished() const { return m_written == 3; }
  bool takenEarly() const { return m_takenEarly; }

 private:
  QString m_path;
  QByteArray m_content;
  qint64 m_stepMs;
  qint64 m_startSteady;
  QDateTime m_startWall;
  int m_written = 0;
  bool m_takenEarly = false;
  QTimer m_timer;
};

// The log and extended log of OrderReaderTest (its fake clock included), a fresh FTP client, an FTP
// peer started by each test, and a local folder "local" in the temp folder.
class FtpTest : public OrderReaderTest {
 protected:
  FtpTest() {
    resetFtpClientState();
    QDir().mkpath(localDir());
  }
  ~FtpTest() override { resetFtpClientState(); }

  void startPeer(const FtpFaults& faults = {}) { ASSERT_TRUE(peer.start(faults)) << peer.error().toStdString(); }

  std::int16_t connect(const char* user = FtpPeer::kFull, bool passive = true) {
    return FTPConnect(peer.server(), QString::fromLatin1(user), QString::fromLatin1(FtpPeer::kPassword), passive, true,
                      QString(), QString(), QString());
  }

  QString localDir() const { return path(QStringLiteral("local")); }
  // Every file in the local folder, hidden ones included, sorted.
  QStringList localFiles() const { return QDir(localDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
  QString localPath(const QString& name) const { return QDir(localDir()).filePath(name); }

  QStringList tracesStartingWith(const QString& prefix) const { return traceMessages().filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(prefix))); }

  FtpPeer peer;
};

}  // namespace zamo::test
