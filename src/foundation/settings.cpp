/*
 * Defines the settings object and the unit flag beside it.
 */
#include "foundation/settings.h"

namespace zamo {

Settings cfg;
bool gbRepeatIntervalImportSeconds = false;

}  // namespace zamo
