// The entry selectors: each numbered export and upload group shows one entry of the window's
// working copies in its "tmp" rows, and every edit of those rows is copied back into the entry
// its selector shows. While an entry is being shown (bFilling) nothing is copied back, so a
// half-shown entry never reaches a working copy.
#include <QLineEdit>

#include "shell/configeditor/config_rows.h"
#include "shell/configeditor/config_window.h"

namespace zamo::configeditor {
namespace {

// The entry number a selector shows; 0 when it shows none.
int selectedEntry(const frmConfigList& window, const QString& selector, qsizetype count) {
  bool ok = false;
  const int n = window.GetControlValue(selector).toInt(&ok);
  return ok && n >= 1 && n < count ? n : 0;
}

}  // namespace

void frmConfigList::showEntryValue(const QString& name, const QString& value) {
  const ConfigRow* row = findRow(name);
  if (!row) return;
  if (row->text) {
    row->text->setText(value);
    return;
  }
  fillChoice(*row->choice, row->options, value, Qt::CaseInsensitive);
}

void frmConfigList::showExportEntry(const QString& group, std::span<const ExportEntryValues> entries, int n) {
  if (n < 1 || n >= static_cast<int>(entries.size())) return;
  const bool filling = bFilling;
  bFilling = true;
  for (const ExportEntryField& field : kExportEntryFields) {
    showEntryValue(exportEntryRow(group, field), entries[n].*field.value);
  }
  bFilling = filling;
}

void frmConfigList::ShowCustomerExportEntry(int n) { showExportEntry(QStringLiteral("Customer"), CustomerEntries, n); }
void frmConfigList::ShowProductExportEntry(int n) { showExportEntry(QStringLiteral("Product"), ProductEntries, n); }
void frmConfigList::ShowProcessExportEntry(int n) { showExportEntry(QStringLiteral("Process"), ProcessEntries, n); }

void frmConfigList::ShowUploadEntry(int n) {
  if (n < 1 || n >= static_cast<int>(UploadEntries.size())) return;
  const bool filling = bFilling;
  bFilling = true;
  for (const UploadEntryField& field : kUploadEntryFields) {
    showEntryValue(QString::fromLatin1(field.rowName), UploadEntries[n].*field.value);
  }
  bFilling = filling;
}

void frmConfigList::StoreSelectedEntry(const QString& rowName) {
  if (bFilling) return;
  const QString group = rowName.left(9);
  const auto storeExport = [this](const QString& name, const QString& selector, std::span<ExportEntryValues> entries) {
    const int n = selectedEntry(*this, selector, static_cast<qsizetype>(entries.size()));
    if (n == 0) return;
    for (const ExportEntryField& field : kExportEntryFields) {
      entries[n].*field.value = GetControlValue(exportEntryRow(name, field));
    }
  };
  if (group == QLatin1String("tmpCustom")) {
    storeExport(QStringLiteral("Customer"), QStringLiteral("cboCustomerExport"), CustomerEntries);
  } else if (group == QLatin1String("tmpProduc")) {
    storeExport(QStringLiteral("Product"), QStringLiteral("cboProductExport"), ProductEntries);
  } else if (group == QLatin1String("tmpProces")) {
    storeExport(QStringLiteral("Process"), QStringLiteral("cboProcessExport"), ProcessEntries);
  } else if (group == QLatin1String("tmpUpload")) {
    const int n = selectedEntry(*this, QStringLiteral("cboUpload"), static_cast<qsizetype>(UploadEntries.size()));
    if (n == 0) return;
    for (const UploadEntryField& field : kUploadEntryFields) {
      UploadEntries[n].*field.value = GetControlValue(QString::fromLatin1(field.rowName));
    }
  }
}

}  // namespace zamo::configeditor
