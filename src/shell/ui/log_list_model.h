#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

namespace zamo::ui {

// The rows of the log list: one per shown log line, with the columns "Datum/Zeit" and "LOG-Text".
// Rows are only ever added at the end or all removed. Adding a row costs the same however many
// rows there are, and lets no event run: it only tells the attached views, which draw the new
// row the next time the event loop paints.
class LogListModel final : public QAbstractTableModel {
 public:
  enum Column { TimeColumn = 0, TextColumn = 1 };

  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  void append(const QString& time, const QString& text);
  void clear();

  // The "LOG-Text" of a row; empty for a row that does not exist.
  QString text(int row) const;

 private:
  struct Row {
    QString time;
    QString text;
  };
  std::vector<Row> m_rows;
};

}  // namespace zamo::ui
