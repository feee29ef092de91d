#pragma once

#include "support/export_fixture.h"
#include "exports/customer_export_sql.h"

namespace zamo::test {

// An ExportTest for the customer export, with the demo's data configuration file at hand.
class CustomerExportTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    gbCustomerFreeSelect = false;
  }

  // The demo's customer data configuration file.
  static QString demoConfig() { return QStringLiteral(ZAMO_DEMO_CONFIG_DIR "/kunden.cfg"); }

  // Configures profile n of [CustomerExport].
  static void profile(int n, const QString& dataConfigFile, const QString& exportFile, const QString& format) {
    configureProfile(cfg.CustomerExport, n, dataConfigFile, exportFile, format);
  }
};

}  // namespace zamo::test
