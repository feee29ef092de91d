/*
 * Keeps log lines as a flat table of time and text for Qt item views. New lines go to the end, and
 * a full table first drops its oldest rows as a block. Each change runs between the matching begin
 * and end calls, by which attached views stay in step.
 */
#include "shell/ui/log_list_model.h"

namespace zamo::ui {

int LogListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int LogListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant LogListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return QVariant();
  if (role != Qt::DisplayRole) return QVariant();
  const Row& row = m_rows[static_cast<std::size_t>(index.row())];
  return index.column() == TimeColumn ? row.time : row.text;
}

QVariant LogListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
  return section == TimeColumn ? QStringLiteral("Datum/Zeit") : QStringLiteral("LOG-Text");
}

void LogListModel::append(const QString& time, const QString& text) {
  if (rowCount() >= kMaxRows) {
    // The last row is inclusive, hence the minus one.
    beginRemoveRows(QModelIndex(), 0, kDropRows - 1);
    m_rows.erase(m_rows.begin(), m_rows.begin() + kDropRows);
    endRemoveRows();
  }
  // Counted after the removal, which has moved the end up.
  const int row = rowCount();
  beginInsertRows(QModelIndex(), row, row);
  m_rows.push_back({time, text});
  endInsertRows();
}

void LogListModel::clear() {
  beginResetModel();
  m_rows.clear();
  endResetModel();
}

QString LogListModel::text(int row) const {
  if (row < 0 || row >= rowCount()) return QString();
  return m_rows[static_cast<std::size_t>(row)].text;
}

}  // namespace zamo::ui
