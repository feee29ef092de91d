#include <gtest/gtest.h>

#include <QCoreApplication>

// Every test executable gets an application object, so event loops, timers and QProcess work.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
