/*
 * Wraps the C interface of the product configurator module in a C++ object. load opens the
 * library, binds its functions into Api and creates the module object; after that InitModule has
 * to come first, then runs and development calls in any number. During a run the module calls back
 * through a ZamoPKHost whose functions forward to the caller's ConfiguratorHost. Errors cross the
 * boundary as numbers with a text in both directions: exceptions of the host become numbers, and
 * numbers of the module become exceptions. Each side releases the texts it allocated itself.
 */
#include "platform/configurator/configurator_module.h"

#include <QByteArray>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/configurator/configurator_api.h"
#include "platform/values/error.h"

namespace zamo {

QString configuratorModuleFileName(int major, int minor) {
  return QStringLiteral("ZAMOPK") + QString::number(major) + QString::number(minor) + QStringLiteral(".so");
}

// The pointer types are taken from the declarations in configurator_api.h, so a changed signature
// there carries over to the calls here. The pointers are null until load has bound them.
struct ConfiguratorModule::Api {
  decltype(&zamo_pk_destroy) destroy = nullptr;
  decltype(&zamo_pk_init_module) initModule = nullptr;
  decltype(&zamo_pk_run_configurator) runConfigurator = nullptr;
  decltype(&zamo_pk_start_development) startDevelopment = nullptr;
  decltype(&zamo_pk_is_development_running) isDevelopmentRunning = nullptr;
  decltype(&zamo_pk_end_development) endDevelopment = nullptr;
  decltype(&zamo_pk_is_position_appended) isPositionAppended = nullptr;
  decltype(&zamo_pk_free_text) freeText = nullptr;
};

namespace {

// The description was allocated by the module, so the module's own free function travels with it;
// the program's free must not be used on it. The German text is the fallback when the module gives
// no description.
void check(int number, char* description, ModuleFreeText freeText) {
  checkModuleResult(number, description, freeText, QStringLiteral("Produktkonfigurator-Fehler"));
}

// --- The host's side of ZamoPKHost: errors of ours become numbers for the module.

char* hostText(const QString& text) {
  // Allocated with malloc because hostFreeText releases it with free. The extra byte copies the
  // terminating NUL that QByteArray keeps behind its data, so an empty text becomes a valid
  // one-byte "".
  const QByteArray bytes = text.toUtf8();
  char* copy = static_cast<char*>(std::malloc(static_cast<std::size_t>(bytes.size()) + 1));
  std::memcpy(copy, bytes.constData(), static_cast<std::size_t>(bytes.size()) + 1);
  return copy;
}

// Runs one callback step and turns its exceptions into an error number, since the module behind
// the C interface cannot handle C++ exceptions. The description is optional: a module that passes
// null gets the number alone.
template <typename Step>
int hostCall(char** description, Step step) {
  try {
    step();
    return 0;
  } catch (const Error& error) {
    if (description != nullptr) *description = hostText(error.description());
    // An Error with number 0 is reported as 1, because 0 would tell the module that the operation
    // worked.
    return error.number() != 0 ? error.number() : 1;
  } catch (const std::exception& error) {
    if (description != nullptr) *description = hostText(QString::fromLocal8Bit(error.what()));
    return 1;
  }
}

// The context is the ConfiguratorHost pointer that RunConfigurator put into the struct; the cast
// must match the type stored there.
int hostExecute(void* context, const char* sql, char** description) {
  return hostCall(description, [&] { static_cast<ConfiguratorHost*>(context)->execute(QString::fromUtf8(sql)); });
}

int hostAppendPosition(void* context, char** description) {
  return hostCall(description, [&] { static_cast<ConfiguratorHost*>(context)->appendPosition(); });
}

void hostFreeText(char* text) { std::free(text); }

// The list as the module reads it: pointers into `storage`, which must outlive the call.
std::vector<const char*> cList(const ConfiguratorList& list, std::vector<QByteArray>& storage) {
  // The pointers are collected only after the storage is complete, and the storage must not be
  // changed while they are in use. A null QString also yields a pointer to "", as the interface
  // demands, because constData does not return null.
  storage.clear();
  for (const QString& entry : list) storage.push_back(entry.toUtf8());
  std::vector<const char*> pointers;
  for (const QByteArray& bytes : storage) pointers.push_back(bytes.constData());
  return pointers;
}

}  // namespace

ConfiguratorModule::ConfiguratorModule() : m_api(std::make_unique<Api>()) {}

std::unique_ptr<ConfiguratorModule> ConfiguratorModule::load(const QString& absolutePath) {
  std::unique_ptr<ConfiguratorModule> loaded(new ConfiguratorModule);
  SharedModule& module = loaded->m_module;
  module.open(absolutePath, "zamo_pk_api_version", ZAMO_PK_API_VERSION);
  Api& api = *loaded->m_api;
  // The functions are bound before the object is created, so a library that lacks one is refused
  // while there is nothing to destroy. freeText must be known before create, whose error text may
  // need it.
  api.destroy = module.function<decltype(api.destroy)>("zamo_pk_destroy");
  api.initModule = module.function<decltype(api.initModule)>("zamo_pk_init_module");
  api.runConfigurator = module.function<decltype(api.runConfigurator)>("zamo_pk_run_configurator");
  api.startDevelopment = module.function<decltype(api.startDevelopment)>("zamo_pk_start_development");
  api.isDevelopmentRunning = module.function<decltype(api.isDevelopmentRunning)>("zamo_pk_is_development_running");
  api.endDevelopment = module.function<decltype(api.endDevelopment)>("zamo_pk_end_development");
  api.isPositionAppended = module.function<decltype(api.isPositionAppended)>("zamo_pk_is_position_appended");
  api.freeText = module.function<decltype(api.freeText)>("zamo_pk_free_text");
  const auto create = module.function<decltype(&zamo_pk_create)>("zamo_pk_create");
  char* description = nullptr;
  ZamoPKModule* object = nullptr;
  check(create(&object, &description), description, api.freeText);
  if (object == nullptr) throw Error(kModuleNotLoaded, absolutePath + QStringLiteral(": kein Modul-Objekt"));
  // Stored only after both checks, so that the destructor does not call destroy when creation has
  // failed.
  loaded->m_object = object;
  return loaded;
}

// The object is destroyed while the library is still loaded: this body runs before the members go,
// and m_module, declared first, goes last. Moving m_module behind the other members would change
// that order.
ConfiguratorModule::~ConfiguratorModule() {
  if (m_object != nullptr) m_api->destroy(m_object);
}

void ConfiguratorModule::InitModule() {
  char* description = nullptr;
  check(m_api->initModule(m_object, &description), description, m_api->freeText);
}

void ConfiguratorModule::RunConfigurator(ConfiguratorHost& host, const QString& application, const QString& module,
                                         const QString& function, std::int16_t mode, const ConfiguratorList& names,
                                         const ConfiguratorList& typeCodes, const ConfiguratorList& values,
                                         QString& message, bool debug, bool& ok) {
  // The struct and the byte lists live on this stack frame, so the module may use them only until
  // the call returns.
  ZamoPKHost cHost{};
  cHost.context = &host;
  cHost.mandant = host.mandant();
  cHost.has_document = host.hasDocument() ? 1 : 0;
  cHost.has_position = host.hasPosition() ? 1 : 0;
  cHost.execute = &hostExecute;
  cHost.append_position = &hostAppendPosition;
  cHost.free_text = &hostFreeText;
  std::vector<QByteArray> nameBytes, typeBytes, valueBytes;
  const std::vector<const char*> cNames = cList(names, nameBytes);
  const std::vector<const char*> cTypes = cList(typeCodes, typeBytes);
  const std::vector<const char*> cValues = cList(values, valueBytes);
  char* cMessage = nullptr;
  char* description = nullptr;
  int cOk = 0;
  // The temporary UTF-8 texts of the three names live until the end of this full expression, which
  // covers the whole call.
  const int number = m_api->runConfigurator(m_object, &cHost, application.toUtf8().constData(), module.toUtf8().constData(),
                                            function.toUtf8().constData(), mode, cNames.data(), cTypes.data(),
                                            cValues.data(), &cMessage, debug ? 1 : 0, &cOk, &description);
  // The message is taken over before the error check, so the caller receives it even when check
  // raises. In that case ok keeps the caller's value.
  message = takeModuleText(cMessage, m_api->freeText);
  check(number, description, m_api->freeText);
  ok = cOk != 0;
}

// This and the following queries share one pattern: the answer starts at 0, so a module that
// leaves it untouched counts as "no", and a reported error raises before the answer is read.
bool ConfiguratorModule::StartDevelopment() {
  char* description = nullptr;
  int started = 0;
  check(m_api->startDevelopment(m_object, &started, &description), description, m_api->freeText);
  return started != 0;
}

bool ConfiguratorModule::IsDevelopmentRunning() {
  char* description = nullptr;
  int running = 0;
  check(m_api->isDevelopmentRunning(m_object, &running, &description), description, m_api->freeText);
  return running != 0;
}

bool ConfiguratorModule::EndDevelopment() {
  char* description = nullptr;
  int ended = 0;
  check(m_api->endDevelopment(m_object, &ended, &description), description, m_api->freeText);
  return ended != 0;
}

// The answer comes from the module alone; hostAppendPosition forwards the append and keeps no
// record of it.
bool ConfiguratorModule::IsPositionAppended() {
  char* description = nullptr;
  int appended = 0;
  check(m_api->isPositionAppended(m_object, &appended, &description), description, m_api->freeText);
  return appended != 0;
}

}  // namespace zamo
