#include "shell/export_hooks.h"

#include "foundation/log.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"

namespace zamo {
namespace {

// Whether the export would run profile n of the section: both its data configuration file and its
// export file are set.
template <typename Section>
bool configured(const Section& section, int n) {
  return n >= 1 && n <= Section::kProfiles && !section.DataCfgFile[n].isEmpty() && !section.ExportFile[n].isEmpty();
}

bool unavailable(bool wouldWork, const char* what) {
  if (wouldWork) logNotAvailable(QString::fromUtf8(what));
  return false;
}

ExportHooks defaults() {
  ExportHooks hooks;
  hooks.ArtExport = [](bool stock) {
    return unavailable(configured(cfg.ProductExport, stock ? kFirstStockProfile : 1),
                       stock ? "Artikel-Export Lager-Update" : "Artikel-Export");
  };
  return hooks;
}

}  // namespace

ExportHooks& exportHooks() {
  static ExportHooks hooks = defaults();
  return hooks;
}

void resetExportHooks() { exportHooks() = defaults(); }

}  // namespace zamo
