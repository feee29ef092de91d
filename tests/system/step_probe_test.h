#pragma once

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include "kill_steps.h"
#include "platform/values/error.h"

namespace zamo::killtest {

// A probe run under the step library in a folder of the test's own, which m_watch watches. A
// fixture that derives sets up its places after this SetUp.
class StepProbeTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(m_folder.isValid());
    // The library reports the paths it sees, which are canonical.
    m_root = QFileInfo(m_folder.path()).canonicalFilePath();
  }

  // The steps the last run traced; a trace that cannot be read fails the test.
  QList<TracedStep> trace() const {
    try {
      return readTrace(m_watch.tracePath);
    } catch (const Error& error) {
      ADD_FAILURE() << error.description().toStdString();
      return {};
    }
  }

  QTemporaryDir m_folder;
  QString m_root;
  StepWatch m_watch;
};

}  // namespace zamo::killtest
