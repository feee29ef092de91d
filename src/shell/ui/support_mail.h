#pragma once

#include <QString>

namespace zamo::ui {

// The support mail of the main window's menu: the log file, the configuration and the newest
// order files of the archive go to the support address (SupportEMailAddress) with the support
// mail settings of [Interface].
//
// The configuration goes as a copy from which every password value has been removed: the values
// of the registry's password keys and of every key whose name contains "Password" or "Passwort"
// (any letter case), in every section, are emptied; every other line stays as it was. The original file is
// never attached.

// The newest file matching "*.xml" in `folder` by last-change time (the first in the listing
// wins a tie), as a full path; empty when the folder holds none.
QString newestOrderFile(const QString& folder);

// Writes the copy of the configuration file `source` without password values to `target`
// (created readable by its owner only). False, with `error` set, when the source cannot be read or
// the copy cannot be written.
bool writeConfigurationWithoutPasswords(const QString& source, const QString& target, QString& error);

// Sends the support mail with `information` as its text: subject "ZAMO LOG-File von " +
// SupportInstallationName; attachments the current log file, the copy of the configuration file,
// the newest order file of XMLArchiveDir and of its subfolder "ERRORS" (each left out when there
// is none). Logs "Support-Files an Brightmoor senden, Status:" + status text + ", " + error text
// (shown in the list); a copy that cannot be made is left out with a warning line. True when the
// mail was sent.
bool SendSupportFiles(const QString& information);

}  // namespace zamo::ui
