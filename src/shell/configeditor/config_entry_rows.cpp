// The rows of the configuration window for [CustomerExport], [ProductExport], [OrderStatusExport]
// and [DataUpload]. The numbered entries are not rows of their own: each group has an entry
// selector and one set of "tmp" rows showing the selected entry of the window's working copies.
#include <QStringList>

#include "foundation/configuration.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "shell/configeditor/config_rows.h"
#include "shell/configeditor/config_window.h"

namespace zamo::configeditor {
namespace {

const char* const kListM = "XML,XML-Format|CSV,CSV-ASCII-Format";
const char* const kListN =
    "iso-8859-1,Zeichensatz iso-8859-1|iso-8859-15,Zeichensatz iso-8859-15|UTF-8,Zeichensatz UTF-8";
// The value is the number pattern itself. The split is at the comma, so the decimal point in
// "0.00" does no harm, whereas a pattern written with a comma would be cut in two.
const char* const kListO = "0.00,2 Nachkommastellen|0.000,3 Nachkommastellen|0.0000,4 Nachkommastellen";

// The [ProductExport] rows come in two lists because the stock filter row, which has no setting
// behind it, is added by hand between them. The last field names the row: "NumberFormat" is a key
// of [OrderStatusExport] too, so each section needs its own row name.
const std::initializer_list<Row> kProductRowsBeforeStockFilter{
    {"NumberFormat", "Währungsformat", RowKind::Choice, kListO, "ProductNumberFormat"},
    {"BasePricelistsXML", "Durchgriff auf Basislisten beim Export", RowKind::YesNo, nullptr, "ProductBasePricelistsXML"},
    {"PricelistFilterXML", "Preislisten-Filter", RowKind::Text, nullptr, "ProductPricelistFilterXML"},
};
const std::initializer_list<Row> kProductRowsAfterStockFilter{
    {"CategoriesSync", "Artikel-Kategorie-Synchronisation", RowKind::YesNo, nullptr, "ProductCategoriesSync"},
    kGroupEnd,
};

const std::initializer_list<Row> kProcessRows{
    {"NumberFormat", "Währungsformat", RowKind::Choice, kListO, "ProcessNumberFormat"},
    kGroupEnd,
};

// Several rows share one key and differ in the last field, the element of the setting they show:
// "PostCommand" with element 2 is shown by the row "UploadPostCommand2". Key, element and row name
// have to be changed together, or a row shows the value of another command.
const std::initializer_list<Row> kUploadRows{
    {"PreCommand", "Kommando vor Upload", RowKind::Text, nullptr, "UploadPreCommand"},
    {"PreCommandWait", "Wartezeit nach Kommando vor Upload (min.)", RowKind::Text, nullptr, "UploadPreCommandWait"},
    {"PreFTPCommand", "Kommando vor FTP-Upload)", RowKind::Text, nullptr, "UploadPreFTPCommand"},
    {"PreFTPCommandWait", "Wartezeit nach Kommando vor FTP (min.)", RowKind::Text, nullptr, "UploadPreFTPCommandWait"},
    {"PostCommand", "Kommando nach Upload 1", RowKind::Text, nullptr, "UploadPostCommand1", 1},
    {"PostCommandWait", "Wartezeit nach Upload-Kommando 1 (min.)", RowKind::Text, nullptr, "UploadPostCommandWait1", 1},
    {"PostCommand", "Kommando nach Upload 2", RowKind::Text, nullptr, "UploadPostCommand2", 2},
    {"PostCommandWait", "Wartezeit nach Upload-Kommando 2 (min.)", RowKind::Text, nullptr, "UploadPostCommandWait2", 2},
    {"PostCommand", "Kommando nach Upload 3", RowKind::Text, nullptr, "UploadPostCommand3", 3},
    {"PostCommandWait", "Wartezeit nach Upload-Kommando 3 (min.)", RowKind::Text, nullptr, "UploadPostCommandWait3", 3},
    {"PostCommandStock", "Kommando nach Lager-Upload", RowKind::Text, nullptr, "UploadPostCommandStock1", 1},
    {"PostCommandStockWait", "Wartezeit nach Upload-Lager (min.)", RowKind::Text, nullptr, "UploadPostCommandStockWait1",
     1},
    {"FTPAddress", "FTP-Adresse", RowKind::Text, nullptr, "UploadFTPAddress"},
    {"FTPUser", "FTP-User-Login", RowKind::Text, nullptr, "UploadFTPUser"},
    {"FTPPassword", "FTP-Passwort", RowKind::Password, nullptr, "UploadFTPPassword"},
    {"FTPProxyAddress", "FTP-Proxy", RowKind::Text, nullptr, "UploadFTPProxy"},
    {"FTPProxyUser", "FTP-Proxy User-Login", RowKind::Text, nullptr, "UploadFTPProxyUser"},
    {"FTPProxyPassword", "FTP-Proxy Passwort", RowKind::Password, nullptr, "UploadFTPProxyPassword"},
    {"FTPActiveMode", "FTP im Active-Mode", RowKind::YesNo, nullptr, "UploadFTPActiveMode"},
    {"FTPRemoteDir", "FTP-Remote-Verzeichnis", RowKind::Text, nullptr, "UploadFTPRemoteDir"},
    {"ZIPFilename", "Export-Daten 'zippen' in Datei", RowKind::File, nullptr, "UploadZIPFilename"},
    kGroupEnd,
    {"ReplaceFilenamesPatternsFile", "Zeichenersetzungen für Dateinamen", RowKind::File},
};

// The options of an entry selector: entry n has the value n and the text `text` followed by n;
// entries above 100 are the stock-update exports.
QString selectorOptions(int last, const QString& text) {
  // For last = 2 and the text "Nr." the joined list is "1,Nr.1|2,Nr.2". The value has to stay a
  // bare number, since StoreSelectedEntry gets the entry to write to by converting it with toInt.
  // The text must hold neither "," nor "|", which separate the pieces of the list.
  QStringList entries;
  for (int n = 1; n <= last; ++n) {
    QString entry = QString::number(n) + u',' + text + QString::number(n);
    if (n > kExportProfiles) entry += QStringLiteral(" (Lager-Update Export)");
    entries.append(entry);
  }
  return comboOption(entries.join(u'|'));
}

template <typename Profiles>
ExportEntryValues entryOf(const Profiles& p, int n) {
  // The values are assigned by position, so their order has to follow the members of
  // ExportEntryValues. Two texts swapped here would still compile and would show up under each
  // other's caption.
  return {p.ExportFormat[n], p.XMLEncoding[n], p.DelimiterCSV[n], p.TextSeperatorCSV[n],
          p.DataCfgFile[n],  p.ExportFile[n],  p.XSLFile[n],      p.ReplacePatternsFile[n]};
}

}  // namespace

// Copies the numbered entries from the settings into the window's working copies, which the
// selectors then show and edit. Entries count from 1 and element 0 is not filled, in line with
// selectedEntry, where 0 means that no entry is selected. Running it again overwrites edits that
// exist only in the working copies.
void frmConfigList::fillWorkingCopies() {
  for (int n = 1; n <= kExportProfiles; ++n) {
    CustomerEntries[n] = entryOf(cfg.CustomerExport, n);
    ProductEntries[n] = entryOf(cfg.ProductExport, n);
    ProcessEntries[n] = entryOf(cfg.OrderStatusExport, n);
    UploadEntries[n] = {cfg.DataDir[n], cfg.RemoteDir[n], cfg.ZIPFilenameData[n]};
  }
  // There are more product exports than entries in the other export groups, so the remaining ones
  // are copied here, starting where the loop above stopped.
  for (int n = kExportProfiles + 1; n <= kProductExportProfiles; ++n) ProductEntries[n] = entryOf(cfg.ProductExport, n);
}

// Adds the eight rows that show one entry of an export group, filled with `shown`. The local table
// supplies captions and options and is matched to kExportEntryFields by index alone, so both need
// the same order, and a field added there needs a line here, or the loop reads past the end of the
// table.
void frmConfigList::addExportEntryRows(const QString& group, const ExportEntryValues& shown) {
  const struct {
    const char* caption;
    QString options;
  } rows[] = {
      {"Export-Format", comboOption(QString::fromLatin1(kListM))},
      {"XML-Zeichensatz", comboOption(QString::fromLatin1(kListN))},
      {"CSV Satz-Trennzeichen", QString()},
      {"CSV Feld-Trennzeichen", QString()},
      {"Export-Konfiguration", QStringLiteral("Type:=FileEdit")},
      {"Export-Datei erstellen", QStringLiteral("Type:=File")},
      {"XSLT-Transformation", QStringLiteral("Type:=File")},
      {"ReplacePatterns-Datei", QStringLiteral("Type:=File")},
  };
  for (size_t i = 0; i < kExportEntryFields.size(); ++i) {
    const QString name = exportEntryRow(group, kExportEntryFields[i]);
    // The member pointer in the field table picks the value: ".*" binds more loosely than
    // "[i].value", so the pointer is fetched first and then applied to `shown`.
    AddConfigItem(name, QString::fromUtf8(rows[i].caption), shown.*kExportEntryFields[i].value, false, rows[i].options);
    // A choice row finds the value ignoring letter case, as showing another entry does.
    if (!rows[i].options.isEmpty() && rows[i].options.startsWith(QLatin1String("ComboList"))) {
      // This has to follow AddConfigItem, because showEntryValue looks the row up by name and does
      // nothing when it is not there yet. With it a stored "xml" selects the entry "XML".
      showEntryValue(name, shown.*kExportEntryFields[i].value);
    }
  }
}

// Adds the four groups with numbered entries. The working copies are filled first, because the
// "tmp" rows take their first values from them. Each selector starts at "1" and the rows below it
// show entry 1; the two must agree, since an edit is stored in the entry whose number the selector
// shows.
void frmConfigList::addEntryRows() {
  fillWorkingCopies();
  const QString exportText = QStringLiteral("Export-Konfiguration Nr.");

  addSectionHeader(*this, QStringLiteral("Kundendaten Exporte (Section CustomerExport)"));
  // StoreSelectedEntry reads the selectors by these literal names, so "cboCustomerExport" and its
  // three counterparts below can only be renamed in both places.
  AddConfigItem(QStringLiteral("cboCustomerExport"), QStringLiteral("Auswahl Kunden-Export Nr."), QStringLiteral("1"),
                false, selectorOptions(kExportProfiles, exportText));
  addExportEntryRows(QStringLiteral("Customer"), CustomerEntries[1]);
  addSpacer(*this);

  const QString product = QStringLiteral("ProductExport");
  addSectionHeader(*this, QStringLiteral("Artikeldaten Exporte (Section ProductExport)"));
  addRows(*this, product, kProductRowsBeforeStockFilter);
  // No setting holds the stock filter: the row shows the key as the file has it, so that saving
  // keeps it.
  AddConfigItem(QStringLiteral("ProductStockFilterXML"), QStringLiteral("Lager-Filter"),
                gsReadINI(gsINIFile, product, QStringLiteral("StockFilterXML")), false, QString());
  addRows(*this, product, kProductRowsAfterStockFilter);
  AddConfigItem(QStringLiteral("cboProductExport"), QStringLiteral("Auswahl Artikel-Export Nr."), QStringLiteral("1"),
                false, selectorOptions(kProductExportProfiles, exportText));
  addExportEntryRows(QStringLiteral("Product"), ProductEntries[1]);
  addSpacer(*this);

  addSectionHeader(*this, QStringLiteral("Vorgänge & Belege Exporte (Section OrderStatusExport)"));
  addRows(*this, QStringLiteral("OrderStatusExport"), kProcessRows);
  AddConfigItem(QStringLiteral("cboProcessExport"), QStringLiteral("Auswahl Beleg-Export Nr."), QStringLiteral("1"),
                false, selectorOptions(kExportProfiles, exportText));
  // The group is called "Process" in row names although its section is OrderStatusExport.
  // StoreSelectedEntry recognises it by the first nine characters of the row name, "tmpProces".
  addExportEntryRows(QStringLiteral("Process"), ProcessEntries[1]);
  addSpacer(*this);

  addSectionHeader(*this, QStringLiteral("Datenübertragung/Upload (Section DataUpload)"));
  addRows(*this, QStringLiteral("DataUpload"), kUploadRows);
  AddConfigItem(QStringLiteral("cboUpload"), QStringLiteral("Auswahl Verzeichnis Nr."), QStringLiteral("1"), false,
                selectorOptions(kUploadFolders, QStringLiteral("Upload-Verzeichnis Nr.")));
  const UploadEntryValues& upload = UploadEntries[1];
  // These three row names have to match the ones in kUploadEntryFields, through which
  // ShowUploadEntry fills the rows and StoreSelectedEntry reads them back. Their common start
  // "tmpUpload" is exactly the nine characters that StoreSelectedEntry compares.
  AddConfigItem(QStringLiteral("tmpUploadDataDir"), QStringLiteral("Daten-Verzeichnis"), upload.DataDir, false,
                QStringLiteral("Type:=Dir"));
  AddConfigItem(QStringLiteral("tmpUploadZIPFilenameData"), QStringLiteral("Daten 'zippen' in Datei"),
                upload.ZIPFilenameData, false, QStringLiteral("Type:=File"));
  // No "Type" option here: the folder lies on the FTP server, where a local folder dialog could
  // not find it.
  AddConfigItem(QStringLiteral("tmpUploadRemoteDir"), QStringLiteral("Remote-Verzeichnis auf FTP-Server"),
                upload.RemoteDir, false, QString());
  addSpacer(*this);
}

}  // namespace zamo::configeditor
