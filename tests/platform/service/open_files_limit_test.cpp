// The program's start raises its soft limit of open files to the hard limit.
#include "platform/service/open_files_limit.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>

namespace zamo::service {
namespace {

TEST(OpenFilesLimitTest, TheSoftLimitRisesToTheHardLimit) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  ASSERT_NE(saved.rlim_max, RLIM_INFINITY) << "Linux sets no unlimited hard limit of open files";
  rlimit low = saved;
  low.rlim_cur = std::min<rlim_t>(512, saved.rlim_max / 2);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);

  const OpenFilesLimit raised = raiseOpenFilesLimit();
  rlimit now{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &now), 0);
  EXPECT_TRUE(raised.failure.isEmpty()) << raised.failure.toStdString();
  EXPECT_EQ(now.rlim_cur, saved.rlim_max);
  EXPECT_EQ(raised.soft, saved.rlim_max);
  EXPECT_EQ(raised.hard, saved.rlim_max);

  // At the hard limit already: nothing to do, nothing failed.
  EXPECT_TRUE(raiseOpenFilesLimit().failure.isEmpty());
  setrlimit(RLIMIT_NOFILE, &saved);
}

}  // namespace
}  // namespace zamo::service
