#pragma once

#include <QString>

namespace zamo {

// The program's folder without a trailing separator: the folder named by the environment variable
// ZAMO_ROOT when it is set (installed programs live in read-only folders), else the folder of the
// running executable. "{ZAMOROOT}" in configured values, the default configuration file, the error
// file and the fallback log folder all use it.
QString programFolder();

// Makes programFolder() return the given folder (tests); an empty text removes the override.
void setProgramFolderOverride(const QString& folder);

struct ProgramVersion {
  int major = 0;
  int minor = 0;
  int build = 0;
};

// The version the program was built as.
ProgramVersion programVersion();

// The program's copyright line, as the information dialog and the web interface show it.
QString programCopyright();

}  // namespace zamo
