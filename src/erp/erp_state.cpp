/*
 * Holds the Mandant of the current login and the ERP's global object, and puts all ERP state back
 * in one call.
 */
#include "erp/erp_state.h"

#include "erp/erp_hooks.h"
#include "erp/import_state.h"
#include "erp/order_field_hooks.h"
#include "platform/officeline/mandant.h"
#include "platform/officeline/ol_globals.h"
#include "platform/officeline/test_hooks.h"

namespace zamo {
namespace {

std::unique_ptr<ol::OLGlobals>& globalsHolder() {
  // A static inside the function is built on the first call, so it does not depend on the
  // initialisation order of source files.
  static std::unique_ptr<ol::OLGlobals> globals;
  return globals;
}

}  // namespace

std::shared_ptr<ol::Mandant> oMandant;

ol::OLGlobals& olGlobals() {
  auto& globals = globalsHolder();
  if (!globals) globals = std::make_unique<ol::OLGlobals>();
  return *globals;
}

void releaseOLGlobals() { globalsHolder().reset(); }

bool olGlobalsExist() { return globalsHolder() != nullptr; }

void resetErpState() {
  oMandant.reset();
  releaseOLGlobals();
  resetErpHooks();
  resetOrderFieldHooks();
  resetImportState();
  ol::resetTestHooks();
}

}  // namespace zamo
