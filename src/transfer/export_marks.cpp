#include "transfer/export_marks.h"

#include <algorithm>
#include <utility>

#include "erp/lookup_support.h"
#include "foundation/clock.h"
#include "foundation/log.h"
#include "foundation/process_utils.h"
#include "foundation/run_state.h"
#include "platform/db/connection.h"
#include "platform/officeline/ol_database.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

// The longest a connection that waits for SQLite's write lock sleeps between two looks at it.
constexpr qint64 kLongestLockPollMs = 100;

// SQLite hands its write lock to no one who waits for it: a waiting connection (an ERP user's
// program, a second instance of this one) sleeps and looks again, up to kLongestLockPollMs between
// looks once it has waited a while. Transactions that follow one another without a break would keep
// it out for the whole of the marks, however short each is. So on SQLite the marks pause after each
// transaction for half the time it took (at most the longest sleep of a waiting connection),
// letting window messages run: a waiting connection finds the lock free within a look or two. The
// ERP's server queues the sessions that wait for a lock and hands it to the next one at the commit:
// it needs no pause.
void letWaitingWritersIn(qint64 transactionMs) {
  const qint64 pause = std::clamp<qint64>(transactionMs / 2, 1, kLongestLockPollMs);
  const qint64 start = clock().steadyMilliseconds();
  do {
    DoEvents();
    clock().sleep(1);
  } while (clock().steadyMilliseconds() - start < pause);
}

// A kept value's length takes two units of the store.
constexpr int kLengthUnits = 2;

bool samePlaceholder(const TemplateText::Placeholder& a, const TemplateText::Placeholder& b) {
  return a.name == b.name && a.match == b.match && a.notAfter == b.notAfter;
}

}  // namespace

ExportMarks::ExportMarks(QString updateSql, QString traceName, Statements statements)
    : m_updateSql(std::move(updateSql)),
      m_traceName(std::move(traceName)),
      m_statements(statements),
      m_contexts(sqlContexts(m_updateSql)) {}

qsizetype ExportMarks::fillOf(const QList<TemplateText::Placeholder>& placeholders) {
  for (std::size_t f = 0; f < m_fills.size(); ++f) {
    const QList<TemplateText::Placeholder>& known = m_fills[f].placeholders;
    if (std::equal(known.begin(), known.end(), placeholders.begin(), placeholders.end(), samePlaceholder)) {
      return static_cast<qsizetype>(f);
    }
  }
  // The record's index of its Fill takes one unit of the store. Each Fill stands for another set
  // or order of the placeholders that a writer fills in: a handful at most.
  if (m_fills.size() >= 0xFFFF) {
    throw Error(errors::kInvalidProcedureCall, QStringLiteral("Update-Befehl: zu viele Platzhalterlisten"));
  }

  Fill fill;
  for (const TemplateText::Placeholder& placeholder : placeholders) {
    fill.placeholders << TemplateText::Placeholder(placeholder.name, QString(), placeholder.match,
                                                   placeholder.notAfter);
  }
  // Where the line's own fill finds each placeholder, so that the occurrences are those that
  // fillSqlPlaceholders fills: the values play no part in where they are.
  std::vector<std::pair<qsizetype, qsizetype>> occurrences;  // position in the line, placeholder
  TemplateText(m_updateSql).fill(fill.placeholders, [&](const TemplateText::Placeholder& found, qsizetype position) {
    occurrences.emplace_back(position, &found - fill.placeholders.constData());
    return std::optional<QString>(QString());
  });
  std::vector<int> valueOf(static_cast<std::size_t>(fill.placeholders.size()), -1);
  QString text;
  qsizetype from = 0;
  for (const auto& [position, index] : occurrences) {
    const TemplateText::Placeholder& placeholder = fill.placeholders.at(index);
    text += QStringView(m_updateSql).mid(from, position - from);
    from = position + placeholder.name.size();
    const SqlContext context = m_contexts[static_cast<std::size_t>(position)];
    if (context == SqlContext::Comment) {
      // Takes no value: it stays as written.
      text += *sqlPlaceholderText(context, placeholder);
      continue;
    }
    int& value = valueOf[static_cast<std::size_t>(index)];
    if (value < 0) {
      value = static_cast<int>(fill.placeholderOf.size());
      fill.placeholderOf.push_back(index);
      fill.number.push_back(false);
    }
    if (context == SqlContext::Code) fill.number[static_cast<std::size_t>(value)] = true;
    if (!text.isEmpty()) fill.pieces.push_back(Fill::Piece{std::exchange(text, QString()), -1, SqlContext::Code});
    fill.pieces.push_back(Fill::Piece{QString(), value, context});
  }
  text += QStringView(m_updateSql).mid(from);
  if (!text.isEmpty()) fill.pieces.push_back(Fill::Piece{text, -1, SqlContext::Code});
  m_fills.push_back(std::move(fill));
  return static_cast<qsizetype>(m_fills.size() - 1);
}

bool ExportMarks::keep(const QList<TemplateText::Placeholder>& placeholders) {
  if (!active()) return true;
  const qsizetype index = fillOf(placeholders);
  const Fill& fill = m_fills[static_cast<std::size_t>(index)];
  // The one check that filling the line makes: a value that stands as a number must be one.
  for (std::size_t v = 0; v < fill.placeholderOf.size(); ++v) {
    if (fill.number[v] && !sqlNumber(placeholders.at(fill.placeholderOf[v]).value)) return false;
  }
  std::deque<char16_t>& units = m_kept.units;
  units.push_back(static_cast<char16_t>(index));
  for (const qsizetype placeholder : fill.placeholderOf) {
    const QString& value = placeholders.at(placeholder).value;
    const auto length = static_cast<quint32>(value.size());
    units.push_back(static_cast<char16_t>(length & 0xFFFF));
    units.push_back(static_cast<char16_t>(length >> 16));
    units.insert(units.end(), value.utf16(), value.utf16() + value.size());
  }
  ++m_kept.records;
  return true;
}

QString ExportMarks::nextStatement(std::deque<char16_t>::const_iterator& at) const {
  const Fill& fill = m_fills[*at++];
  QList<TemplateText::Placeholder> values;
  values.reserve(static_cast<qsizetype>(fill.placeholderOf.size()));
  for (const qsizetype placeholder : fill.placeholderOf) {
    const qsizetype length = qsizetype(at[0]) | (qsizetype(at[1]) << 16);
    at += kLengthUnits;
    QString value(length, Qt::Uninitialized);
    std::copy_n(at, length, reinterpret_cast<char16_t*>(value.data()));
    at += length;
    values << TemplateText::Placeholder(fill.placeholders.at(placeholder).name, std::move(value));
  }
  QString statement;
  for (const Fill::Piece& piece : fill.pieces) {
    if (piece.value < 0) {
      statement += piece.text;
      continue;
    }
    const std::optional<QString> text = sqlPlaceholderText(piece.context, values.at(piece.value));
    // keep let no value through that this refuses.
    if (!text) throw Error(errors::kInvalidProcedureCall, QStringLiteral("Update-Befehl: ") + m_updateSql);
    statement += *text;
  }
  return statement;
}

bool ExportMarks::write(const QString& exportName) {
  // Taken out first: whatever happens below, nothing stays kept for a later call.
  const Kept kept = std::exchange(m_kept, Kept());
  auto at = kept.units.cbegin();
  qint64 lastTransactionMs = 0;
  for (qsizetype first = 0; first < kept.records; first += kMarksPerTransaction) {
    try {
      if (first > 0 && mandantDatabase().connection().dialect() == db::Dialect::Sqlite) {
        letWaitingWritersIn(lastTransactionMs);
      }
      const qint64 start = clock().steadyMilliseconds();
      writeTransaction(at, std::min(kMarksPerTransaction, kept.records - first));
      lastTransactionMs = clock().steadyMilliseconds() - start;
    } catch (const Error& e) {
      WriteLog(gsLogFile, QStringLiteral("FEHLER: ") + exportName + QStringLiteral(": ") + e.description());
      // The later transactions do not run: what failed this one (a lost connection, a server that
      // refuses or keeps the rows locked past the busy time, a full disk) would fail each of them
      // too, each after a wait of its own, while a record left unmarked costs only its export once
      // more in the next run.
      return false;
    }
  }
  return true;
}

void ExportMarks::writeTransaction(std::deque<char16_t>::const_iterator& at, qsizetype count) {
  db::Connection& connection = mandantDatabase().connection();
  // A transaction that someone else left open is not ours to end: beginTrans refuses it.
  connection.beginTrans();
  WriteLogExtended(gsLogFile, m_traceName + QStringLiteral(" Transaktion gestartet"));
  try {
    for (qsizetype i = 0; i < count; ++i) {
      // Filled one at a time, so that the marks never hold more than one statement.
      const QString statement = nextStatement(at);
      WriteLogExtended(gsLogFile, QStringLiteral("Update-Befehl wird ausgeführt: ") + statement);
      if (m_statements == Statements::One) {
        connection.executeOneStatement(statement);
      } else {
        connection.execute(statement);
      }
    }
    connection.commitTrans();
  } catch (const Error&) {
    try {
      if (connection.inTransaction()) connection.rollback();
    } catch (const Error&) {
      // A connection that is gone has taken its transaction with it.
    }
    WriteLogExtended(gsLogFile, m_traceName + QStringLiteral(" Transaktion verworfen"));
    throw;
  }
  WriteLogExtended(gsLogFile, m_traceName + QStringLiteral(" Transaktion ausgeführt"));
}

}  // namespace zamo
