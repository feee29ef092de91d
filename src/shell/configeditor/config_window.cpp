/*
 * Shows the settings as a list of rows in a dialog and runs the dialog's actions. The rows stand
 * in m_rows, are measured in twips and are moved one by one when the scroll bar or the window size
 * changes. openConfigEditor creates the window and calls Load, which tests the login and then
 * builds the rows; edits arrive in onTextChanged and onChoiceChanged and clear bSaved.
 * cmdSave_Click has SaveConfig write the file and then reads it back, and closeEvent asks before
 * unsaved changes are dropped. From Load until it closes, the window keeps gbConfigOpen set.
 */
#include "shell/configeditor/config_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>

#include "erp/ol_login.h"
#include "foundation/configuration.h"
#include "foundation/file_utils.h"
#include "foundation/log.h"
#include "foundation/process_utils.h"
#include "foundation/program_info.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/ui_hooks.h"
#include "platform/values/error.h"
#include "shell/configeditor/busy_pointer.h"
#include "shell/configeditor/combo_list.h"
#include "shell/configeditor/config_editor_hooks.h"
#include "shell/configeditor/config_save.h"
#include "shell/configeditor/erp_choice_lists.h"
#include "shell/schedule.h"
#include "shell/shell_hooks.h"

namespace zamo::configeditor {
namespace {

constexpr int kRowHeight = 315;
// In twips, like the other measures: the file box above the list ends at 60 + 315 = 375 and the
// frame starts at 420, so a row with a smaller top would run into them.
constexpr int kFirstVisibleTop = 430;
// Read by windowsColour as red A5, green CD, blue C3. In decimal it is 12832165, the value of
// kSpacerColour, so spacers match the captions.
constexpr int kCaptionColour = 0xC3CDA5;
constexpr int kSectionColour = 0xE0E0E0;

// The division drops the remainder, so a length converted to pixels and back can come out shorter.
int px(int twips) { return twips / frmConfigList::kTwipsPerPixel; }
int twips(int pixels) { return pixels * frmConfigList::kTwipsPerPixel; }

void place(QWidget* widget, int left, int top, int width, int height) {
  widget->setGeometry(px(left), px(top), px(width), px(height));
}

// Colour values are given as the Windows platform writes them, blue in the high byte.
QColor windowsColour(int value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

// Without the automatic fill a label would let the dialog's background show through and the
// palette colour would not be seen.
void paint(QWidget* widget, QColor colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

QFont boldFont(double points) {
  QFont font = QApplication::font();
  font.setBold(true);
  font.setPointSizeF(points);
  return font;
}

// No exception may leave a window event: an action that fails shows the error as Load does.
template <typename Action>
void guarded(Action action) {
  // Error is caught separately because it brings a number; other standard exceptions have none and
  // are shown with 0.
  try {
    action();
  } catch (const Error& error) {
    uiHooks().showMessage(QStringLiteral("Fehler:%1/%2").arg(error.number()).arg(error.description()),
                          MessageKind::Critical);
  } catch (const std::exception& error) {
    uiHooks().showMessage(QStringLiteral("Fehler:0/") + QString::fromLocal8Bit(error.what()), MessageKind::Critical);
  }
}

// Logs in with the settings in effect, not with what the rows show. A changed login is therefore
// tested only after it was saved and read back.
bool testLogin() { return gbOLLogin(cfg.OLDB, cfg.OLMandant, cfg.OLUser, cfg.OLPassword, false); }

}  // namespace

frmConfigList::frmConfigList(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmConfigList"));
  setWindowTitle(QStringLiteral("ZAMO - Konfiguration"));
  // Row 0 is a placeholder without controls. Real rows count from 1, which lets rowOf return 0 for
  // "no row".
  m_rows.append(ConfigRow{});

  m_rec1 = new QFrame(this);
  m_rec1->setObjectName(QStringLiteral("rec1"));
  m_rec1->setFrameShape(QFrame::Box);
  m_rec1->setLineWidth(2);
  QPalette framePalette = m_rec1->palette();
  framePalette.setColor(QPalette::WindowText, windowsColour(0x808080));
  m_rec1->setPalette(framePalette);
  place(m_rec1, 60, 420, 12435, 8025);

  m_lblINIFile = new QLabel(QStringLiteral(" ZAMO-Konfigurationsdatei"), this);
  m_lblINIFile->setObjectName(QStringLiteral("lblINIFile"));
  // A little smaller than the captions, so that the caption fits its place in the desktop's font.
  m_lblINIFile->setFont(boldFont(7.5));
  paint(m_lblINIFile, windowsColour(kCaptionColour));
  place(m_lblINIFile, 90, 60, 2295, 315);

  m_txtINIFile = new QLineEdit(this);
  m_txtINIFile->setObjectName(QStringLiteral("txtINIFile"));
  place(m_txtINIFile, 2400, 60, 9465, 315);

  m_cmdFileOpen = new QPushButton(style()->standardIcon(QStyle::SP_DialogOpenButton), QString(), this);
  m_cmdFileOpen->setObjectName(QStringLiteral("cmdFileOpen"));
  m_cmdFileOpen->setToolTip(QStringLiteral("INI-Datei laden"));
  place(m_cmdFileOpen, 11880, 60, 315, 315);
  connect(m_cmdFileOpen, &QPushButton::clicked, this, [this] { guarded([this] { cmdFileOpen_Click(); }); });

  m_cmdSave = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QString(), this);
  m_cmdSave->setObjectName(QStringLiteral("cmdSave"));
  m_cmdSave->setToolTip(QStringLiteral("Aktuelle Konfiguration in INI-Datei speichern und testen"));
  place(m_cmdSave, 12180, 60, 315, 315);
  connect(m_cmdSave, &QPushButton::clicked, this, [this] { guarded([this] { cmdSave_Click(); }); });

  m_scroll = new QScrollBar(Qt::Vertical, this);
  m_scroll->setObjectName(QStringLiteral("oScroll"));
  place(m_scroll, 12180, 480, 255, 7875);
  // Reacts to each change of the value, whether it comes from the mouse or from code.
  connect(m_scroll, &QScrollBar::valueChanged, this, [this] { ScrollConfigControls(); });

  resize(px(kDesignWidth), px(kDesignHeight));
}

frmConfigList::~frmConfigList() {
  // A window destroyed without closing (its owner went first) must not leave the scheduler waiting.
  if (m_holdsConfigOpen) gbConfigOpen = false;
}

void frmConfigList::Load() {
  // Marks that this window set gbConfigOpen, so that the destructor and closeEvent clear the flag
  // only for a window that was loaded and not yet closed.
  m_holdsConfigOpen = true;
  gbConfigOpen = true;
  m_width = kDesignWidth;
  m_height = kDesignHeight;
  resize(px(kDesignWidth), px(kDesignHeight));
  // Called directly, since Qt holds back the resize event of a hidden window until it is shown,
  // while placeRow needs m_scrollHeight for the rows added below.
  layoutFrame(kDesignWidth, kDesignHeight);
  guarded([this] {
    bLoginOK = testLogin();
    BuildConfigList();
    // Set last, because a change handler that runs while the rows are being built would clear it.
    bSaved = true;
  });
}

// Moves the frame and the scroll bar but not the rows; the caller has to place those afterwards. A
// size of 12645 by 9030 gives the constructor's figures: a frame of 12435 by 8025 and a bar at
// 12180 that is 7875 high.
void frmConfigList::layoutFrame(int width, int height) {
  place(m_rec1, 60, 420, width - 210, height - 1005);
  m_scrollHeight = height - 1155;
  place(m_scroll, width - 465, 480, 255, m_scrollHeight);
}

// --- The row model ---

void frmConfigList::AddConfigItem(const QString& name, const QString& caption, const QString& value, bool isSection,
                                  const QString& options, bool masked) {
  // The handlers below capture this index and not a reference, because m_rows may move its
  // elements as it grows. It stays right as long as rows are only appended or cleared together.
  const int index = static_cast<int>(m_rows.size());
  ConfigRow row;
  row.name = isSection ? QStringLiteral("Section") : name;
  // After ClearConfigControls the origin is 100, so row 1 lies at kRowPitch + 100 and row 2 at 2 *
  // kRowPitch + 100.
  row.top = index * kRowPitch + m_rowOrigin;

  if (isSection) {
    row.section = new QLabel(QStringLiteral(" ") + caption, this);
    row.section->setObjectName(QStringLiteral("lblSection"));
    row.section->setAlignment(Qt::AlignCenter);
    row.section->setFrameShape(QFrame::Box);
    row.section->setFont(boldFont(9.75));
    // For a section row the value is its colour as a decimal number. An empty value gives the grey
    // default; text that is not a number becomes 0, which is black.
    paint(row.section, windowsColour(value.isEmpty() ? kSectionColour : value.toInt()));
    m_rows.append(row);
    placeRow(m_rows.last());
    return;
  }

  row.options = options;
  row.caption = new QLabel(QStringLiteral(" ") + caption, this);
  row.caption->setObjectName(QStringLiteral("lblConfig"));
  row.caption->setFrameShape(QFrame::Box);
  row.caption->setFont(boldFont(8.25));
  paint(row.caption, windowsColour(kCaptionColour));

  const QString type = optionValue(options, QStringLiteral("Type"));
  if (type == QLatin1String("Dir") || type == QLatin1String("File") || type == QLatin1String("FileEdit")) {
    row.browse = new QPushButton(QStringLiteral("..."), this);
    row.browse->setObjectName(QStringLiteral("cmdBrowse"));
    row.browse->setFont(boldFont(9.75));
    connect(row.browse, &QPushButton::clicked, this, [this, index] { guarded([this, index] { cmdBrowse_Click(index); }); });
  }

  // A row becomes a choice only through a non-empty ComboList; masking has an effect on text rows
  // alone.
  if (optionValue(options, QStringLiteral("ComboList")).isEmpty()) {
    row.text = new QLineEdit(value, this);
    row.text->setObjectName(QStringLiteral("txtConfig"));
    row.text->setFont(boldFont(8.25));
    if (masked) row.text->setEchoMode(QLineEdit::Password);
    // The line edit handles double clicks itself, so the dialog has to watch them through a
    // filter.
    row.text->installEventFilter(this);
    // Connected after the start value is in place, so that creating the row does not count as an
    // edit; the same holds for the choice below.
    connect(row.text, &QLineEdit::textChanged, this, [this, index] { onTextChanged(index); });
  } else {
    row.choice = new QComboBox(this);
    row.choice->setObjectName(QStringLiteral("cboConfig"));
    row.choice->setFont(boldFont(8.25));
    fillChoice(*row.choice, options, value, Qt::CaseSensitive);
    connect(row.choice, &QComboBox::currentIndexChanged, this, [this, index] { onChoiceChanged(index); });
  }
  m_rows.append(row);
  placeRow(m_rows.last());
}

void frmConfigList::fillChoice(QComboBox& box, const QString& options, const QString& value,
                               Qt::CaseSensitivity matching) {
  box.clear();
  int selected = -1;
  for (const ComboEntry& entry : comboEntries(options)) {
    box.addItem(entry.text, entry.value);
    // The first match wins when a value occurs twice. With kYesNoList the value "1" selects index
    // 1, "Ja", while "2" matches nothing and is added below as index 2.
    if (selected < 0 && entry.value.compare(value, matching) == 0) selected = box.count() - 1;
  }
  // A stored value that the list does not offer stays selectable as an entry of its own, so that
  // the row keeps it as long as nobody picks another.
  if (selected < 0) {
    box.addItem(value, value);
    selected = box.count() - 1;
  }
  box.setCurrentIndex(selected);
}

// Only the section label and the value control grow with the window; at a width of 12645 their
// formulas give just the fixed sizes, 12045 and 8055.
void frmConfigList::placeRow(ConfigRow& row) {
  const bool wide = m_width > kDesignWidth;
  if (row.section) {
    place(row.section, 120, row.top, wide ? m_width - 600 : 12045, kRowHeight);
  }
  if (row.caption) place(row.caption, 120, row.top, 3945, kRowHeight);
  if (row.browse) place(row.browse, 3660, row.top, 375, kRowHeight);
  QWidget* value = row.text ? static_cast<QWidget*>(row.text) : row.choice;
  if (value) place(value, 4080, row.top, wide ? m_width - 4590 : 8055, kRowHeight);
  // The rows are children of the dialog itself, which does not clip them to the frame, so those
  // outside are hidden. The top edge alone decides: 429 is hidden, 430 is shown.
  const bool visible = row.top >= kFirstVisibleTop && row.top <= m_scrollHeight;
  for (QWidget* control : std::initializer_list<QWidget*>{row.section, row.caption, row.browse, value}) {
    if (control) control->setVisible(visible);
  }
  // The picker button lies over the right end of the caption.
  if (row.browse) row.browse->raise();
}

// Row controls that were never created are null, and deleting null does nothing. Pointers and
// indexes taken from m_rows before this call are no longer valid.
void frmConfigList::ClearConfigControls() {
  for (ConfigRow& row : m_rows) {
    delete row.section;
    delete row.caption;
    delete row.text;
    delete row.choice;
    delete row.browse;
  }
  m_rows = {ConfigRow{}};
  m_rowOrigin = 100;
  m_scroll->setRange(0, 28000);
  // One unit of the bar moves the rows by two twips, so an arrow click scrolls two rows and a page
  // click ten.
  m_scroll->setSingleStep(kRowPitch);
  m_scroll->setPageStep(5 * kRowPitch);
}

void frmConfigList::ScrollConfigControls() {
  const int value = m_scroll->value();
  for (int i = 1; i < m_rows.size(); ++i) {
    ConfigRow& row = m_rows[i];
    // Shifts each row by the old offset less the new one. After a clear the origin is 100: a first
    // pass at value 0 moves the rows down by 100 and leaves origin 0, and a bar value of 50 then
    // moves them up by 100.
    row.top += m_rowOrigin - 2 * value;
    placeRow(row);
  }
  // Updated after the loop, since each row in it needs the previous offset.
  m_rowOrigin = 2 * value;
}

// Passes over section rows, which share the name "Section" and hold no value. Names are compared
// with letter case, and the first match wins, so two value rows must not share a name.
const ConfigRow* frmConfigList::findRow(const QString& name) const {
  for (int i = 1; i < m_rows.size(); ++i) {
    const ConfigRow& row = m_rows[i];
    if ((row.text || row.choice) && row.name == name) return &row;
  }
  return nullptr;
}

// A choice row answers with the value stored behind the entry, such as "0", not with the text
// shown. An unknown name and a choice without selection both give an empty string.
QString frmConfigList::GetControlValue(const QString& name) const {
  const ConfigRow* row = findRow(name);
  if (!row) return QString();
  if (row->text) return row->text->text();
  return row->choice->currentIndex() < 0 ? QString() : row->choice->currentData().toString();
}

void frmConfigList::SetControlValue(const QString& name, const QString& value) {
  const ConfigRow* row = findRow(name);
  if (!row) return;
  if (row->text) {
    // If the text differs, this runs onTextChanged just like typing and marks the configuration as
    // unsaved.
    row->text->setText(value);
    return;
  }
  QList<QString> values;
  for (int i = 0; i < row->choice->count(); ++i) values.append(row->choice->itemData(i).toString());
  row->choice->setCurrentIndex(comboIndexOfValue(values, value));
}

void frmConfigList::FillComboList(const QString& name, const QString& options) {
  if (bFilling) return;
  for (int i = 1; i < m_rows.size(); ++i) {
    // Refills each choice row of that name, where findRow would stop at the first.
    ConfigRow& row = m_rows[i];
    if (!row.choice || row.name != name) continue;
    row.choice->clear();
    for (const ComboEntry& entry : comboEntries(options)) row.choice->addItem(entry.text, entry.value);
    // The earlier selection is not kept: the first entry is chosen, and with an empty list nothing
    // is selected. The changes of index run onChoiceChanged and so clear bSaved.
    row.choice->setCurrentIndex(0);
    row.options = options;
  }
}

int frmConfigList::rowOf(const QObject* control) const {
  for (int i = 1; i < m_rows.size(); ++i) {
    const ConfigRow& row = m_rows[i];
    if (control == row.text || control == row.choice || control == row.browse) return i;
  }
  return 0;
}

// --- Edits ---

void frmConfigList::onTextChanged(int row) {
  StoreSelectedEntry(m_rows[row].name);
  bSaved = false;
}

void frmConfigList::onChoiceChanged(int row) {
  if (bFilling) return;
  bSaved = false;
  const QString& name = m_rows[row].name;
  // The box counts from 0 and the entries from 1, so the first item shows entry 1; no selection,
  // -1, gives 0.
  const int entry = m_rows[row].choice->currentIndex() + 1;
  if (name == QLatin1String("cboCustomerExport")) {
    ShowCustomerExportEntry(entry);
  } else if (name == QLatin1String("cboProductExport")) {
    ShowProductExportEntry(entry);
  } else if (name == QLatin1String("cboProcessExport")) {
    ShowProcessExportEntry(entry);
  } else if (name == QLatin1String("cboUpload")) {
    ShowUploadEntry(entry);
  } else if (name.startsWith(QLatin1String("tmp"))) {
    StoreSelectedEntry(name);
  } else if (name == QLatin1String("OLDocType")) {
    reloadPrintProcesses();
  }
}

void frmConfigList::reloadPrintProcesses() {
  if (!bLoginOK) return;
  QString list;
  // The list is fetched completely before the row is touched, so a failure cannot leave it half
  // filled.
  try {
    list = LoadPrintProcessList(GetControlValue(QStringLiteral("OLDocType")));
  } catch (const std::exception&) {
    // The print process row stays as it was.
    return;
  }
  FillComboList(QStringLiteral("OLPrintProcess"), QStringLiteral("ComboList:=") + list);
}

// --- Window events ---

void frmConfigList::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // At or below the design size a dimension keeps its last layout.
  const int width = twips(event->size().width());
  const int height = twips(event->size().height());
  if (height > kDesignHeight) m_height = height;
  if (width > kDesignWidth) m_width = width;
  layoutFrame(m_width, m_height);
  // Called although the bar has not moved: it places each row anew, which applies the new width
  // and visible height.
  ScrollConfigControls();
}

void frmConfigList::closeEvent(QCloseEvent* event) {
  // A window that was never loaded, or has already run through the steps below, has nothing to
  // release.
  if (!m_holdsConfigOpen) {
    event->accept();
    return;
  }
  QString text = QStringLiteral("Konfiguration beendet");
  if (!bSaved) {
    // After closeWithoutSaving the question is skipped. If the user answers no, the window stays
    // open and still holds gbConfigOpen.
    if (!m_dropChanges && !uiHooks().askYesNo(QStringLiteral("Konfiguration abbrechen ohne speichern ?"), false)) {
      event->ignore();
      return;
    }
    text = QStringLiteral("Konfiguration abgebrochen");
  }
  WriteLog(gsLogFile, text, true, false);
  try {
    InitSchedule();
  } catch (const std::exception&) {
    // The schedule keeps its last state; closing goes on.
  }
  // Caught apart from InitSchedule, so that a failure in one step neither skips the other nor
  // leaves gbConfigOpen set.
  try {
    gbOLLogout(true, false);
  } catch (const std::exception&) {
  }
  m_holdsConfigOpen = false;
  gbConfigOpen = false;
  event->accept();
}

// Escape reaches a dialog as reject(); passing it to close() gives it the same question, log entry
// and release as the close button.
void frmConfigList::reject() { close(); }

void frmConfigList::closeWithoutSaving() {
  m_dropChanges = true;
  close();
}

bool frmConfigList::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    // The event is passed on in either case, so the box still does its own double-click selection.
    if (const int row = rowOf(watched)) guarded([this, row] { txtConfig_DblClick(row); });
  }
  return QDialog::eventFilter(watched, event);
}

// --- The window's actions ---

void frmConfigList::cmdSave_Click() {
  bool login = false;
  {
    // Lives until the end of the block, so the busy state is over before the result is shown;
    // login is declared outside for that reason.
    const BusyPointer busy;
    DoEvents();
    // Only a configuration that was written counts as saved; SaveConfig has shown why not.
    if (!SaveConfig(*this)) return;
    // The order matters: the loader reads the file gsINIFile names, and testLogin uses the
    // settings it fills. The old login, if there was one, is ended before the new one is tried.
    gsINIFile = m_txtINIFile->text();
    gbReadConfiguration();
    bSaved = true;
    if (bLoginOK) gbOLLogout(true, false);
    DoEvents();
    login = testLogin();
  }
  if (login) {
    uiHooks().showMessage(QStringLiteral("Konfiguration gespeichert, Test-Login:OK!"), MessageKind::Information);
  } else {
    uiHooks().showMessage(QStringLiteral("Konfiguration gespeichert, Test-Login: Fehlgeschlagen!"), MessageKind::Critical);
  }
  bLoginOK = login;
}

void frmConfigList::cmdFileOpen_Click() {
  const QString start = gsPathOf(gsINIFile) + QStringLiteral("*.ini");
  const QString file = configEditorHooks().chooseFile(this, QStringLiteral("ZAMO-Konfiguration laden"),
                                                      QStringLiteral("Konfiguration (*.ini)"), start);
  if (file.isEmpty()) return;
  const BusyPointer busy;
  sPreviousINIFile = m_txtINIFile->text();
  m_txtINIFile->setText(file);
  // Has to be set before the configuration is read. The rows are built only after reading, so they
  // show the settings then in effect.
  gsINIFile = file;
  // A file the loader rejects is not taken: the previous one is read again.
  if (!gbReadConfiguration()) {
    gsINIFile = sPreviousINIFile;
    gbReadConfiguration();
  }
  shellHooks().ShowConfiguration();
  InitSchedule();
  BuildConfigList();
  // A newly opened configuration counts as unsaved, so closing the window without saving asks
  // first.
  bSaved = false;
}

void frmConfigList::cmdBrowse_Click(int row) {
  QLineEdit* box = m_rows[row].text;
  if (!box) return;
  const QString type = optionValue(m_rows[row].options, QStringLiteral("Type"));
  if (type == QLatin1String("Dir")) {
    box->setText(BrowseFolder(box->text(), QStringLiteral("Bitte Verzeichnis auswählen")));
  } else if (type == QLatin1String("File") || type == QLatin1String("FileEdit")) {
    box->setText(BrowseFile(box->text()));
  }
}

QString frmConfigList::BrowseFolder(const QString& start, const QString& prompt) {
  const QString from = start.isEmpty() ? programFolder() : start;
  QString answer = configEditorHooks().chooseFolder(this, QStringLiteral("Pfad einstellen"), prompt, from);
  // Cancelling returns the folder the picker started from, which for an empty row is the program's
  // folder.
  if (answer.isEmpty()) return from;
  // The length test keeps a lone "/" as it is, while "/data/" becomes "/data".
  if (answer.size() > 1 && (answer.endsWith(u'\\') || answer.endsWith(u'/'))) answer.chop(1);
  return answer;
}

QString frmConfigList::BrowseFile(const QString& start) {
  const QString answer =
      configEditorHooks().chooseFile(this, QStringLiteral("Datei auswählen"), QStringLiteral("Alle Dateien (*)"), start);
  // Cancelling gives back the old text, and setting an unchanged text does not count as an edit.
  return answer.isEmpty() ? start : answer;
}

void frmConfigList::txtConfig_DblClick(int row) {
  if (!m_rows[row].text) return;
  if (optionValue(m_rows[row].options, QStringLiteral("Type")) != QLatin1String("FileEdit")) return;
  configEditorHooks().openInEditor(m_rows[row].text->text());
}

namespace {

// The pointer turns null by itself when the window is destroyed, so a closed window needs no reset
// and the next call creates a new one.
QPointer<frmConfigList>& openEditor() {
  static QPointer<frmConfigList> open;
  return open;
}

}  // namespace

void openConfigEditor(QWidget* parent) {
  QPointer<frmConfigList>& open = openEditor();
  if (open) {
    open->raise();
    open->activateWindow();
    return;
  }
  open = new frmConfigList(parent);
  open->setAttribute(Qt::WA_DeleteOnClose);
  // Set before show(), because Qt applies a change of modality only when a window is next shown.
  open->setWindowModality(Qt::ApplicationModal);
  open->Load();
  open->show();
}

void closeConfigEditorWithoutSaving() {
  const QPointer<frmConfigList>& open = openEditor();
  if (open) open->closeWithoutSaving();
}

}  // namespace zamo::configeditor
