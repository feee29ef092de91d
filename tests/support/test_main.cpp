#include <gtest/gtest.h>

#include <QCoreApplication>

// Every test executable gets an application object, so event loops, timers and QProcess work.
// Windows, where a test creates any, stay offscreen.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
