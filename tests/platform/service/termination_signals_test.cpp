#include "platform/service/termination_signals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <csignal>
#include <vector>

namespace zamo::service {
namespace {

std::vector<int> g_earlier;
extern "C" void earlierHandler(int signalNumber) { g_earlier.push_back(signalNumber); }

// The handler does nothing but record; the call comes from the event loop, so code that reacts to
// a stop never runs in the middle of another step.
TEST(TerminationSignalsTest, ForwardsSignalsIntoTheEventLoop) {
  std::vector<int> received;
  {
    TerminationSignals signals([&received](int signalNumber) { received.push_back(signalNumber); });
    ASSERT_TRUE(signals.installed());
    std::raise(SIGTERM);
    std::raise(SIGINT);
    EXPECT_TRUE(received.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT}));
  }
  EXPECT_EQ(received.size(), 2u);
}

TEST(TerminationSignalsTest, PutsTheEarlierHandlersBack) {
  g_earlier.clear();
  std::signal(SIGTERM, earlierHandler);
  std::signal(SIGINT, earlierHandler);
  {
    int calls = 0;
    TerminationSignals signals([&calls](int) { ++calls; });
    std::raise(SIGTERM);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(g_earlier.empty());
  }
  std::raise(SIGTERM);
  std::raise(SIGINT);
  EXPECT_EQ(g_earlier, (std::vector<int>{SIGTERM, SIGINT}));
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
}

}  // namespace
}  // namespace zamo::service
