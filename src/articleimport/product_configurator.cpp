/*
 * Connects an order position with a configurator module loaded from the program folder.
 * PKConfigureArticle loads the module through PKInit and hands over to PKRun, which collects the
 * parameters, runs the module and releases it; a BridgeHost made for that run gives the module
 * access to the ERP session, the document and the position. PKDevelop instead keeps a module open
 * for its development window. The loaded module and the flag read by PKPositionAppended are shared
 * state: PKRun needs a loaded module and leaves none behind when it returns.
 */
#include "articleimport/product_configurator.h"

#include <QFile>

#include "erp/erp_state.h"
#include "erp/lookup_support.h"
#include "foundation/configuration.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/process_utils.h"
#include "foundation/program_info.h"
#include "foundation/run_state.h"
#include "platform/configurator/configurator_module.h"
#include "platform/db/connection.h"
#include "platform/officeline/document.h"
#include "platform/officeline/document_position.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_database.h"
#include "platform/values/error.h"
#include "transfer/order_fields.h"

namespace zamo {
namespace {

// Set by PKInit, emptied by PKRun and taken out by PKDevelop while its window is open.
std::unique_ptr<ConfiguratorModule> oPKModule;
bool gbPKPositionAppended = false;

// The runtime's error for a call on an object that is not there.
// How long the development loop waits between two questions to the module.
constexpr int kDevelopmentPollMs = 100;

void log(const QString& text) { WriteLog(gsLogFile, text, true); }

QString iniValue(const QString& section, const QString& key) { return gsReadINI(pkIniFile(), section, key); }

// The position element, else the [section] key of ZAMOPK.INI.
QString elementOrKey(const QString& element, const QString& section, const QString& key) {
  const QString value = posElement(element);
  return isGiven(value) ? value : iniValue(section, key);
}

// What the module may do with the ERP session, the document and the position of one run.
class BridgeHost : public ConfiguratorHost {
 public:
  // Either argument may be null: hasDocument and hasPosition tell the module so, and
  // appendPosition raises. The document is borrowed and must outlive the run; ownership of the
  // position is shared.
  BridgeHost(ol::Document* document, std::shared_ptr<ol::DocumentPosition> position)
      : m_document(document), m_position(std::move(position)) {}

  int mandant() const override { return oMandant ? oMandant->number() : 0; }
  bool hasDocument() const override { return m_document != nullptr; }
  bool hasPosition() const override { return m_position != nullptr; }
  void execute(const QString& sql) override { mandantDatabase().connection().executeOneStatement(sql); }
  void appendPosition() override {
    if (m_document == nullptr || m_position == nullptr) {
      throw Error(errors::kObjectNotSet, QStringLiteral("Kein Beleg oder keine Belegposition übergeben"));
    }
    // append reports a refusal by its result; it is turned into an Error here with the document's
    // first error text, so that the call does not end as if the position were in.
    if (!m_document->positions().append(m_position)) {
      throw Error(errors::kObjectNotSet, m_document->errors().item(1));
    }
  }

 private:
  ol::Document* m_document;
  std::shared_ptr<ol::DocumentPosition> m_position;
};

}  // namespace

QString pkIniFile() { return programFolder() + QStringLiteral("/ZAMOPK.INI"); }

QString pkModuleFile() {
  const ProgramVersion version = programVersion();
  return programFolder() + u'/' + configuratorModuleFileName(version.major, version.minor);
}

bool PKConfigureArticle(ol::Document* document, const std::shared_ptr<ol::DocumentPosition>& position) {
  log(QStringLiteral("PK: Produktkonfiguration für Artikel: '") + posElement(QStringLiteral("ArticleNo")) + u'\'');
  if (!PKInit(true)) return false;
  return PKRun(document, position);
}

bool PKInit(bool logIt) {
  const QString file = pkModuleFile();
  if (!QFile::exists(file)) {
    if (logIt) log(QStringLiteral("WARNUNG: PK: ZAMO-Produktkonfigurator-Modul nicht gefunden"));
    return false;
  }
  // The old module goes before the new one is loaded, from what may be the same file; should the
  // load raise, no stale module is left behind.
  oPKModule.reset();
  oPKModule = ConfiguratorModule::load(file);
  oPKModule->InitModule();
  if (logIt) log(QStringLiteral("PK: Initialisierung OK"));
  return true;
}

void PKReadParameters(QString& application, QString& module, QString& function, std::int16_t& mode,
                      PKList& elementNames, PKList& names, PKList& typeCodes, PKList& values, bool& debug) {
  const QString defaults = QStringLiteral("Default");
  const QString parameters = QStringLiteral("Parameters");
  application = elementOrKey(QStringLiteral("PKApplication"), defaults, QStringLiteral("Anwendung"));
  module = elementOrKey(QStringLiteral("PKModule"), defaults, QStringLiteral("Modul"));
  function = elementOrKey(QStringLiteral("PKFunction"), defaults, QStringLiteral("Baustein"));
  mode = oConvertHelper.toInt(Variant(iniValue(defaults, QStringLiteral("KonfigMode"))));
  debug = oConvertHelper.toBool(Variant(iniValue(defaults, QStringLiteral("Debug"))));
  for (std::size_t n = 1; n < values.size(); ++n) {
    const QString number = QString::number(n);
    elementNames[n] = iniValue(parameters, QStringLiteral("PKParXMLNodeName") + number);
    // The INI names the position element that holds the value; PKParValue steps in when no element
    // is named or the position does not give it.
    QString value = elementNames[n].isEmpty() ? QString() : posElement(elementNames[n]);
    if (!isGiven(value)) value = iniValue(parameters, QStringLiteral("PKParValue") + number);
    // Cleared rather than skipped, so that name, type and value of an unused parameter are empty
    // together, whatever the lists held before.
    if (!isGiven(value)) {
      names[n].clear();
      typeCodes[n].clear();
      values[n].clear();
      continue;
    }
    // With the value "240" for parameter 2 and neither name nor type given, the module receives
    // the name "2", the type "S" and the value "240".
    values[n] = value;
    names[n] = elementOrKey(QStringLiteral("PKParName") + number, parameters, QStringLiteral("PKParName") + number);
    if (!isGiven(names[n])) names[n] = number;
    typeCodes[n] = elementOrKey(QStringLiteral("PKParType") + number, parameters, QStringLiteral("PKParType") + number);
    if (!isGiven(typeCodes[n])) typeCodes[n] = QStringLiteral("S");
  }
}

bool PKRun(ol::Document* document, const std::shared_ptr<ol::DocumentPosition>& position) {
  QString application, module, function;
  std::int16_t mode = 0;
  bool debug = false;
  PKList elementNames, names, typeCodes, values;
  PKReadParameters(application, module, function, mode, elementNames, names, typeCodes, values, debug);
  log(QStringLiteral("PK: Start Produktkonfigurator"));
  log(QStringLiteral("PK: Anwendung:") + application + QStringLiteral(", Modul:") + module + QStringLiteral(", Baustein:") +
      function);
  if (debug) log(QStringLiteral("PK: Aufruf im Debug-Modus"));
  // Cleared before the module is used, so that a run that raises or reports a failure does not
  // show the result of an earlier one.
  gbPKPositionAppended = false;
  if (!oPKModule) throw Error(errors::kObjectNotSet, QStringLiteral("Produktkonfigurator-Modul nicht geladen"));
  BridgeHost host(document, position);
  QString message;
  bool ok = false;
  oPKModule->RunConfigurator(host, application, module, function, mode, names, typeCodes, values, message, debug, ok);
  if (ok) {
    log(QStringLiteral("PK: ") + message);
    if (oPKModule->IsPositionAppended()) {
      log(QStringLiteral("PK: Artikel-Position wurde durch PK an Beleg angefügt"));
      gbPKPositionAppended = true;
    }
  } else {
    log(QStringLiteral("FEHLER: PK: ") + message);
  }
  log(QStringLiteral("PK: Ende Produktkonfigurator"));
  oPKModule.reset();
  return ok;
}

void PKDevelop() {
  // Pending events run during the loop below, and one of them may ask for a configurator run or
  // for the environment again: the loop keeps its own module object, and a second request only
  // hears that the environment is open.
  static bool developing = false;
  if (developing) {
    log(QStringLiteral("PK: Entwicklungsumgebung läuft bereits"));
    return;
  }
  if (!oPKModule && !PKInit(true)) return;
  // Taken out of oPKModule so that a PKInit or PKRun started from DoEvents works on another object
  // and cannot destroy the one whose window is open.
  std::unique_ptr<ConfiguratorModule> module = std::move(oPKModule);
  // Runs on return and on an Error alike. The module goes back only when no other is loaded by
  // then; otherwise the newer one stays and this one is destroyed with the function.
  struct Restore {
    std::unique_ptr<ConfiguratorModule>& module;
    ~Restore() {
      developing = false;
      if (!oPKModule) oPKModule = std::move(module);
    }
  } restore{module};
  developing = true;
  if (module->StartDevelopment()) {
    log(QStringLiteral("PK: Start Entwicklungsumgebung"));
  } else {
    log(QStringLiteral("PK: Entwicklungsumgebung läuft bereits"));
  }
  // The environment is a window of the module: the program stays responsive while it is open,
  // and asks again only after a short pause rather than keeping a processor busy.
  do {
    DoEvents();
    oConvertHelper.pause(kDevelopmentPollMs);
  } while (module->IsDevelopmentRunning());
  if (module->EndDevelopment()) {
    log(QStringLiteral("PK: Entwicklungsumgebung beendet"));
    log(QString(70, u'-'));
  }
}

bool PKPositionAppended() { return gbPKPositionAppended; }

// A module that PKDevelop holds in its loop is not reached by this and can return to oPKModule
// when the loop ends.
void resetProductConfigurator() {
  oPKModule.reset();
  gbPKPositionAppended = false;
}

}  // namespace zamo
