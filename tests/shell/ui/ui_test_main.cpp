#include <gtest/gtest.h>

#include <QApplication>

// The window tests need a widget application; its windows stay on the offscreen platform. Linked
// as an object of the test executable, this main is taken instead of the shared test main.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
