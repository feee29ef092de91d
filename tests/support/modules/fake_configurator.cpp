// A product configurator module for tests and the demo (platform/configurator/
// configurator_api.h). The function (Baustein) of a run chooses what it does:
// - "Anlegen": creates the article named by the parameter "Artikelnummer" (KHKArtikel and its
//   variant row, through the program's session) and answers "Artikel <number> konfiguriert";
// - "Anfuegen": the same, and appends the position to the document itself;
// - "Ablehnen": answers failure with "Konfiguration abgelehnt: <number>";
// - "Ausnahme": raises error 1001 "Konfigurator-Ausnahme";
// - anything else: answers success with what it received: "Mandant=<n> Beleg=<0|1>
//   Position=<0|1> Anwendung=<a> Modul=<m> Modus=<mode> Debug=<0|1> Parameter=<n:name:type:value,...>"
//   (only the filled parameters).
// The development environment stays open for three questions after it was started.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/configurator/configurator_api.h"

struct ZamoPKModule {
  bool initialised = false;
  bool appended = false;
};

namespace {

bool developmentOpen = false;
int developmentQuestions = 0;

char* copyText(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

std::string sqlText(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

// Runs a statement through the program; the program's error is handed on as the module's.
int execute(const ZamoPKHost* host, const std::string& sql, char** description) {
  char* hostError = nullptr;
  const int number = host->execute(host->context, sql.c_str(), &hostError);
  if (number != 0) {
    *description = copyText(hostError != nullptr ? hostError : "");
    host->free_text(hostError);
  }
  return number;
}

int createArticle(const ZamoPKHost* host, const std::string& articleNo, char** description) {
  const std::string mandant = std::to_string(host->mandant);
  if (const int error = execute(host,
                                "INSERT INTO KHKArtikel (Mandant, Artikelnummer, Bezeichnung1, Basismengeneinheit) VALUES (" +
                                    mandant + ", " + sqlText(articleNo) + ", 'Konfiguriert', 'Stk')",
                                description)) {
    return error;
  }
  return execute(host,
                 "INSERT INTO KHKArtikelVarianten (Mandant, Artikelnummer, AuspraegungID) VALUES (" + mandant + ", " +
                     sqlText(articleNo) + ", 0)",
                 description);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int zamo_pk_api_version(void) { return ZAMO_PK_API_VERSION; }

__attribute__((visibility("default"))) int zamo_pk_create(ZamoPKModule** module, char**) {
  *module = new ZamoPKModule;
  return 0;
}

__attribute__((visibility("default"))) void zamo_pk_destroy(ZamoPKModule* module) { delete module; }

__attribute__((visibility("default"))) int zamo_pk_init_module(ZamoPKModule* module, char**) {
  module->initialised = true;
  return 0;
}

__attribute__((visibility("default"))) int zamo_pk_run_configurator(
    ZamoPKModule* module, const ZamoPKHost* host, const char* application, const char* module_name,
    const char* function, int mode, const char* const* names, const char* const* type_codes,
    const char* const* values, char** message, int debug, int* ok, char** description) {
  if (!module->initialised) {
    *description = copyText("Modul nicht initialisiert");
    return 91;
  }
  module->appended = false;
  std::string articleNo;
  std::string parameters;
  for (int n = 1; n < ZAMO_PK_PARAMETER_COUNT; ++n) {
    if (values[n][0] == '\0') continue;
    if (std::strcmp(names[n], "Artikelnummer") == 0) articleNo = values[n];
    if (!parameters.empty()) parameters += ',';
    parameters += std::to_string(n) + ":" + names[n] + ":" + type_codes[n] + ":" + values[n];
  }
  const std::string what = function;
  if (what == "Ausnahme") {
    *description = copyText("Konfigurator-Ausnahme");
    return 1001;
  }
  if (what == "Ablehnen") {
    *ok = 0;
    *message = copyText("Konfiguration abgelehnt: " + articleNo);
    return 0;
  }
  if (what == "Anlegen" || what == "Anfuegen") {
    if (const int error = createArticle(host, articleNo, description)) return error;
    if (what == "Anfuegen") {
      char* hostError = nullptr;
      if (const int error = host->append_position(host->context, &hostError)) {
        *description = copyText(hostError != nullptr ? hostError : "");
        host->free_text(hostError);
        return error;
      }
      module->appended = true;
    }
    *ok = 1;
    *message = copyText("Artikel " + articleNo + " konfiguriert");
    return 0;
  }
  *ok = 1;
  *message = copyText("Mandant=" + std::to_string(host->mandant) + " Beleg=" + std::to_string(host->has_document) +
                      " Position=" + std::to_string(host->has_position) + " Anwendung=" + application +
                      " Modul=" + module_name + " Modus=" + std::to_string(mode) + " Debug=" + std::to_string(debug) +
                      " Parameter=" + parameters);
  return 0;
}

__attribute__((visibility("default"))) int zamo_pk_start_development(ZamoPKModule*, int* started, char**) {
  *started = developmentOpen ? 0 : 1;
  developmentOpen = true;
  developmentQuestions = 3;
  return 0;
}

__attribute__((visibility("default"))) int zamo_pk_is_development_running(ZamoPKModule*, int* running, char**) {
  if (developmentQuestions > 0) --developmentQuestions;
  if (developmentQuestions == 0) developmentOpen = false;
  *running = developmentOpen ? 1 : 0;
  return 0;
}

__attribute__((visibility("default"))) int zamo_pk_end_development(ZamoPKModule*, int* ended, char**) {
  *ended = 1;
  return 0;
}

__attribute__((visibility("default"))) int zamo_pk_is_position_appended(ZamoPKModule* module, int* appended, char**) {
  *appended = module->appended ? 1 : 0;
  return 0;
}

__attribute__((visibility("default"))) void zamo_pk_free_text(char* text) { std::free(text); }

}  // extern "C"
