// The rows of the configuration window for [Interface] and [SellOrderImport]: captions, kinds and
// choice lists. The values come from the settings through the key registry, so each row shows the
// setting in effect (defaults applied, placeholders replaced, passwords in clear but masked).
#include <QLineEdit>
#include <initializer_list>

#include "configeditor/config_editor_hooks.h"
#include "configeditor/config_window.h"
#include "configeditor/erp_choice_lists.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/settings_registry.h"
#include "platform/values/error.h"

namespace zamo::configeditor {
namespace {

// The kind decides what addRows passes as options. YesNo and Choice give a "ComboList:=" text, Dir
// and File a "Type:=" text, and Text and Password leave it empty. Password differs from Text only
// in the masked flag handed to AddConfigItem.
enum class Kind { Text, Password, YesNo, Choice, Dir, File };

// One row of the table; a row without key ends a group.
struct Row {
  // Looked up in the registry under the section given to addRows, so the same key may stand in
  // both sections' tables. Keys are read as Latin-1, captions as UTF-8, so umlauts belong in
  // captions only.
  const char* key = nullptr;
  const char* caption = nullptr;
  // Being the default, it lets an entry of just key and caption become a plain text row.
  Kind kind = Kind::Text;
  const char* list = nullptr;     // the entries of a choice row
  const char* rowName = nullptr;  // where the row's name is not the key
};

// All members keep their defaults, so key is null, which is the one thing addRows tests to put a
// spacer here instead of a setting.
constexpr Row kGroupEnd{};

// Entries are separated by "|", and in each the stored value stands before the comma and the shown
// text after it. The values 1 and 0 match what shownSetting yields for a Yes/No setting, so "1"
// stands for Ja.
constexpr const char* kYesNo = "0,Nein|1,Ja";
// Goes into the value argument of a spacer row. The titled section headers pass an empty value
// there instead.
constexpr const char* kSpacerColour = "12832165";

const char* const kListA = "0,Keine|3,3 Mal|5,5 Mal|10,10 Mal";
// The values are seconds, as the row's caption says; 0 stands for no waiting time.
const char* const kListB = "0,Keine|30,alle 30s|60,alle 60s|180,alle 180s|300,alle 300s";
// The values are minutes, and 0 means that the import is only started by hand.
const char* const kListC =
    "0,Kein automatischer Import (manuell)|5,alle 5min|10,alle 10min|15,alle 15min|30,alle 30min|60,alle 60min|"
    "120,alle 120min";
// The values stay in minutes although the texts speak of hours: "alle 4h" is stored as 240 and
// "alle 24h" as 1440.
const char* const kListD =
    "0,Kein automatischer Export (manuell)|60,alle 1h|120,alle 2h|240,alle 4h|360,alle 6h|480,alle 8h|720,alle 12h|"
    "1440,alle 24h";
// Minutes throughout, also where the text changes from min to h: 30 is "alle 30min", 60 is "alle
// 1h".
const char* const kListE =
    "0,Kein automatischer Lager-Export (manuell)|5,alle 5min|10,alle 10min|15,alle 15min|30,alle 30min|60,alle 1h|"
    "120,alle 2h|240,alle 4h|360,alle 6h|480,alle 8h|720,alle 12h|1440,alle 24h";
const char* const kListF =
    "0,LOG-File nie als E-Mail senden|1,LOG-File als E-Mail senden bei Fehler|"
    "2,LOG-File nach jedem Import/Export als E-Mail senden";
// The first entry has nothing before its comma, so choosing "k.A." gives an empty value, not a
// text.
const char* const kListH = ",k.A.|Name1,Name1|Name2,Name2|Name3,Name3";
const char* const kListI =
    "0,Keine Prüfung|1,Prüfung und Adressupdate nur bei einer Debitorennummer sofern aktiviert|"
    "2,Prüfung und Adressupdate immer sofern aktiviert";
const char* const kListJ = "0,Keine Warnung|1,Warnung nur mit LOG-Eintrag|2,Warnung mit LOG-Eintrag und E-Mail";
// The values are sums of search flags added to the article number: 1 for EAN, 2 for
// Herstellernummer, 4 for Lieferanten-Artikelnummer, 8 for Varianten-Produktnummer. Thus 13 = 8 +
// 4 + 1 searches EAN, Lief.Art.-Nummer and Var.-Produktnummer. Keep 1 ahead of 10 to 15, because
// SetControlValue takes the first entry whose value begins with the one asked for.
const char* const kListK =
    "0,Suche nur über Artikelnummer|1,Artikelnummer + EAN-Nummer|2,Artikelnummer + Herstellernummer|"
    "3,Artikelnummer + EAN-Nummer + Herst-Nummer|4,Artikelnummer + Lieferanten-Artikelnummer|"
    "5,Artikelnummer + EAN-Nummer + Lief.Art.-Nummer|6,Artikelnummer + Herst-Nummer + Lief.Art.-Nummer|"
    "7,Artikelnummer + EAN-Nummer + Herst-Nummer + Lief.Art.-Nummer|"
    "8,Artikelnummer + Varianten-Produktnummer (KHKArtikelVarianten.USER_Produktnummer)|"
    "9,Artikelnummer + EAN-Nummer + Var.-Produktnummer|10,Artikelnummer + Herst-Nummer + Var.-Produktnummer|"
    "11,Artikelnummer + EAN-Nummer + Herst-Nummer + Var.-Produktnummer|"
    "12,Artikelnummer + Lief.Art.-Nummer + Var.-Produktnummer|"
    "13,Artikelnummer + EAN-Nummer + Lief.Art.-Nummer + Var.-Produktnummer|"
    "14,Artikelnummer + Herst-Nummer + Lief.Art.-Nummer + Var.-Produktnummer|"
    "15,Artikelnummer + EAN-Nummer + Herst-Nummer + Lief.Art.-Nummer + Var.-Produktnummer";

// Rows appear in the order given here. Where a fifth member is set, the row carries that name
// while the value still comes from the key: the setting UseReweClient is shown in the row
// "ReweClient", and GetControlValue finds it only under that row name. The list ends without
// kGroupEnd because addInterfaceRows adds the closing spacer itself.
const std::initializer_list<Row> kInterfaceRows{
    {"Shopname", "Shop-Name"},
    {"ShopID", "Shop-ID"},
    {"ShopRoot", "Shop-Adresse"},
    {"OLDB", "OL-Datenbank"},
    {"OLMandant", "OL-Mandant"},
    {"OLUser", "Benutzer/Login"},
    {"OLPassword", "Passwort", Kind::Password},
    {"UseThirdPartyClient", "Third-Party-Client", Kind::YesNo, nullptr, "ThirdPartyClient"},
    {"UseReweClient", "Rewe-Client", Kind::YesNo, nullptr, "ReweClient"},
    {"PermanentLogin", "Permanent eingeloggt bleiben", Kind::YesNo},
    {"OLLoginRetries", "Login Wiederholversuche", Kind::Choice, kListA},
    {"OLLoginRetryWait", "Wiederholungsversuch in s", Kind::Choice, kListB},
    kGroupEnd,
    {"RepeatIntervalImport", "Import-Intervall in min", Kind::Choice, kListC},
    {"ImportDays", "Import-Tage Belegimport (Mo-So)"},
    {"RepeatIntervalExport", "Export-Intervall in min", Kind::Choice, kListD},
    {"StarttimeExport", "Startzeit für Export"},
    {"ExportDays", "Export-Tage Datenexport (Mo-So)"},
    {"RepeatIntervalExportStock", "Lager-Export-Intervall in min", Kind::Choice, kListE},
    {"StarttimeExportStock", "Startzeit für Lager-Export"},
    {"ExportDaysStock", "Export-Tage Lagerexport (Mo-So)"},
    kGroupEnd,
    {"LOGEMailOption", "LOG-File per E-Mail senden", Kind::Choice, kListF},
    {"LOGEMailAddressReceiver", "Empfänger E-Mail-Adresse"},
    {"LOGEMailAddressSender", "Absender E-Mail-Adresse"},
    {"LOGEMailSMTPServer", "SMTP-Server"},
    {"LOGEMailSMTPUser", "SMTP-User-Login"},
    {"LOGEMailSMTPPassword", "SMTP-Passwort", Kind::Password},
    kGroupEnd,
    {"ServiceName", "Dienstname (ZAMO-...)"},
    {"ServiceRestartTime", "Uhrzeit für Dienst-Neustart"},
    kGroupEnd,
    {"XMLHTTPResolveTimeout", "HTTP DNS-Timeout (ms)"},
    {"XMLHTTPConnectTimeout", "HTTP Connect-Timeout (ms)"},
    {"XMLHTTPSendTimeout", "HTTP Send-Timeout (ms)"},
    {"XMLHTTPReceiveTimeout", "HTTP Receive-Timeout (ms)"},
    kGroupEnd,
    {"HTTPRequesterPort", "HTTP-Requester Port"},
    {"HTTPRequesterUser", "HTTP-Requester Benutzer/User"},
    {"HTTPRequesterPassword", "HTTP-Requester Passwort", Kind::Password},
    {"HTTPRequesterAutostart", "HTTP-Requester Autostart", Kind::YesNo},
    kGroupEnd,
    {"HTTPWebservicePort", "HTTP-Webservice Port"},
    kGroupEnd,
    {"ExtendedLogging", "Erweitertes LOG-File", Kind::YesNo},
};

// [SellOrderImport] up to its document type group, and from the group after it.
const std::initializer_list<Row> kSellOrderImportRowsBefore{
    {"PreCommand", "Kommando vor Import-Start"},
    {"PreCommandWait", "Wartezeit nach Kommando in s"},
    {"PreImportCommand", "Kommando vor Dateiimport"},
    {"PreImportCommandWait", "Wartezeit nach Kommando in s"},
    {"PostCommand", "Kommando nach Import"},
    {"PostCommandWait", "Wartezeit nach Kommando in s"},
    {"XMLHTTPAddress", "http-Adresse Beleg-Abholung"},
    {"XMLHTTPNoOrdersText", "Text 'Keine Bestellung'"},
    {"XMLHTTPUser", "http-User-Login", Kind::Text, nullptr, "XMLHTTPLogin"},
    {"XMLHTTPPassword", "http-Passwort", Kind::Password},
    {"XMLHTTPStatusChange", "http-Kommando 'In Bearbeitung'"},
    {"XMLHTTPStatusChangeDelivered", "http-Kommando 'Lieferung'", Kind::Text, nullptr, "XMLHTTPStatusChangesDelivered"},
    {"XMLHTTPStatusChangeInvoiced", "http-Kommando 'Abgeschlossen'", Kind::Text, nullptr, "XMLHTTPStatusChangesInvoiced"},
    {"XMLHTTPStatusChangeOPBalanced", "http-Kommando 'OP ausgeglichen'", Kind::Text, nullptr,
     "XMLHTTPStatusChangesOPBalanced"},
    {"XMLHTTPVKBelegUserFields", "Zusätzliche Beleg-Felder"},
    {"XMLHTTPKontokorrentUserFields", "Zusätzliche Kontokorrent-Felder"},
    kGroupEnd,
    {"FTPAddress", "FTP-Adresse Download"},
    {"FTPUser", "FTP-User-Login"},
    {"FTPPassword", "FTP-Passwort", Kind::Password},
    {"FTPProxyAddress", "FTP-Proxy-Adresse"},
    {"FTPProxyUser", "FTP-Proxy User-Login"},
    {"FTPProxyPassword", "FTP-Proxy Passwort", Kind::Password},
    {"FTPRemoteDir", "FTP-Remote-Verzeichnis"},
    {"FTPDir", "Download-Verzeichnis", Kind::Dir},
    {"FTPFilemask", "Datei-Maske für Download"},
    {"FTPRenamePrefix", "FTP Prefix für Datei umbenennen"},
    {"FTPActiveMode", "FTP Active Mode", Kind::YesNo},
    kGroupEnd,
    {"XMLDir", "Import-Verzeichnis", Kind::Dir},
    {"XMLArchiveDir", "Archiv-Verzeichnis", Kind::Dir},
    {"XMLLogDir", "LOG-Verzeichnis", Kind::Dir},
    {"XMLFiles", "Datei-Maske für Import"},
    {"XSLFile", "XSLT-Transformation", Kind::File},
    {"XMLUTF8Convert", "XML UTF-8 konvertieren zu ISO", Kind::YesNo},
    {"ReplacePatternsFile", "ReplacePatterns-Datei", Kind::File},
    {"XMLForceReplacePatterns", "ReplacePatterns-Aufruf generell", Kind::YesNo},
    {"ReplaceOrderConstantsFile", "ReplaceOrderConstants-Datei", Kind::File},
};

// Kept apart from the rows before it because OLDocType and OLPrintProcess stand between the two
// tables, and their choices are only known at run time, so they cannot be constant entries.
const std::initializer_list<Row> kSellOrderImportRowsAfter{
    {"NoDocImport", "Kein Belegimport", Kind::YesNo},
    {"NoNewCustomers", "Keine Neukunden", Kind::YesNo},
    {"UseOneCustomer", "Einmalkunde verwenden", Kind::YesNo},
    {"UseLastOpenVorID", "Auftrag in letzten off. Vorgang", Kind::YesNo},
    {"UpdateCustomerData", "Adressen aktualisieren", Kind::YesNo},
    {"UpdateContactData", "Ansprechpartner aktualisieren", Kind::YesNo},
    {"ContactXMLNode", "XML-Knoten Ansprechpartner", Kind::Choice, kListH},
    {"OLTemplateDebNo", "Vorlage Kundennummer Inland"},
    {"OLTemplateDebNoEU", "Vorlage Kundennummer EU"},
    {"OLTemplateDebNoOther", "Vorlage Kundennummer Drittland"},
    {"OLFirstDebNo", "Nummernkreis Kundenanlage Inland"},
    {"OLFirstDebNoEU", "Nummernkreis Kundenanlage EU"},
    {"OLFirstDebNoOther", "Nummernkreis Kundenanlage Drittland"},
    {"SaveDeliveryAddress", "Lieferanschriften speichern", Kind::YesNo},
    {"OLDebNoRangeProofing", "Debitorennummernbereich prüfen", Kind::Choice, kListI},
    {"TaxationWarning", "Besteuerung abweichend Warnung", Kind::Choice, kListJ},
    {"ParkOnError", "Beleg parken bei Fehler", Kind::YesNo},
    {"TaxFromDeliveryAddress", "Besteuerung nach Lieferanschrift", Kind::YesNo},
    {"AddressRecognition", "Adressen-Suche 1"},
    {"AddressRecognition2", "Adressen-Suche 2"},
    {"AddressRecognition3", "Adressen-Suche 3"},
    kGroupEnd,
    {"ProductImportKorvent", "Artikelimport aus Procurement", Kind::YesNo},
    {"ProductImportXML", "Artikelimport aus XML", Kind::YesNo},
    {"ProductImportXMLTemplateArtNo", "Vorlage-Artikelnummer XML-Import"},
    {"ProductGroupImportXML", "Artikelgruppenimport aus XML", Kind::YesNo},
    {"UpdateProductData", "Artikeldaten aktualisieren", Kind::YesNo},
    {"ProductNoFormat", "Artikelnummern-Format prüfen", Kind::YesNo},
    {"ProductSearchOption", "Artikelsuche", Kind::Choice, kListK},
    {"ProductSearchFilter", "Artikel-Such-Filter Import/Update"},
};

// Builds the form that ConfigRow::options expects for a choice box, for example
// "ComboList:=0,Nein|1,Ja".
QString comboOption(const QString& list) { return QStringLiteral("ComboList:=") + list; }

// The setting in effect as the row shows it: numbers in decimal, Yes/No as "1" or "0". An import
// interval read in seconds shows its unit, so that it is not taken for minutes.
QString shownSetting(const QString& section, const QString& key) {
  // A key that the registry does not know in this section raises error 5. Called from addRows this
  // costs only the one row; the direct calls in addSellOrderImportRows have no such guard, so
  // there the error goes up to the caller.
  const SettingKey* entry = findSetting(section, key);
  if (!entry) throw Error(5, QStringLiteral("Unbekannter Konfigurationsschlüssel: ") + key);
  QString text = settingText(*entry, cfg);
  if (key == QLatin1String("RepeatIntervalImport") && gbRepeatIntervalImportSeconds) text += u's';
  return text;
}

// Turns one table into window rows in table order. The section only serves to find the settings;
// it is not shown, so the caller adds the titled header first.
void addRows(frmConfigList& window, const QString& section, std::initializer_list<Row> rows) {
  for (const Row& row : rows) {
    // Handled before the lookup, since a group end has no key to look up.
    if (!row.key) {
      window.AddConfigItem(QStringLiteral("Section"), QString(), QString::fromLatin1(kSpacerColour), true, QString());
      continue;
    }
    // Each row is a step of its own: one that fails is left out and the next one is added.
    try {
      const QString key = QString::fromLatin1(row.key);
      // The row name is what GetControlValue and SetControlValue search by. The registry lookup
      // below must go on using the key, as the two can differ.
      const QString name = row.rowName ? QString::fromLatin1(row.rowName) : key;
      QString options;
      // There is no default case: a new Kind without a case of its own would leave options empty
      // and so look like a plain text row.
      switch (row.kind) {
        case Kind::YesNo: options = comboOption(QString::fromUtf8(kYesNo)); break;
        case Kind::Choice: options = comboOption(QString::fromUtf8(row.list)); break;
        case Kind::Dir: options = QStringLiteral("Type:=Dir"); break;
        case Kind::File: options = QStringLiteral("Type:=File"); break;
        case Kind::Text:
        case Kind::Password: break;
      }
      // The setting is read while the arguments are evaluated, before AddConfigItem is entered.
      // When the lookup raises, no half-made row is left behind.
      window.AddConfigItem(name, QString::fromUtf8(row.caption), shownSetting(section, key), false, options,
                           row.kind == Kind::Password);
    } catch (const std::exception&) {
    }
  }
}

}  // namespace

// Puts the titled header, the table's rows and a closing spacer into the window, in that order.
// The spacer separates this section from the one that BuildConfigList adds next.
void frmConfigList::addInterfaceRows() {
  AddConfigItem(QStringLiteral("Section"), QStringLiteral("Schnittstelle (Section Interface)"), QString(), true, QString());
  addRows(*this, QStringLiteral("Interface"), kInterfaceRows);
  AddConfigItem(QStringLiteral("Section"), QString(), QString::fromLatin1(kSpacerColour), true, QString());
}

// Builds this section in three parts: the first table, the two rows whose choices depend on the
// ERP login, and the second table, with a spacer after each part.
void frmConfigList::addSellOrderImportRows() {
  const QString section = QStringLiteral("SellOrderImport");
  AddConfigItem(QStringLiteral("Section"), QStringLiteral("Belegimport (Section SellOrderImport)"), QString(), true,
                QString());
  addRows(*this, section, kSellOrderImportRowsBefore);
  AddConfigItem(QStringLiteral("Section"), QString(), QString::fromLatin1(kSpacerColour), true, QString());

  // The document type and print process come from the ERP when the test login succeeded. When a
  // list cannot be read the row takes the form it has without a login, so that it still shows,
  // and keeps, the stored value.
  const QString docTypeCaption = QStringLiteral("Belegart für Beleg-Anlage");
  // Read before the list is loaded, so the row shows the configured value whichever list is used
  // in the end.
  const QString docType = shownSetting(section, QStringLiteral("OLDocType"));
  // The fixed list is the starting point and is replaced only when LoadDocTypeList returns.
  // Without a login, or when loading raises, it stays as it is.
  QString docTypeList = QString::fromUtf8(kFixedDocTypeList);
  if (bLoginOK) {
    try {
      docTypeList = LoadDocTypeList();
    } catch (const std::exception&) {
    }
  }
  AddConfigItem(QStringLiteral("OLDocType"), docTypeCaption, docType, false, comboOption(docTypeList));

  const QString printCaption = QStringLiteral("Stapel-Druckprozess");
  const QString printProcess = shownSetting(section, QStringLiteral("OLPrintProcess"));
  // Stays empty without a login or when loading fails. The row then gets no choice list and has
  // the same options as a plain text row.
  QString printOptions;
  if (bLoginOK) {
    try {
      // The list is loaded for the document type in the settings, not for what the row above
      // currently shows. While rows are being built the two agree, as both come from cfg.
      printOptions = comboOption(LoadPrintProcessList(cfg.OLDocType));
    } catch (const std::exception&) {
    }
  }
  AddConfigItem(QStringLiteral("OLPrintProcess"), printCaption, printProcess, false, printOptions);
  AddConfigItem(QStringLiteral("Section"), QString(), QString::fromLatin1(kSpacerColour), true, QString());

  addRows(*this, section, kSellOrderImportRowsAfter);
  AddConfigItem(QStringLiteral("Section"), QString(), QString::fromLatin1(kSpacerColour), true, QString());
}

// Rebuilds the whole window from the current settings. The order matters: old rows go first, then
// Interface, SellOrderImport and the rows of the hook, and the scroll layout comes last, when the
// full number of rows is known. The result is true even when addRows had to leave out single rows.
bool frmConfigList::BuildConfigList() {
  m_txtINIFile->setText(gsINIFile);
  // Without this a second build, for example after loading another file, would append its rows
  // behind the old ones.
  ClearConfigControls();
  // Marks the build as running for the rest of the window; FillComboList, for one, does nothing
  // while it is set. It must be cleared again once the rows stand, or later refills of choice rows
  // would have no effect.
  bFilling = true;
  addInterfaceRows();
  addSellOrderImportRows();
  // Must follow the two fixed sections, as the hook adds its rows behind them. The default hook
  // adds none.
  configEditorHooks().BuildEntryRows(*this);
  ScrollConfigControls();
  bFilling = false;
  return true;
}

}  // namespace zamo::configeditor
