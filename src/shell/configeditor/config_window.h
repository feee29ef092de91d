#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <array>
#include <span>

#include "foundation/settings.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace zamo::configeditor {

// One row of the configuration window: a section header (or blank spacer), or an item with a
// caption and a value control (a text box or a choice box) and, for rows with a picker, a "..."
// button. Places are kept in twips, as the window's layout is given in them.
struct ConfigRow {
  QString name;     // the row name ("Section" for headers and spacers)
  QString options;  // "ComboList:=..." or "Type:=..." or empty
  int top = 0;      // twips
  QLabel* section = nullptr;
  QLabel* caption = nullptr;
  QLineEdit* text = nullptr;
  QComboBox* choice = nullptr;
  QPushButton* browse = nullptr;
};

// The working copy of one numbered export entry: the values of its keys ExportFormat<n> to
// ReplacePatternsFile<n>, as texts.
struct ExportEntryValues {
  QString ExportFormat;
  QString XMLEncoding;
  QString DelimiterCSV;
  QString TextSeperatorCSV;
  QString DataCfgFile;
  QString ExportFile;
  QString XSLFile;
  QString ReplacePatternsFile;
};

// The working copy of one upload folder entry: DataDir<n>, RemoteDir<n>, ZIPFilenameData<n>.
struct UploadEntryValues {
  QString DataDir;
  QString RemoteDir;
  QString ZIPFilenameData;
};

// The configuration window "ZAMO - Konfiguration": the settings as one scrolling list of rows.
// From Load to the end of closing, gbConfigOpen is set, so the scheduler starts no run. Loading
// makes a test login and builds the rows; Save writes them and tests the login again; closing
// asks before it drops unsaved changes, resets the schedule and logs out.
class frmConfigList : public QDialog {
 public:
  static constexpr int kTwipsPerPixel = 15;
  static constexpr int kDesignWidth = 12645;
  static constexpr int kDesignHeight = 9030;
  static constexpr int kRowPitch = 330;

  explicit frmConfigList(QWidget* parent = nullptr);
  ~frmConfigList() override;

  // Sets gbConfigOpen, places the window, makes the test login and builds the rows. An error is
  // shown as "Fehler:<number>/<description>" and ends the load with what was built.
  void Load();

  // --- The row model ---
  void AddConfigItem(const QString& name, const QString& caption, const QString& value, bool isSection,
                     const QString& options, bool masked = false);
  void ClearConfigControls();
  void ScrollConfigControls();
  // The value of the first row of that name (letter case counts): a text box's text, the value of
  // a choice box's selected entry; empty when there is no such row or nothing is selected.
  QString GetControlValue(const QString& name) const;
  // Sets the first row of that name: a text box takes the text, a choice box selects the first
  // entry whose value begins with it (the first entry when none does).
  void SetControlValue(const QString& name, const QString& value);
  // Replaces the entries of the choice rows of that name by the "ComboList" of options and
  // selects the first; nothing while the rows are being built.
  void FillComboList(const QString& name, const QString& options);

  // Builds the rows from the settings (the item table), the working copies of the numbered entries
  // among them; every entry selector then shows entry 1.
  bool BuildConfigList();

  // --- The entry selectors ---
  // Show entry n of a group in its "tmp" rows (nothing is stored back meanwhile). n outside the
  // group's entries shows nothing.
  void ShowCustomerExportEntry(int n);
  void ShowProductExportEntry(int n);
  void ShowProcessExportEntry(int n);
  void ShowUploadEntry(int n);
  // Copies every "tmp" row of the group that rowName belongs to (told by its first nine characters)
  // into the working copy of the entry its selector shows; nothing while the rows are being filled
  // or for a row outside the four groups.
  void StoreSelectedEntry(const QString& rowName);

  // --- The window's actions ---
  void cmdSave_Click();
  void cmdFileOpen_Click();
  void cmdBrowse_Click(int row);
  void txtConfig_DblClick(int row);
  // Closes the window as Cancel does, but without the question about unsaved changes: they are
  // dropped ("Konfiguration abgebrochen"). For a stop of the program, where nobody may answer.
  void closeWithoutSaving();

  // The rows, from 1 to nRowCount (element 0 unused).
  const QList<ConfigRow>& rows() const { return m_rows; }
  int nRowCount() const { return static_cast<int>(m_rows.size()) - 1; }
  QScrollBar& scrollBar() const { return *m_scroll; }
  QLineEdit& iniFileBox() const { return *m_txtINIFile; }

  bool bSaved = true;
  bool bLoginOK = false;
  bool bFilling = false;
  QString sPreviousINIFile;

  // The working copies of the numbered entries, element n for entry n (element 0 unused): filled
  // from the settings by every build, changed by StoreSelectedEntry, written by SaveConfig.
  std::array<ExportEntryValues, kExportProfiles + 1> CustomerEntries;
  std::array<ExportEntryValues, kProductExportProfiles + 1> ProductEntries;  // 101 to 110: stock updates
  std::array<ExportEntryValues, kExportProfiles + 1> ProcessEntries;
  std::array<UploadEntryValues, kUploadFolders + 1> UploadEntries;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  // The row whose controls include `control`; 0 when none.
  int rowOf(const QObject* control) const;
  const ConfigRow* findRow(const QString& name) const;
  // Puts the entries of the options' "ComboList" into the box and selects the one whose value
  // matches; a value the list does not offer becomes an entry of its own.
  static void fillChoice(QComboBox& box, const QString& options, const QString& value, Qt::CaseSensitivity matching);
  void placeRow(ConfigRow& row);
  void layoutFrame(int width, int height);
  void onTextChanged(int row);
  void onChoiceChanged(int row);
  void reloadPrintProcesses();
  QString BrowseFolder(const QString& start, const QString& prompt);
  QString BrowseFile(const QString& start);
  // Adds the rows of [Interface] and [SellOrderImport].
  void addInterfaceRows();
  void addSellOrderImportRows();
  // Fills the working copies and adds the rows of the export and upload sections.
  void addEntryRows();
  void fillWorkingCopies();
  void addExportEntryRows(const QString& family, const ExportEntryValues& shown);
  void showExportEntry(const QString& family, std::span<const ExportEntryValues> entries, int n);
  // Shows a value in an entry row: a text box takes it; a choice box selects the entry of that
  // value ignoring letter case ("csv" is CSV), or, for a value its list does not offer, an entry
  // of its own, so that an untouched value is kept.
  void showEntryValue(const QString& name, const QString& value);

  QList<ConfigRow> m_rows;
  int m_rowOrigin = 100;
  int m_width = kDesignWidth;    // twips, the layout's width
  int m_height = kDesignHeight;  // twips
  bool m_holdsConfigOpen = false;
  bool m_dropChanges = false;  // closing drops unsaved changes without asking
  int m_scrollHeight = 7875;  // twips
  QLabel* m_lblINIFile = nullptr;
  QLineEdit* m_txtINIFile = nullptr;
  QPushButton* m_cmdFileOpen = nullptr;
  QPushButton* m_cmdSave = nullptr;
  QFrame* m_rec1 = nullptr;
  QScrollBar* m_scroll = nullptr;
};

// Opens the configuration window modally over `parent` and returns; the window deletes itself when
// it closes. While one is open, it is brought to the front instead.
void openConfigEditor(QWidget* parent);

// Closes the window that openConfigEditor opened, if it is open, with closeWithoutSaving.
void closeConfigEditorWithoutSaving();

}  // namespace zamo::configeditor
