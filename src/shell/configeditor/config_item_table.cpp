// The rows of the configuration window for [Interface] and [SellOrderImport]: captions, kinds and
// choice lists. The values come from the settings through the key registry, so each row shows the
// setting in effect (defaults applied, placeholders replaced, passwords in clear but masked).
#include <QLineEdit>
#include <initializer_list>

#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/settings_registry.h"
#include "platform/values/error.h"
#include "shell/configeditor/config_rows.h"
#include "shell/configeditor/config_window.h"
#include "shell/configeditor/erp_choice_lists.h"

namespace zamo::configeditor {
namespace {

// In this and the following lists the part before the comma is the value of the setting and the
// part after it is only shown. A text must not contain a comma of its own, because comboEntries
// drops everything from the second comma on.
const char* const kListA = "0,Keine|3,3 Mal|5,5 Mal|10,10 Mal";
// The values are seconds, unlike those of the interval lists below, which are minutes.
const char* const kListB = "0,Keine|30,alle 30s|60,alle 60s|180,alle 180s|300,alle 300s";
const char* const kListC =
    "0,Kein automatischer Import (manuell)|5,alle 5min|10,alle 10min|15,alle 15min|30,alle 30min|60,alle 60min|"
    "120,alle 120min";
// The texts speak of hours but the values are minutes: "4h" stands for 240 and "24h" for 1440. A
// new entry has to be converted in the same way.
const char* const kListD =
    "0,Kein automatischer Export (manuell)|60,alle 1h|120,alle 2h|240,alle 4h|360,alle 6h|480,alle 8h|720,alle 12h|"
    "1440,alle 24h";
const char* const kListE =
    "0,Kein automatischer Lager-Export (manuell)|5,alle 5min|10,alle 10min|15,alle 15min|30,alle 30min|60,alle 1h|"
    "120,alle 2h|240,alle 4h|360,alle 6h|480,alle 8h|720,alle 12h|1440,alle 24h";
const char* const kListF =
    "0,LOG-File nie als E-Mail senden|1,LOG-File als E-Mail senden bei Fehler|"
    "2,LOG-File nach jedem Import/Export als E-Mail senden";
// The first entry has an empty value. Its split still gives two pieces, "" and "k.A.", so
// comboEntries keeps it, and it is the entry that an empty setting finds.
const char* const kListH = ",k.A.|Name1,Name1|Name2,Name2|Name3,Name3";
const char* const kListI =
    "0,Keine Prüfung|1,Prüfung und Adressupdate nur bei einer Debitorennummer sofern aktiviert|"
    "2,Prüfung und Adressupdate immer sofern aktiviert";
const char* const kListJ = "0,Keine Warnung|1,Warnung nur mit LOG-Eintrag|2,Warnung mit LOG-Eintrag und E-Mail";
// The value is a sum of flags added to the search by article number: 1 for the EAN, 2 for the
// manufacturer's number, 4 for the supplier's article number, 8 for the variant's product number.
// So 13 = 8 + 4 + 1 searches by EAN, supplier's number and variant number. The order matters to
// ComboIndexOf, which takes the first value with a matching prefix: "1" has to come before "10" to
// "15", or a stored "1" would find one of those.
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

// The rows of [Interface] in the order in which they are added. The first field is the key looked
// up in the registry, and a key unknown there costs only its own row. Where a fifth field is
// given, as in "ThirdPartyClient", the row goes by that name while the setting is still read by
// its key, so code that looks for the row needs the fifth field.
const std::initializer_list<Row> kInterfaceRows{
    {"Shopname", "Shop-Name"},
    {"ShopID", "Shop-ID"},
    {"ShopRoot", "Shop-Adresse"},
    {"OLDB", "OL-Datenbank"},
    {"OLMandant", "OL-Mandant"},
    {"OLUser", "Benutzer/Login"},
    {"OLPassword", "Passwort", RowKind::Password},
    {"UseThirdPartyClient", "Third-Party-Client", RowKind::YesNo, nullptr, "ThirdPartyClient"},
    {"UseReweClient", "Rewe-Client", RowKind::YesNo, nullptr, "ReweClient"},
    {"PermanentLogin", "Permanent eingeloggt bleiben", RowKind::YesNo},
    {"OLLoginRetries", "Login Wiederholversuche", RowKind::Choice, kListA},
    {"OLLoginRetryWait", "Wiederholungsversuch in s", RowKind::Choice, kListB},
    kGroupEnd,
    {"RepeatIntervalImport", "Import-Intervall in min", RowKind::Choice, kListC},
    {"ImportDays", "Import-Tage Belegimport (Mo-So)"},
    {"RepeatIntervalExport", "Export-Intervall in min", RowKind::Choice, kListD},
    {"StarttimeExport", "Startzeit für Export"},
    {"ExportDays", "Export-Tage Datenexport (Mo-So)"},
    {"RepeatIntervalExportStock", "Lager-Export-Intervall in min", RowKind::Choice, kListE},
    {"StarttimeExportStock", "Startzeit für Lager-Export"},
    {"ExportDaysStock", "Export-Tage Lagerexport (Mo-So)"},
    kGroupEnd,
    {"LOGEMailOption", "LOG-File per E-Mail senden", RowKind::Choice, kListF},
    {"LOGEMailAddressReceiver", "Empfänger E-Mail-Adresse"},
    {"LOGEMailAddressSender", "Absender E-Mail-Adresse"},
    {"LOGEMailSMTPServer", "SMTP-Server"},
    {"LOGEMailSMTPUser", "SMTP-User-Login"},
    {"LOGEMailSMTPPassword", "SMTP-Passwort", RowKind::Password},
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
    {"HTTPRequesterPassword", "HTTP-Requester Passwort", RowKind::Password},
    {"HTTPRequesterAutostart", "HTTP-Requester Autostart", RowKind::YesNo},
    kGroupEnd,
    {"HTTPWebservicePort", "HTTP-Webservice Port"},
    kGroupEnd,
    {"ExtendedLogging", "Erweitertes LOG-File", RowKind::YesNo},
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
    {"XMLHTTPUser", "http-User-Login", RowKind::Text, nullptr, "XMLHTTPLogin"},
    {"XMLHTTPPassword", "http-Passwort", RowKind::Password},
    {"XMLHTTPStatusChange", "http-Kommando 'In Bearbeitung'"},
    {"XMLHTTPStatusChangeDelivered", "http-Kommando 'Lieferung'", RowKind::Text, nullptr, "XMLHTTPStatusChangesDelivered"},
    {"XMLHTTPStatusChangeInvoiced", "http-Kommando 'Abgeschlossen'", RowKind::Text, nullptr, "XMLHTTPStatusChangesInvoiced"},
    {"XMLHTTPStatusChangeOPBalanced", "http-Kommando 'OP ausgeglichen'", RowKind::Text, nullptr,
     "XMLHTTPStatusChangesOPBalanced"},
    {"XMLHTTPVKBelegUserFields", "Zusätzliche Beleg-Felder"},
    {"XMLHTTPKontokorrentUserFields", "Zusätzliche Kontokorrent-Felder"},
    kGroupEnd,
    {"FTPAddress", "FTP-Adresse Download"},
    {"FTPUser", "FTP-User-Login"},
    {"FTPPassword", "FTP-Passwort", RowKind::Password},
    {"FTPProxyAddress", "FTP-Proxy-Adresse"},
    {"FTPProxyUser", "FTP-Proxy User-Login"},
    {"FTPProxyPassword", "FTP-Proxy Passwort", RowKind::Password},
    {"FTPRemoteDir", "FTP-Remote-Verzeichnis"},
    {"FTPDir", "Download-Verzeichnis", RowKind::Dir},
    {"FTPFilemask", "Datei-Maske für Download"},
    {"FTPRenamePrefix", "FTP Prefix für Datei umbenennen"},
    {"FTPActiveMode", "FTP Active Mode", RowKind::YesNo},
    kGroupEnd,
    {"XMLDir", "Import-Verzeichnis", RowKind::Dir},
    {"XMLArchiveDir", "Archiv-Verzeichnis", RowKind::Dir},
    {"XMLLogDir", "LOG-Verzeichnis", RowKind::Dir},
    {"XMLFiles", "Datei-Maske für Import"},
    {"XSLFile", "XSLT-Transformation", RowKind::File},
    {"XMLUTF8Convert", "XML UTF-8 konvertieren zu ISO", RowKind::YesNo},
    {"ReplacePatternsFile", "ReplacePatterns-Datei", RowKind::File},
    {"XMLForceReplacePatterns", "ReplacePatterns-Aufruf generell", RowKind::YesNo},
    {"ReplaceOrderConstantsFile", "ReplaceOrderConstants-Datei", RowKind::File},
};

// Continues [SellOrderImport] after the document type and the print process. Those two are missing
// from both lists because their choices depend on the login, which a fixed table cannot express;
// addSellOrderImportRows adds them in between.
const std::initializer_list<Row> kSellOrderImportRowsAfter{
    {"NoDocImport", "Kein Belegimport", RowKind::YesNo},
    {"NoNewCustomers", "Keine Neukunden", RowKind::YesNo},
    {"UseOneCustomer", "Einmalkunde verwenden", RowKind::YesNo},
    {"UseLastOpenVorID", "Auftrag in letzten off. Vorgang", RowKind::YesNo},
    {"UpdateCustomerData", "Adressen aktualisieren", RowKind::YesNo},
    {"UpdateContactData", "Ansprechpartner aktualisieren", RowKind::YesNo},
    {"ContactXMLNode", "XML-Knoten Ansprechpartner", RowKind::Choice, kListH},
    {"OLTemplateDebNo", "Vorlage Kundennummer Inland"},
    {"OLTemplateDebNoEU", "Vorlage Kundennummer EU"},
    {"OLTemplateDebNoOther", "Vorlage Kundennummer Drittland"},
    {"OLFirstDebNo", "Nummernkreis Kundenanlage Inland"},
    {"OLFirstDebNoEU", "Nummernkreis Kundenanlage EU"},
    {"OLFirstDebNoOther", "Nummernkreis Kundenanlage Drittland"},
    {"SaveDeliveryAddress", "Lieferanschriften speichern", RowKind::YesNo},
    {"OLDebNoRangeProofing", "Debitorennummernbereich prüfen", RowKind::Choice, kListI},
    {"TaxationWarning", "Besteuerung abweichend Warnung", RowKind::Choice, kListJ},
    {"ParkOnError", "Beleg parken bei Fehler", RowKind::YesNo},
    {"TaxFromDeliveryAddress", "Besteuerung nach Lieferanschrift", RowKind::YesNo},
    {"AddressRecognition", "Adressen-Suche 1"},
    {"AddressRecognition2", "Adressen-Suche 2"},
    {"AddressRecognition3", "Adressen-Suche 3"},
    kGroupEnd,
    {"ProductImportKorvent", "Artikelimport aus Procurement", RowKind::YesNo},
    {"ProductImportXML", "Artikelimport aus XML", RowKind::YesNo},
    {"ProductImportXMLTemplateArtNo", "Vorlage-Artikelnummer XML-Import"},
    {"ProductGroupImportXML", "Artikelgruppenimport aus XML", RowKind::YesNo},
    {"UpdateProductData", "Artikeldaten aktualisieren", RowKind::YesNo},
    {"ProductNoFormat", "Artikelnummern-Format prüfen", RowKind::YesNo},
    {"ProductSearchOption", "Artikelsuche", RowKind::Choice, kListK},
    {"ProductSearchFilter", "Artikel-Such-Filter Import/Update"},
};

}  // namespace

// Turns a bare list into the options text that comboEntries reads: "0,Keine|3,3 Mal" becomes
// "ComboList:=0,Keine|3,3 Mal" and comes back as the entries "0" and "3". The list must not
// contain ";", which ends a pair in an options text.
QString comboOption(const QString& list) { return QStringLiteral("ComboList:=") + list; }

// An import interval read in seconds shows its unit, so that it is not taken for minutes.
QString shownSetting(const QString& section, const QString& key, int element) {
  // The section is part of the lookup because keys such as "FTPAddress" or "PreCommand" occur in
  // more than one section.
  const SettingKey* entry = findSetting(section, key);
  if (!entry) throw Error(5, QStringLiteral("Unbekannter Konfigurationsschlüssel: ") + key);
  // `element` selects the value of a numbered setting, for example 3 for the third upload command.
  QString text = settingText(*entry, cfg, element);
  // A stored 30 is shown as "30s" when the interval counts in seconds and as plain "30" otherwise.
  // The text is therefore not always a bare number, which matters to code that reads this row
  // back.
  if (key == QLatin1String("RepeatIntervalImport") && gbRepeatIntervalImportSeconds) text += u's';
  return text;
}

// Headers and spacers all carry the name "Section", so that name does not identify a single row.
void addSectionHeader(frmConfigList& window, const QString& caption) {
  window.AddConfigItem(QStringLiteral("Section"), caption, QString(), true, QString());
}

void addSpacer(frmConfigList& window) {
  // A spacer is a header without a caption; the colour travels in the argument that holds the
  // value of an ordinary row.
  window.AddConfigItem(QStringLiteral("Section"), QString(), QString::fromLatin1(kSpacerColour), true, QString());
}

// Turns a table of rows into rows of the window, in table order. The kind of a row decides its
// options text, which in turn makes it a choice box, gives it a picker button or leaves it a plain
// text field; the value is read from the settings at this moment.
void addRows(frmConfigList& window, const QString& section, std::initializer_list<Row> rows) {
  for (const Row& row : rows) {
    // An entry without a key marks the end of a group and becomes a spacer. The test has to come
    // before the key is used for the name and the lookup.
    if (!row.key) {
      addSpacer(window);
      continue;
    }
    // Each row is a step of its own: one that fails is left out and the next one is added.
    try {
      const QString key = QString::fromLatin1(row.key);
      // Without a row name of its own the row is called like its key. That works only while no
      // other section has a row of the same name, which is why the [DataUpload] table names its
      // "FTPAddress" row "UploadFTPAddress".
      const QString name = row.rowName ? QString::fromLatin1(row.rowName) : key;
      QString options;
      switch (row.kind) {
        case RowKind::YesNo: options = comboOption(QString::fromUtf8(kYesNoList)); break;
        // A choice row needs its list: with a null pointer the options would be "ComboList:=" with
        // nothing behind it, and the box would have no entries.
        case RowKind::Choice: options = comboOption(QString::fromUtf8(row.list)); break;
        case RowKind::Dir: options = QStringLiteral("Type:=Dir"); break;
        case RowKind::File: options = QStringLiteral("Type:=File"); break;
        case RowKind::FileEdit: options = QStringLiteral("Type:=FileEdit"); break;
        case RowKind::Text:
        // Both kinds leave the options empty; a password differs from plain text only in the last
        // argument of AddConfigItem below.
        case RowKind::Password: break;
      }
      // shownSetting throws for an unknown key while the arguments are still being evaluated, so
      // AddConfigItem is not called and no half-made row is left behind.
      window.AddConfigItem(name, QString::fromUtf8(row.caption), shownSetting(section, key, row.element), false,
                           options, row.kind == RowKind::Password);
    } catch (const std::exception&) {
    }
  }
}

void frmConfigList::addInterfaceRows() {
  addSectionHeader(*this, QStringLiteral("Schnittstelle (Section Interface)"));
  addRows(*this, QStringLiteral("Interface"), kInterfaceRows);
  addSpacer(*this);
}

// Adds [SellOrderImport] in three parts: the first table, the two rows that depend on the login,
// and the second table.
void frmConfigList::addSellOrderImportRows() {
  const QString section = QStringLiteral("SellOrderImport");
  addSectionHeader(*this, QStringLiteral("Belegimport (Section SellOrderImport)"));
  addRows(*this, section, kSellOrderImportRowsBefore);
  addSpacer(*this);

  // The document type and print process come from the ERP when the test login succeeded. When a
  // list cannot be read the row takes the form it has without a login, so that it still shows,
  // and keeps, the stored value.
  const QString docTypeCaption = QStringLiteral("Belegart für Beleg-Anlage");
  const QString docType = shownSetting(section, QStringLiteral("OLDocType"));
  // The fixed list is the starting value and is replaced only once LoadDocTypeList has returned.
  // If the call throws, the assignment does not happen and the fixed list remains, just as without
  // a login.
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
  // Here the fallback is an empty options text rather than a fixed list, so without a login the
  // row is a plain text field showing the stored print process.
  QString printOptions;
  if (bLoginOK) {
    try {
      // The list is read for the document type in the settings, not for the one chosen in the row
      // above, so another choice there does not change this list until the rows are built again
      // from changed settings.
      printOptions = comboOption(LoadPrintProcessList(cfg.OLDocType));
    } catch (const std::exception&) {
    }
  }
  AddConfigItem(QStringLiteral("OLPrintProcess"), printCaption, printProcess, false, printOptions);
  addSpacer(*this);

  addRows(*this, section, kSellOrderImportRowsAfter);
  addSpacer(*this);
}

// Builds the whole window content from the current settings. The three add steps determine the
// order of the sections on screen, and the working copies are refilled along the way by
// addEntryRows.
bool frmConfigList::BuildConfigList() {
  m_txtINIFile->setText(gsINIFile);
  ClearConfigControls();
  // While this is set StoreSelectedEntry returns at once. Without it, a change reported during the
  // build could copy a group back into its working copy while some of its rows do not exist yet.
  bFilling = true;
  addInterfaceRows();
  addSellOrderImportRows();
  addEntryRows();
  ScrollConfigControls();
  // Cleared only after the last step, because from here on edits of the "tmp" rows are stored in
  // the entry their selector shows.
  bFilling = false;
  return true;
}

}  // namespace zamo::configeditor
