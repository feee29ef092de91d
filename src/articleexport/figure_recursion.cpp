/*
 * Keeps the recursive figure calculations from running in circles and turns their errors into a
 * log line and the figure 0. loggedFigure puts the article variant on the shared FigurePath
 * through a Step and runs compute; the Step's destructor takes it off again before a catch block
 * runs.
 */
#include "articleexport/figure_recursion.h"

#include "foundation/log.h"
#include "foundation/run_state.h"
#include "platform/text/letter_case.h"

namespace zamo {
namespace {

constexpr int kOutOfStackSpace = 28;

QString shownKey(const QString& articleNo, std::int32_t variantId) {
  return articleNo + QStringLiteral(" / ") + QString::number(variantId);
}

}  // namespace

PartListCycle::PartListCycle(const QStringList& path)
    : Error(kOutOfStackSpace, QStringLiteral("Stückliste enthält sich selbst: ") + path.join(QStringLiteral(" -> "))) {}

FigurePath::Step::Step(FigurePath& path, const QString& articleNo, std::int32_t variantId) : m_path(path) {
  const QString key = text::upperEachCharacter(articleNo) + u'/' + QString::number(variantId);
  if (path.m_keys.contains(key)) {
    const qsizetype first = path.m_keys.indexOf(key);
    // With X, A and B on the path, a second A gives "A / 0 -> B / 0 -> A / 0"; the lead-in X is
    // cut off.
    throw PartListCycle(path.m_shown.mid(first) << shownKey(articleNo, variantId));
  }
  path.m_keys.append(key);
  path.m_shown.append(shownKey(articleNo, variantId));
}

FigurePath::Step::~Step() {
  m_path.m_keys.removeLast();
  m_path.m_shown.removeLast();
}

double loggedFigure(FigurePath& path, const QString& articleNo, std::int32_t variantId, const QString& errorLead,
                    const std::function<double()>& compute) {
  // Has to be read before the Step below fills the path.
  const bool outermost = path.empty();
  auto fail = [&](const Error& error) {
    WriteLog(gsLogFile, errorLead + articleNo + QStringLiteral(" / ") + QString::number(variantId) + QStringLiteral("',") +
                            error.description());
    return 0.0;
  };
  try {
    FigurePath::Step step(path, articleNo, variantId);
    return compute();
  } catch (const PartListCycle& cycle) {
    // An inner call passes the cycle up, so the whole figure becomes 0 instead of a sum in which
    // one part counts as 0.
    if (!outermost) throw;
    return fail(cycle);
  } catch (const Error& error) {
    return fail(error);
  }
}

}  // namespace zamo
