#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>

#include "platform/module/shared_module.h"

struct ZamoPKModule;

namespace zamo {

// The file name of the product configurator module: "ZAMOPK" + major + minor (decimal digits,
// no leading zeros, no separator) + ".so".
QString configuratorModuleFileName(int major, int minor);

// What the program offers the configurator during one run (configurator_api.h, ZamoPKHost).
// A failing operation raises zamo::Error; the module receives its number and description.
class ConfiguratorHost {
 public:
  virtual ~ConfiguratorHost() = default;
  virtual int mandant() const = 0;
  virtual bool hasDocument() const = 0;
  virtual bool hasPosition() const = 0;
  virtual void execute(const QString& sql) = 0;
  virtual void appendPosition() = 0;
};

// Parameter lists of one run, indexed 0 to 99 (index 0 unused).
using ConfiguratorList = std::array<QString, 100>;

// One module object of a loaded configurator module. Every operation raises zamo::Error with the
// module's error number and description when the module reports an error ("Produktkonfigurator-
// Fehler" when it gives none). Owns the module: it is unloaded after the object was destroyed.
class ConfiguratorModule {
 public:
  // Loads the module at `absolutePath` and creates a module object (InitModule is the caller's
  // step). Raises zamo::Error kModuleNotLoaded when the file cannot be loaded, lacks an operation
  // or was built for another interface version, and the module's error when creating fails.
  static std::unique_ptr<ConfiguratorModule> load(const QString& absolutePath);
  ~ConfiguratorModule();
  ConfiguratorModule(const ConfiguratorModule&) = delete;
  ConfiguratorModule& operator=(const ConfiguratorModule&) = delete;

  void InitModule();
  // Runs one configuration; `message` receives the module's message, `ok` its answer.
  void RunConfigurator(ConfiguratorHost& host, const QString& application, const QString& module,
                       const QString& function, std::int16_t mode, const ConfiguratorList& names,
                       const ConfiguratorList& typeCodes, const ConfiguratorList& values, QString& message,
                       bool debug, bool& ok);
  bool StartDevelopment();
  bool IsDevelopmentRunning();
  bool EndDevelopment();
  bool IsPositionAppended();

 private:
  struct Api;
  ConfiguratorModule();

  SharedModule m_module;
  std::unique_ptr<Api> m_api;
  ZamoPKModule* m_object = nullptr;
};

}  // namespace zamo
