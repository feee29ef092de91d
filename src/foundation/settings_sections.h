#pragma once

#include <vector>

#include "foundation/settings_registry.h"

namespace zamo {

// The entries of each section in reading order (one file per section group).
std::vector<SettingKey> interfaceSettings();
std::vector<SettingKey> sellOrderImportSettings();
// Each with its profile 1 alias step where the section has one.
std::vector<SettingKey> customerExportSettings();
std::vector<SettingKey> productExportSettings();
std::vector<SettingKey> orderStatusExportSettings();
std::vector<SettingKey> dataUploadSettings();
std::vector<SettingKey> plentySettings();

// The loader's check of the required settings, run right after [SellOrderImport]: one error-file
// line with code -2 for each missing setting.
SettingKey requiredSettingsCheck();

}  // namespace zamo
