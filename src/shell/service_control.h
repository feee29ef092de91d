#pragma once

#include <QString>

#include "shell/start_procedure.h"

namespace zamo {

// The service of this configuration under systemd: installing and removing its unit from the
// main window's menu, and the service's start and end in the journal.
//
// The service is "ZAMO-" + ServiceName; its unit is named after it, escaped as systemd escapes
// unit names ("ZAMO-Shop\x20S\xc3\xbcd.service" for "Shop Süd"). The unit starts the program
// with the configuration file in use and "/Service", as the account that owns that file (the
// only one besides root that may read it), with the ZAMO_ROOT and ZAMO_OLSERVER_INI of the
// installing process. Windows-only machine settings that an installation there writes have no
// counterpart and are not written.

// "ZAMO-" + ServiceName: the service's name in boxes, log lines and the journal.
QString serviceDisplayName();

// The menu entry "&Installieren". As root: writes the unit into the unit folder and enables it,
// shows "Service-Installation erfolgreich!" with the service and "Das Programm wird beendet, der
// Service kann jetzt gestartet werden!", and ends the program (requestMainWindowClose). As
// another user: writes the unit into the program's folder, logs the commands that root runs to
// install it and shows them; the program goes on. A unit of that name already installed gives the
// box "Service-Installation fehlgeschlagen, evtl. Service bereits vorhanden oder keine
// Administrator-Berechtigung"; any other failure the box "FEHLER: Service-Installation (" + name
// + "), Status:" + number + ", " + description. After a failure nothing stays installed and the
// program goes on.
void ServiceInstall();

// The menu entry "&Deinstallieren". Does nothing while a run is in progress. As root: disables
// and removes the unit, shows "Service wurde erfolgreich deinstalliert!" with the service and
// "Das Programm wird beendet!", stops the service when it runs and ends the program. As another
// user: removes a unit file that an earlier installation left in the program's folder and, when
// the unit is installed, logs and shows the commands that remove it. Not installed: the box
// "Service-Deinstallation fehlgeschlagen, evtl. Service nicht vorhanden"; any other failure the
// box "FEHLER: Service-Deinstallation (" + name + "), Status:" + number + ", " + description.
void ServiceUninstall();

// Service mode: the journal's line on the service's start, with the configuration file.
void journalServiceStart();

// Service mode: the journal's line on the service's end: a notice for the restart, information
// for a stop, an error for a start that failed (the reason is in the error file).
void journalServiceEnd(ExitStatus status);

}  // namespace zamo
