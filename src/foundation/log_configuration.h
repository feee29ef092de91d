#pragma once

namespace zamo {

// Writes the summary of the main settings into gsLogFile, one WriteLog line per setting (not
// shown in the list): version, configuration file, shop, ERP login (never its password),
// schedule, import sources and folders, templates and the post-commands that are set. The start
// procedure calls it for each new log file.
void LogConfiguration();

}  // namespace zamo
