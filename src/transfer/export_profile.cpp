/*
 * Passes DataCfgFile anew on each call, so an option follows the path the profile holds then.
 */
#include "transfer/export_profile.h"

#include "transfer/data_config_file.h"

namespace zamo {

bool ExportProfile::archiveOption() const { return dataConfigOption(DataCfgFile, QStringLiteral("ARCHIV")); }

bool ExportProfile::noHeaderOption() const { return dataConfigOption(DataCfgFile, QStringLiteral("NOHEADER")); }

}  // namespace zamo
