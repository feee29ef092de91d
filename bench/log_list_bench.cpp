// The log list with many rows: 20,000 log lines added one by one to the shown log window, as the
// log writer adds them, with the window painted after every 100 lines (a run lets events run that
// often at most). Prints the processor time per line in the first, the middle and the last
// thousand and the time of one paint at the end. Target: a line costs the same at the end as at
// the start (a list with a widget per row grows faster than linear instead), and well under a
// millisecond. Processor time of this thread, not wall time, so that other work on the machine
// does not blur the figures.
//
//   log_list_bench [--rows N]
#include <time.h>

#include <QApplication>
#include <cstdio>

#include "shell/ui/log_list_model.h"
#include "shell/ui/log_window.h"

namespace {

double threadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int rows = 20000;
  const QStringList arguments = QCoreApplication::arguments();
  const qsizetype option = arguments.indexOf(QStringLiteral("--rows"));
  if (option > 0 && option + 1 < arguments.size()) rows = arguments[option + 1].toInt();
  constexpr int kBlock = 1000;
  constexpr int kPaintEvery = 100;

  zamo::ui::frmZAMO window;
  window.resize(1100, 720);
  window.show();
  QCoreApplication::processEvents();

  const QString time = QStringLiteral("03.02.26 09:05:07");
  double blockStart = threadMilliseconds();
  double first = 0;
  double middle = 0;
  double last = 0;
  for (int row = 1; row <= rows; ++row) {
    window.addLogRow(time, QStringLiteral("XML-Beleg importiert, Bestell-Nr: SHOP1%1, Beleg-Nr: %2").arg(row).arg(100000 + row));
    if (row % kPaintEvery == 0) QCoreApplication::processEvents();
    if (row % kBlock == 0) {
      const double perRow = (threadMilliseconds() - blockStart) / kBlock;
      if (row == kBlock) first = perRow;
      if (row == rows / 2 / kBlock * kBlock) middle = perRow;
      last = perRow;
      blockStart = threadMilliseconds();
    }
  }
  const double paintStart = threadMilliseconds();
  window.repaint();
  const double paint = threadMilliseconds() - paintStart;

  std::printf("log list: %d rows, processor time per added row\n", window.logList().rowCount());
  std::printf("  first thousand:  %.3f ms\n", first);
  std::printf("  middle thousand: %.3f ms\n", middle);
  std::printf("  last thousand:   %.3f ms (%.2f times the first)\n", last, first > 0 ? last / first : 0.0);
  std::printf("  one paint at the end: %.3f ms\n", paint);
  std::fflush(stdout);
  return 0;
}
