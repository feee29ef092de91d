/*
 * Builds the window that shows the configuration, the next run times and the log list, and starts
 * imports and exports from its buttons. The constructor creates every control before a display
 * method can be called, so those methods use the control pointers unchecked. load() then adds the
 * colours, and ShowConfiguration copies the global settings into the fields. Log lines go into the
 * list model, which the table view draws. The three run buttons share runButton, which works on
 * the global run flag and counters, while STOP merely sets another global flag.
 */
#include "shell/ui/log_window.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "erp/ol_login.h"
#include "foundation/log.h"
#include "foundation/process_utils.h"
#include "foundation/run_state.h"
#include "foundation/settings.h"
#include "foundation/ui_hooks.h"
#include "platform/values/date_text.h"
#include "shell/export_run.h"
#include "shell/import_sequence.h"
#include "shell/job_running_guard.h"
#include "shell/shell_hooks.h"
#include "shell/ui/dialogs.h"
#include "shell/ui/guarded_step.h"
#include "shell/ui/log_list_model.h"
#include "transfer/mail.h"

namespace zamo::ui {
namespace {

// Built before main() starts; that is allowed for a QColor, a plain value that needs no
// application object.
const QColor kWindowGrey(208, 208, 208);
const QColor kCaptionGreen(165, 205, 195);

// palette() hands out a shared palette, so the change is made on a copy and set back; only the
// given role differs afterwards.
void fillBackground(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(role, colour);
  widget->setPalette(palette);
  // A plain child widget such as a label does not paint its own background unless told to; without
  // this the new colour would not show.
  widget->setAutoFillBackground(true);
}

QString yesNo(bool value) { return value ? QStringLiteral("Ja") : QStringLiteral("Nein"); }

// The order decides when both flags are set: UseReweClient wins. With neither set, the answer is
// the Wawi client.
QString loginKind() {
  if (cfg.UseReweClient) return QStringLiteral("Rewe-Client");
  if (cfg.UseThirdPartyClient) return QStringLiteral("Third-Party-Client");
  return QStringLiteral("Wawi-Client");
}

}  // namespace

// The model has to exist before buildLayout, which hands it to the table view. As a child of this
// window it is deleted with it.
frmZAMO::frmZAMO(QWidget* parent) : QWidget(parent), m_model(new LogListModel(this)) {
  setObjectName(QStringLiteral("frmZAMO"));
  setWindowTitle(programTitle());
  buildLayout();
}

// Nothing to delete by hand: labels, buttons, view and model are children of this window, and Qt
// deletes them with it.
frmZAMO::~frmZAMO() = default;

// The label is only created here; the caller puts it into a layout cell. Its raised frame sets it
// apart from the sunken value fields.
QLabel* frmZAMO::addCaption(const char* name, const QString& caption) {
  auto* label = new QLabel(caption, this);
  label->setObjectName(QString::fromLatin1(name));
  fillBackground(label, QPalette::Window, kCaptionGreen);
  label->setFrameStyle(QFrame::Panel | QFrame::Raised);
  return label;
}

QLabel* frmZAMO::addValue(const char* name) {
  auto* label = new QLabel(this);
  label->setObjectName(QString::fromLatin1(name));
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // These are palette roles instead of fixed colours, so a value field looks like an input field
  // in whatever palette the desktop uses.
  label->setAutoFillBackground(true);
  label->setBackgroundRole(QPalette::Base);
  label->setForegroundRole(QPalette::Text);
  // A long path must not widen the window: the field follows the window's width instead.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // With its size hint ignored the field could shrink to nothing; 40 pixels is the floor.
  label->setMinimumWidth(40);
  return label;
}

// Called once, by the constructor. The order of the calls below is the order on the screen,
// because each row lambda places its controls at the current row and then advances it.
void frmZAMO::buildLayout() {
  auto* fields = new QGridLayout;
  fields->setHorizontalSpacing(4);
  fields->setVerticalSpacing(3);
  // The grid has six columns: captions in 0, 2 and 4, values in 1, 3 and 5. Only the value columns
  // share the spare width.
  for (int column : {1, 3, 5}) fields->setColumnStretch(column, 1);
  int row = 0;
  // A caption and its value across the whole width.
  const auto wideRow = [&](const char* captionName, const QString& caption, const char* valueName) {
    fields->addWidget(addCaption(captionName, caption), row, 0);
    QLabel* value = addValue(valueName);
    // One row high and five columns wide: the value covers columns 1 to 5.
    fields->addWidget(value, row, 1, 1, 5);
    ++row;
    return value;
  };
  // Three caption/value pairs in one row.
  struct Pair {
    const char* captionName;
    const char* caption;
    const char* valueName;
    // The address of the member to fill: the label does not exist yet when the list of pairs is
    // written, so pairRow stores the pointer through it.
    QLabel** value;
  };
  const auto pairRow = [&](std::initializer_list<Pair> pairs) {
    int column = 0;
    // Each pair takes two columns: the first stands in 0 and 1, the second in 2 and 3, the third
    // in 4 and 5. A fourth would leave the six-column grid.
    for (const Pair& pair : pairs) {
      fields->addWidget(addCaption(pair.captionName, QString::fromUtf8(pair.caption)), row, column);
      *pair.value = addValue(pair.valueName);
      fields->addWidget(*pair.value, row, column + 1);
      column += 2;
    }
    ++row;
  };

  txtINI = wideRow("lblINI", QStringLiteral(" Konfigurations-Datei:"), "txtINI");
  pairRow({{"lblShop", " Shop-Name:", "txtShopname", &txtShopname},
           {"lblShopID", " Shop-ID::", "txtShopID", &txtShopID},
           {"lblShopRoot", " Shop-Adresse:", "txtShopRoot", &txtShopRoot}});
  pairRow({{"lblDB", " OL-Datenbank:", "txtDB", &txtDB},
           {"lblLogin", " Client-Login:", "txtLogin", &txtLogin},
           {"lblDocType", " OL-Import-Belegart:", "txtBelegart", &txtBelegart}});
  pairRow({{"lblMandant", " OL-Mandant-ID:", "txtMandant", &txtMandant},
           {"lblUser", " OL-Benutzer:", "txtUser", &txtUser},
           {"lblUseOneCustomer", " OL-Einmalkunde:", "txtEinmalkunde", &txtEinmalkunde}});
  txtHTTPXML = wideRow("lblHTTPXML", QStringLiteral(" HTTP-XML:"), "txtHTTPXML");
  txtFTP = wideRow("lblFTP", QStringLiteral(" FTP-Download:"), "txtFTP");
  txtXML = wideRow("lblXMLDir", QStringLiteral(" XML-Import-Dateien:"), "txtXML");
  txtXSL = wideRow("lblXSLFile", QStringLiteral(" XSL-Transformation:"), "txtXSL");
  txtLog = wideRow("lblLogFile", QStringLiteral(" LOG-Datei:"), "txtLog");
  // A placeholder until ShowConfiguration replaces it with the name of the database.
  txtDB->setText(QStringLiteral("Verbindung wird hergestellt..."));

  // The three next-run rows with their buttons; the counts and STOP stand to their right.
  auto* runs = new QGridLayout;
  runs->setHorizontalSpacing(4);
  runs->setVerticalSpacing(3);
  runs->setColumnStretch(1, 2);
  runs->setColumnStretch(2, 1);
  const auto button = [this](const char* name, const QString& caption) {
    auto* pushButton = new QPushButton(caption, this);
    pushButton->setObjectName(QString::fromLatin1(name));
    pushButton->setAutoDefault(false);
    return pushButton;
  };
  // Places one row and returns its two new fields, the run time and the days. The button is passed
  // in ready made, so the buttons have to be created before the calls below.
  const auto runRow = [&](int at, const char* captionName, const QString& caption, const char* valueName,
                          const char* daysName, QPushButton* start) {
    runs->addWidget(addCaption(captionName, caption), at, 0);
    QLabel* value = addValue(valueName);
    runs->addWidget(value, at, 1);
    QLabel* days = addValue(daysName);
    runs->addWidget(days, at, 2);
    runs->addWidget(start, at, 3);
    return std::pair{value, days};
  };
  cmdImport = button("cmdImport", QStringLiteral("Import starten"));
  cmdExport = button("cmdExport", QStringLiteral("Export starten"));
  cmdExportStock = button("cmdExportStock", QStringLiteral("Lager-Export starten"));
  // std::tie unpacks the returned pair straight into the two members.
  std::tie(txtImport, txtImportDays) =
      runRow(0, "lblImport", QStringLiteral(" Nächster Import:"), "txtImport", "txtImportDays", cmdImport);
  std::tie(txtExport, txtExportDays) =
      runRow(1, "lblExport", QStringLiteral(" Nächster Export:"), "txtExport", "txtExportDays", cmdExport);
  std::tie(txtExportStock, txtExportDaysStock) =
      runRow(2, "lblExportStock", QStringLiteral(" Nächster Lager-Export:"), "txtExportStock", "txtExportDaysStock",
             cmdExportStock);
  auto* lastRun = new QLabel(QStringLiteral("Letzter Import/Export:"), this);
  lastRun->setObjectName(QStringLiteral("lblWarningText"));
  // The heading spans columns 4 and 5, above the captions and fields of the two counts.
  runs->addWidget(lastRun, 0, 4, 1, 2);
  runs->addWidget(addCaption("lblWarnings", QStringLiteral(" Warnungen:")), 1, 4);
  txtWarnings = addValue("txtWarnings");
  runs->addWidget(txtWarnings, 1, 5);
  runs->addWidget(addCaption("lblErrors", QStringLiteral(" Fehler:")), 2, 4);
  txtErrors = addValue("txtErrors");
  runs->addWidget(txtErrors, 2, 5);
  cmdStop = button("cmdStop", QStringLiteral("STOP Import/Export"));
  // A push button normally keeps its height; the expanding policy lets STOP fill all three rows of
  // its cell.
  cmdStop->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  runs->addWidget(cmdStop, 0, 6, 3, 1);

  lstLOG = new QTableView(this);
  lstLOG->setObjectName(QStringLiteral("lstLOG"));
  // The model comes before the header calls further down: the sections they address exist only
  // once the view has a model with columns.
  lstLOG->setModel(m_model);
  lstLOG->setSelectionBehavior(QAbstractItemView::SelectRows);
  lstLOG->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lstLOG->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A line too long for its column is cut off in the list; a double click shows it in full.
  lstLOG->setWordWrap(false);
  lstLOG->setShowGrid(false);
  lstLOG->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Fixed row heights: the view never measures rows, so a long list stays as fast as a short one.
  QHeaderView* rows = lstLOG->verticalHeader();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setDefaultSectionSize(lstLOG->fontMetrics().height() + 4);
  rows->hide();
  QHeaderView* columns = lstLOG->horizontalHeader();
  columns->setSectionResizeMode(LogListModel::TimeColumn, QHeaderView::Fixed);
  // The width of a sample time stamp in the current font plus 16 pixels of margin, so the column
  // fits its text at any font size.
  columns->resizeSection(LogListModel::TimeColumn, lstLOG->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00 00:00:00")) + 16);
  columns->setStretchLastSection(true);
  columns->setHighlightSections(false);

  // Constructed with this window, the layout becomes the window's own. The two grids were made
  // without a parent and get their owner when they are added.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(6);
  layout->addLayout(fields);
  layout->addLayout(runs);
  // The list is the only item with a stretch factor, so extra height goes to it.
  layout->addWidget(lstLOG, 1);

  // The lambdas drop the signal's arguments. The connection is direct: the whole run takes place
  // inside the click, and clicked() returns only when the run has ended.
  connect(cmdImport, &QPushButton::clicked, this, [this] { cmdImport_Click(); });
  connect(cmdExport, &QPushButton::clicked, this, [this] { cmdExport_Click(); });
  connect(cmdExportStock, &QPushButton::clicked, this, [this] { cmdExportStock_Click(); });
  connect(cmdStop, &QPushButton::clicked, this, [this] { cmdStop_Click(); });
  connect(lstLOG, &QTableView::doubleClicked, this, [this] { lstLOG_DblClick(); });
}

void frmZAMO::load() {
  // Each part is a guarded step of its own, so a failure in the trace does not cost the colours or
  // the state of the import button.
  guardedStep("frmZAMO_Load", [] { WriteLogExtended(gsLogFile, QStringLiteral("Subform laden")); });
  guardedStep("frmZAMO_Load", [this] {
    fillBackground(this, QPalette::Window, kWindowGrey);
    fillBackground(lstLOG, QPalette::Base, kWindowGrey);
    // The view draws its rows on the viewport, a widget of its own that has to fill its background
    // itself.
    lstLOG->viewport()->setAutoFillBackground(true);
  });
  guardedStep("frmZAMO_Load", [this] { cmdImport->setEnabled(!cfg.UseReweClient); });
}

// A snapshot of the settings: a later change to cfg or gsLogFile appears only after another call.
void frmZAMO::ShowConfiguration() {
  txtINI->setText(gsINIFile);
  txtShopname->setText(cfg.Shopname);
  txtShopID->setText(cfg.ShopID);
  txtShopRoot->setText(cfg.ShopRoot);
  txtLogin->setText(loginKind());
  txtDB->setText(cfg.OLDB);
  // The number is padded to three digits: 7 shows as "007 - " followed by the property text.
  // Longer numbers are not cut.
  txtMandant->setText(QStringLiteral("%1").arg(cfg.OLMandant, 3, 10, QLatin1Char('0')) + QStringLiteral(" - ") +
                      gsMandantProperty(1).toText());
  txtUser->setText(cfg.OLUser);
  txtEinmalkunde->setText(yesNo(cfg.UseOneCustomer));
  txtBelegart->setText(cfg.OLDocType);
  txtHTTPXML->setText(cfg.SellOrderImport.XMLHTTPAddress);
  txtFTP->setText(cfg.SellOrderImport.FTPAddress);
  txtXML->setText(cfg.XMLDir + u'/' + cfg.XMLFiles);
  txtXSL->setText(cfg.SellOrderImport.XSLFile);
  txtLog->setText(gsLogFile);
  txtImportDays->setText(QStringLiteral("Tage: ") + cfg.ImportDays);
  txtExportDays->setText(QStringLiteral("Tage: ") + cfg.ExportDays);
  txtExportDaysStock->setText(QStringLiteral("Tage: ") + cfg.ExportDaysStock);
}

// Tries the three meanings of the text in turn: empty, a date, anything else. The suffix is added
// only to a date, so "manuell" and a run's state stay bare.
void frmZAMO::showNextRun(QLabel* field, const QString& text, const QString& dateSuffix) {
  if (text.isEmpty()) {
    field->setText(QStringLiteral("manuell"));
  } else if (const std::optional<QDateTime> moment = parseDateText(text)) {
    // For example, half past seven on 5 March 2024 shows as "05.03.24 07:30".
    field->setText(moment->toString(QStringLiteral("dd.MM.yy HH:mm")) + dateSuffix);
  } else {
    field->setText(text);
  }
  // repaint() draws at once, so the new text is visible even when the caller goes on working.
  // DoEvents() may then run other handlers, such as STOP or the close, before this method returns:
  // callers must not count on unchanged global flags afterwards.
  repaint();
  DoEvents();
}

void frmZAMO::ShowNextImportTime(const QString& text) { showNextRun(txtImport, text, QString()); }

void frmZAMO::ShowNextExportTime(const QString& text) { showNextRun(txtExport, text, QString()); }

void frmZAMO::ShowNextStockExportTime(const QString& text) {
  showNextRun(txtExportStock, text, QStringLiteral(" (Tage:") + cfg.ExportDaysStock + u')');
}

// Both fields stay empty until the first call.
void frmZAMO::showCounts(std::int16_t warnings, std::int16_t errors) {
  txtWarnings->setText(QString::number(warnings));
  txtErrors->setText(QString::number(errors));
}

void frmZAMO::addLogRow(const QString& time, const QString& text) {
  m_model->append(time, text);
  // After the append, or the list would stop one row short. It also moves the view to the end when
  // somebody has scrolled up.
  lstLOG->scrollToBottom();
}

void frmZAMO::clearLogList() { m_model->clear(); }

// The shared course of the three run buttons: lock the button, reset the counters, run, show the
// counts, mail the log, unlock. The unlocking is a step of its own, so a run that throws does not
// leave the button disabled.
void frmZAMO::runButton(const char* handler, QPushButton* button, const std::function<void()>& run) {
  // Events let through by a run can deliver a click on another run button. It has to end here,
  // before it resets the counters of the run in progress.
  if (gbJobRunning) return;
  // The whole handler is the run's course: its displays and the log mail let events run.
  JobRunningGuard course;
  guardedStep(handler, [&] {
    setCursor(Qt::WaitCursor);
    button->setEnabled(false);
  });
  // The counters are global and would otherwise carry on from the previous run.
  guardedStep(handler, [] {
    gbErrorSinceMail = false;
    gnErrorCount = 0;
    gnWarningCount = 0;
  });
  guardedStep(handler, run);
  // Shown before the mail is sent, which can take a while.
  guardedStep(handler, [this] { showCounts(gnWarningCount, gnErrorCount); });
  guardedStep(handler, [] { SendLogEMail(gsLogFile); });
  guardedStep(handler, [&] {
    // After a confirmed close during the run the wait cursor stays, since the window is about to
    // close.
    if (!gbAbortOnClose) unsetCursor();
    button->setEnabled(true);
  });
}

void frmZAMO::cmdImport_Click() {
  runButton("cmdImport_Click", cmdImport, [] { runImportSequence(); });
}

// The argument selects the kind of export: false the normal one, true the stock export.
void frmZAMO::cmdExport_Click() {
  runButton("cmdExport_Click", cmdExport, [] { gbExport(false); });
}

void frmZAMO::cmdExportStock_Click() {
  runButton("cmdExportStock_Click", cmdExportStock, [] { gbExport(true); });
}

// Sets the flag and returns. The click arrives while the run is on the stack below, so nothing can
// be ended from here; the run has to look at the flag itself.
void frmZAMO::cmdStop_Click() { gbStopRequested = true; }

void frmZAMO::lstLOG_DblClick() {
  QModelIndexList selected = lstLOG->selectionModel()->selectedRows();
  // selectedRows() promises no order, so the rows are sorted: if row 7 was selected before row 3,
  // row 3 is still shown first. With nothing selected no box appears.
  std::sort(selected.begin(), selected.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  for (const QModelIndex& index : selected) {
    // Guarded row by row, so a box that fails does not hold back the following ones.
    guardedStep("lstLOG_DblClick",
                [&] { uiHooks().showMessage(m_model->text(index.row()), MessageKind::Information); });
  }
}

}  // namespace zamo::ui
