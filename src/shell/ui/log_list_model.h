#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <deque>

namespace zamo::ui {

// The rows of the log list: one per shown log line, with the columns "Datum/Zeit" and "LOG-Text".
// Rows are only ever added at the end, or all removed. The list keeps the latest kMaxRows: a row
// added to a full list first removes the oldest kDropRows (the log file keeps every line), so
// that a long day, or callers flooding the HTTP servers, cannot swell the program. Adding a row
// costs the same however many rows there are (the removal of a block, spread over the rows that
// filled it), and lets no event run: it only tells the attached views of the rows added and
// removed, which they draw the next time the event loop paints.
class LogListModel final : public QAbstractTableModel {
 public:
  enum Column { TimeColumn = 0, TextColumn = 1 };

  // A working day's worth of rows, a few megabytes; the file has the rest.
  static constexpr int kMaxRows = 10000;
  // Removed at once, so that views are told of a removal once per so many rows, not per row.
  static constexpr int kDropRows = 1000;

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
  std::deque<Row> m_rows;
};

}  // namespace zamo::ui
