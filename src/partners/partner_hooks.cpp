#include "partners/partner_hooks.h"

namespace zamo {
namespace {

PartnerHooks defaults() {
  PartnerHooks hooks;
  hooks.gsCreateRepresentative = [](QString&) { return QString(); };
  return hooks;
}

}  // namespace

PartnerHooks& partnerHooks() {
  static PartnerHooks hooks = defaults();
  return hooks;
}

void resetPartnerHooks() { partnerHooks() = defaults(); }

QString gsCreateRepresentative(QString& number) { return partnerHooks().gsCreateRepresentative(number); }

}  // namespace zamo
