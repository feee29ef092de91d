#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "platform/values/error.h"

namespace zamo {

// The figure functions walk part lists and production resources recursively, one full call per
// component. The ERP does not stop a part list from containing itself, directly or further down,
// so each walk keeps the article variants on its current path and refuses to enter one a second
// time: a cycle ends the walk with PartListCycle instead of recursing until the stack runs out.

// Raised when a walk meets an article variant that is already on its path. Number 28 (the
// runtime's "out of stack space", which the unguarded walk would end in); the description names the
// path, "Stückliste enthält sich selbst: A / 0 -> B / 0 -> A / 0".
class PartListCycle : public Error {
 public:
  explicit PartListCycle(const QStringList& path);
};

// The current path of one figure function's walk. Article numbers are compared ignoring letter
// case, as the ERP's keys are. Lives as long as the program; one instance per figure function.
class FigurePath {
 public:
  // Puts the article variant on the path for the lifetime of the step and takes it off again,
  // also when an error leaves the call. Raises PartListCycle (and changes nothing) when the
  // variant is on the path already.
  class Step {
   public:
    Step(FigurePath& path, const QString& articleNo, std::int32_t variantId);
    ~Step();
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

   private:
    FigurePath& m_path;
  };

  // True while no call of the walk is running: the call about to start is the outermost one.
  bool empty() const { return m_keys.isEmpty(); }

 private:
  QStringList m_keys;   // article number (upper case) + "/" + variant, outermost first
  QStringList m_shown;  // the same as written, for the error text
};

// One call of a figure that logs its own failures and gives 0 for them: runs compute with the
// article variant on the path. Any zamo::Error ends the call with the log line errorLead + article
// + " / " + variant + "'," + the error's description (errorLead ends with "Artikel '"), counted as an
// error, and 0. A cycle is reported once, by the outermost call of the walk: inner calls pass it on.
double loggedFigure(FigurePath& path, const QString& articleNo, std::int32_t variantId, const QString& errorLead,
                    const std::function<double()>& compute);

// The figure of an article without part list that keeps no stock.
inline constexpr double kNotStockKeptFigure = 999999.0;

}  // namespace zamo
