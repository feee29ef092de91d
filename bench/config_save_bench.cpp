// Saving a configuration of about 3,000 keys from the configuration window: every export profile
// of each kind and every upload folder set. Prints the wall time of each save and how many times
// the file was written (the folder watched with inotify: a finished write shows as one file
// moved into place, or one file closed after writing where it is written in place). Target: one
// write per save, and well under a second; a writer that rewrites the file key by key writes it
// some 3,000 times and takes tens of seconds.
//
//   config_save_bench [--saves N]
#include <sys/inotify.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "foundation/configuration.h"
#include "foundation/program_info.h"
#include "foundation/run_state.h"
#include "shell/configeditor/config_save.h"
#include "shell/configeditor/config_window.h"

namespace {

QByteArray configuration() {
  QByteArray text =
      "[Interface]\r\nOLDB=OLDemo\r\nOLMandant=1\r\nOLUser=demo\r\nOLPassword=geheim\r\n"
      "ShopRoot=https://shop.example/\r\n\r\n[SellOrderImport]\r\nXMLDir={ZAMOROOT}/orders\r\n"
      "OLFirstDebNo=10000\r\nXMLHTTPAddress={SHOPROOT}/orders.php\r\n";
  const auto exportSection = [&text](const char* section, int count) {
    text += QByteArray("\r\n[") + section + "]\r\n";
    for (int n = 1; n <= count; ++n) {
      const QByteArray k = QByteArray::number(n);
      text += "DataCfgFile" + k + "={ZAMOROOT}/cfg/p" + k + ".cfg\r\nExportFile" + k + "=/srv/out/p" + k +
              "_$date$.csv\r\nExportFormat" + k + "=CSV\r\nXMLEncoding" + k + "=UTF-8\r\nDelimiterCSV" + k +
              "=;\r\nTextSeperatorCSV" + k + "=\"\r\nXSLFile" + k + "=\r\nReplacePatternsFile" + k +
              "=\r\nArchiveFile" + k + "=/archiv/p" + k + ".csv\r\n";
    }
  };
  exportSection("CustomerExport", 100);
  exportSection("ProductExport", 110);
  exportSection("OrderStatusExport", 100);
  text += "\r\n[DataUpload]\r\n";
  for (int n = 1; n <= 100; ++n) {
    const QByteArray k = QByteArray::number(n);
    text += "DataDir" + k + "={ZAMOROOT}/up" + k + "\r\nZIPFilenameData" + k + "=d" + k + ".zip\r\nRemoteDir" + k +
            "=/remote/" + k + "\r\n";
  }
  return text;
}

// The writes of the file `name` that finished in the watched folder since the last call (writing a
// temporary file beside it counts only once it is renamed into place).
int finishedWrites(int watch, const QByteArray& name) {
  int writes = 0;
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    const ssize_t length = read(watch, buffer, sizeof buffer);
    if (length <= 0) return writes;
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if ((event->mask & (IN_MOVED_TO | IN_CLOSE_WRITE)) && event->len > 0 && name == event->name) ++writes;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int saves = 5;
  const QStringList arguments = QCoreApplication::arguments();
  const qsizetype option = arguments.indexOf(QStringLiteral("--saves"));
  if (option > 0 && option + 1 < arguments.size()) saves = arguments[option + 1].toInt();

  QTemporaryDir dir;
  zamo::setProgramFolderOverride(dir.path());
  const QString file = dir.filePath(QStringLiteral("ZAMO.INI"));
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly) || out.write(configuration()) < 0) return 2;
  out.close();
  zamo::gsINIFile = file;
  zamo::gbReadConfiguration();

  zamo::configeditor::frmConfigList window;
  window.BuildConfigList();
  const int watch = inotify_init1(IN_NONBLOCK);
  inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(), IN_MOVED_TO | IN_CLOSE_WRITE);

  for (int i = 1; i <= saves; ++i) {
    QElapsedTimer timer;
    timer.start();
    const bool saved = zamo::configeditor::SaveConfig(window);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    const int writes = finishedWrites(watch, QByteArrayLiteral("ZAMO.INI"));
    QFile written(file);
    written.open(QIODevice::ReadOnly);
    const qsizetype keys = written.readAll().count('=');
    std::printf("config_save: save %d %s, %lld keys in the file, %.1f ms, file written %d time(s)\n", i,
                saved ? "ok" : "FAILED", static_cast<long long>(keys), ms, writes);
  }
  close(watch);
  return 0;
}
