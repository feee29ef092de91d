#include <gtest/gtest.h>

#include <QApplication>

// The window tests need a widget application; its windows stay on the offscreen platform, or on
// the one that the executable names in ZAMO_TEST_WINDOW_PLATFORM. Linked as an object of the test
// executable, this main is taken instead of the shared test main.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
#ifdef ZAMO_TEST_WINDOW_PLATFORM
  qputenv("QT_QPA_PLATFORM", ZAMO_TEST_WINDOW_PLATFORM);
#else
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
