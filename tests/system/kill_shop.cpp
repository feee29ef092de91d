/*
 * Scripts a local shop's answers and later sorts its request log by them. start() hands the shop a
 * list of steps and keeps their statuses in m_status; accepted() looks up each logged request's
 * step there, so both lists must keep the same order.
 */
#include "kill_shop.h"

#include <algorithm>

#include "kill_support.h"

namespace zamo::killtest {

void KillShop::start(bool failing, int failingSteps, const QString& orderFolder) {
  QList<test::ShopStep> steps;
  const int count = failing ? std::max(1, failingSteps) : 1;
  for (int step = 0; step < count; ++step) {
    test::ShopStep answer;
    // With failingSteps 8, steps 2 and 7 answer 503; with 2 or fewer, none does.
    if (failing && step % 5 == 2) {
      answer.status = 503;
      answer.reason = QStringLiteral("Service Unavailable");
    }
    steps.append(answer);
  }
  // Requests beyond the script get its last step: "200 OK".
  steps.append(test::ShopStep{});
  // Without the clear, a second start would leave the old script's statuses in front.
  m_status.clear();
  for (const test::ShopStep& step : steps) m_status.append(step.status);
  if (!m_shop.start(steps, test::ScriptedShop::Transport::Http, orderFolder)) {
    throw PeerStartError(1, QStringLiteral("the scripted shop did not start: ") + m_shop.error());
  }
}

qsizetype KillShop::received() const {
  const QList<test::ShopRequest> requests = m_shop.requests();
  return std::count_if(requests.begin(), requests.end(),
                       [](const test::ShopRequest& request) { return request.path.startsWith(QLatin1String("/status?")); });
}

QList<test::ShopRequest> KillShop::accepted(qsizetype from) const {
  QList<test::ShopRequest> answered;
  const QList<test::ShopRequest> requests = m_shop.requests();
  for (qsizetype i = from; i < requests.size(); ++i) {
    // A step outside m_status counts as 200, like the script's last step.
    const test::ShopRequest& request = requests[i];
    // A request at whose arrival the shop killed the program got no answer.
    if (!request.challenged && request.answered && m_status.value(request.step, 200) == 200) answered.append(request);
  }
  return answered;
}

}  // namespace zamo::killtest
