#pragma once

#include <QDialog>
#include <QList>
#include <QString>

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

  // Builds the rows from the settings (the item table).
  bool BuildConfigList();

  // --- The window's actions ---
  void cmdSave_Click();
  void cmdFileOpen_Click();
  void cmdBrowse_Click(int row);
  void txtConfig_DblClick(int row);

  // The rows, from 1 to nRowCount (element 0 unused).
  const QList<ConfigRow>& rows() const { return m_rows; }
  int nRowCount() const { return static_cast<int>(m_rows.size()) - 1; }
  QScrollBar& scrollBar() const { return *m_scroll; }
  QLineEdit& iniFileBox() const { return *m_txtINIFile; }

  bool bSaved = true;
  bool bLoginOK = false;
  bool bFilling = false;
  QString sPreviousINIFile;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  // The row whose controls include `control`; 0 when none.
  int rowOf(const QObject* control) const;
  const ConfigRow* findRow(const QString& name) const;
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

  QList<ConfigRow> m_rows;
  int m_rowOrigin = 100;
  int m_width = kDesignWidth;    // twips, the layout's width
  int m_height = kDesignHeight;  // twips
  bool m_holdsConfigOpen = false;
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

}  // namespace zamo::configeditor
