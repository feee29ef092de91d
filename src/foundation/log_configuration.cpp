/*
 * Writes a block of labelled lines to the current log from the settings held in cfg, plus version,
 * INI path and one run-state flag. Each setting is looked up by section and key in the settings
 * registry, turned into text and handed to WriteLog behind a fixed German label. A setting without
 * a value still gets its line with nothing behind the label; only the numbered post-commands are
 * left out when empty.
 */
#include "foundation/log_configuration.h"

#include "foundation/log.h"
#include "foundation/program_info.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/settings_registry.h"

namespace zamo {
namespace {

// A setting's value as the summary shows it; the empty text for a key the registry lacks.
QString valueOf(const char* section, const char* key, int profile = 0) {
  const SettingKey* entry = findSetting(QString::fromLatin1(section), QString::fromLatin1(key));
  return entry ? settingText(*entry, cfg, profile) : QString();
}

// The two false arguments keep the line out of the list and send it to the normal log, not only to
// the extended one. The label comes first in the message, so a value that itself begins "FEHLER:"
// is not counted as an error.
void line(const char* label, const QString& value) {
  WriteLog(gsLogFile, QString::fromUtf8(label) + value, false, false);
}

QString yesNo(bool value, const char* yes, const char* no) { return QString::fromUtf8(value ? yes : no); }

}  // namespace

void LogConfiguration() {
  const ProgramVersion version = programVersion();
  line("ZAMO-Version:                          ", QStringLiteral("Version V%1.%2 Build: %3")
                                                      .arg(version.major)
                                                      .arg(version.minor)
                                                      .arg(version.build));
  line("Konfigurationsdatei:                   ", gsINIFile);
  line("Konfiguration: Shopname:               ", valueOf("Interface", "Shopname"));
  line("Konfiguration: ShopID:                 ", valueOf("Interface", "ShopID"));
  line("Konfiguration: Datenbank:              ", valueOf("Interface", "OLDB"));
  line("Konfiguration: Mandant:                ", valueOf("Interface", "OLMandant"));
  line("Konfiguration: Benutzer:               ", valueOf("Interface", "OLUser"));
  // The number alone does not tell its unit; that comes from the run-state flag, so 5 reads "5
  // sek." or "5 min.".
  line("Konfiguration: Import-Intervall:       ",
       valueOf("Interface", "RepeatIntervalImport") + (gbRepeatIntervalImportSeconds ? " sek." : " min."));
  line("Konfiguration: Export-Intervall:       ", valueOf("Interface", "RepeatIntervalExport"));
  line("Konfiguration: Export-Startzeit:       ", valueOf("Interface", "StarttimeExport"));
  line("Konfiguration: Export-Intervall-Stock: ", valueOf("Interface", "RepeatIntervalExportStock"));
  line("Konfiguration: Export-Startzeit-Stock: ", valueOf("Interface", "StarttimeExportStock"));
  // Exactly the text "1" counts as true; any other text, and the empty text of an unknown key,
  // shows as "Falsch".
  line("Konfiguration: Third-Party-Client:     ",
       yesNo(valueOf("Interface", "UseThirdPartyClient") == u'1', "Wahr", "Falsch"));
  line("Konfiguration: Einmalkunde:            ",
       yesNo(valueOf("SellOrderImport", "UseOneCustomer") == u'1', "Ja", "Nein"));
  line("Konfiguration: Belegart:               ", valueOf("SellOrderImport", "OLDocType"));
  line("Konfiguration: Import HTTP-XML:        ", valueOf("SellOrderImport", "XMLHTTPAddress"));
  line("Konfiguration: Import FTP:             ", valueOf("SellOrderImport", "FTPAddress"));
  // Folder and file mask are joined for display only: with both empty the line shows a lone "/".
  line("Konfiguration: XML-Import-Dateimaske:  ",
       valueOf("SellOrderImport", "XMLDir") + u'/' + valueOf("SellOrderImport", "XMLFiles"));
  line("Konfiguration: XSL-Transformation:     ", valueOf("SellOrderImport", "XSLFile"));
  line("Konfiguration: Vorlage-Debitor:        ", valueOf("SellOrderImport", "OLTemplateDebNo"));
  line("Konfiguration: Neue Debitoren:         ", valueOf("SellOrderImport", "OLFirstDebNo"));
  line("Konfiguration: Upload-FTP-Adresse:     ", valueOf("DataUpload", "FTPAddress"));
  // The number goes to the registry lookup as the profile, and it is printed with the command, so
  // gaps stay visible: with only 1 and 4 set, the log shows 1 and 4.
  for (int n = 1; n <= 20; ++n) {
    const QString command = valueOf("DataUpload", "PostCommand", n);
    if (!command.isEmpty()) line("Konfiguration: PostCommand       ", QString::number(n) + ":    " + command);
    const QString stockCommand = valueOf("DataUpload", "PostCommandStock", n);
    if (!stockCommand.isEmpty()) {
      line("Konfiguration: PostCommand-Lager ", QString::number(n) + ":    " + stockCommand);
    }
  }
}

}  // namespace zamo
