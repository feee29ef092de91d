#pragma once

// What the benchmarks of whole runs share: a fresh embedded ERP with the demo company, a program
// configuration logged in to it, and a run of each case in a child process of its own, so that the
// program-wide state of one case never meets the next.
#include <unistd.h>
#include <sys/wait.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <map>

class QTemporaryDir;

#include "platform/db/connection.h"
#include "platform/values/error.h"

namespace zamo::bench {

// Writes the bytes to the file, replacing it; raises zamo::Error when that fails.
void writeFile(const QString& path, const QByteArray& bytes);

// Sets up the program in the folder `root` (with the subfolders orders, archive/ERRORS and logs):
// a catalogue with one database holding the demo company (demo/erp/company-demo.sql of
// `sourceDir`), a configuration ZAMO.INI for it whose [SellOrderImport] section ends with
// `sellOrderImport` (INI lines, CR LF), loaded; then the forced login and the start-up's database
// update scripts. Returns the company database. Raises zamo::Error when a step fails.
db::Connection startProgram(const QString& root, const QString& sourceDir, const QString& sellOrderImport);

// Takes up, in a fresh process, the program that startProgram set up in `root`: its folder, its
// configuration ZAMO.INI as the file now reads, and the forced login. Raises zamo::Error when a
// step fails.
void resumeProgram(const QString& root);

// One gbImport, timed: its wall time in seconds and the SQL statements it sent (statementCount of
// the database layer).
struct ImportFigures {
  double seconds = 0;
  double statements = 0;
};
ImportFigures timedImport();

// Logs out and returns the error lines the program logged. With any, says so on stderr and keeps
// `dir`, which holds the log.
int endProgram(QTemporaryDir& dir);

// Adds `count` articles B000001 ... with a base variant (EAN 40 and eleven digits of the number,
// product number P-<n>), manufacturer number H-<n>, the supplier 70000's order number S-<n> and a
// price in VK1; the product number field registered and indexed as installations keep it.
void addCatalogue(db::Connection& company, int count);

// The start of a bulk statement over the numbers 1 ... count: "WITH RECURSIVE n(i) AS (...) ", to
// be followed by an INSERT ... SELECT ... FROM n.
QString numberedRows(int count);

// Reads the "--name value" pairs of the command line into the numbers named; other names are
// passed over.
void readOptions(const QStringList& args, const std::map<QString, int*>& options);
// The same for texts.
void readOptions(const QStringList& args, const std::map<QString, QString*>& options);

// The figures of a case: `run` in a child process, its result sent back through a pipe. Figures
// must be trivially copyable. Raises zamo::Error when the child fails.
template <class Figures>
Figures inChild(const std::function<Figures()>& run) {
  int channel[2];
  if (pipe(channel) != 0) throw Error(1, QStringLiteral("pipe failed"));
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    Figures figures{};
    try {
      figures = run();
    } catch (const Error& e) {
      std::fprintf(stderr, "%s\n", qPrintable(e.description()));
      _exit(1);
    }
    const bool sent = write(channel[1], &figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
    _exit(sent ? 0 : 1);
  }
  close(channel[1]);
  Figures figures{};
  const bool read = ::read(channel[0], &figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0) throw Error(1, QStringLiteral("a case failed"));
  return figures;
}

}  // namespace zamo::bench
