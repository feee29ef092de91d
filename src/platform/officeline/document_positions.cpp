/*
 * Keeps a document's positions in order and works out their numbers. Entry runs through append,
 * which checks that the position is attached to this document and not yet in the list, and then
 * through add, which does the entry itself. The m_appended flag of a position mirrors its
 * membership in m_items, so add and clear change both together. Numbers are computed from the list
 * as it stands, so nextPositionNumber fits a position that is not yet appended.
 */
#include "platform/officeline/document_positions.h"

#include <algorithm>

#include "platform/officeline/document.h"
#include "platform/officeline/document_position.h"
#include "platform/officeline/ol_errors.h"

namespace zamo::ol {
namespace {

// The group a group sum closes: the number of the last group title before it, "1" without one.
QString lastGroupNumber(const QList<std::shared_ptr<DocumentPosition>>& items, qsizetype end) {
  for (qsizetype i = end - 1; i >= 0; --i) {
    if (items.at(i)->fields().kind == kGroupTitlePosition) return items.at(i)->fields().positionNumber;
  }
  return QStringLiteral("1");
}

}  // namespace

std::shared_ptr<DocumentPosition> DocumentPositions::item(int index) const {
  if (index < 1 || index > count()) return nullptr;
  return m_items.at(index - 1);
}

bool DocumentPositions::append(const std::shared_ptr<DocumentPosition>& position) {
  m_document.requireChangeable();
  m_document.errors().clear();
  if (!position || position->m_document != &m_document) {
    m_document.errors().add(QStringLiteral("Die Position gehört nicht zu diesem Beleg"));
    return false;
  }
  if (position->m_appended) {
    m_document.errors().add(QStringLiteral("Die Position %1 ist bereits angefügt").arg(position->fields().positionNumber));
    return false;
  }
  add(position);
  return true;
}

void DocumentPositions::add(const std::shared_ptr<DocumentPosition>& position) {
  PositionFields& fields = position->m_fields;
  if (fields.kind == kArticlePosition && fields.linkValue == 0) {
    // Link values of positions of every kind count here, not just those of articles: with 1, 1 and
    // 4 in the list the new article gets 5.
    std::int32_t highest = 0;
    for (const auto& item : m_items) highest = std::max(highest, item->fields().linkValue);
    fields.linkValue = highest + 1;
  }
  position->m_appended = true;
  m_items.append(position);
}

void DocumentPositions::clear() {
  // Callers may still hold these shared pointers. Detaching lets isAttached answer false for them
  // instead of leaving a pointer to the document.
  for (const auto& position : m_items) {
    position->m_document = nullptr;
    position->m_appended = false;
  }
  m_items.clear();
}

QString DocumentPositions::nextPositionNumber(std::int16_t kind) const {
  if (kind == kGroupTitlePosition) {
    qsizetype groups = 0;
    for (const auto& position : m_items) groups += position->fields().kind == kGroupTitlePosition ? 1 : 0;
    return QString::number(groups + 1);
  }
  if (kind == kGroupSumPosition) return lastGroupNumber(m_items, m_items.size());
  std::int64_t highest = 0;
  for (const auto& position : m_items) {
    const std::int16_t k = position->fields().kind;
    if (k != kArticlePosition && k != kTextPosition) continue;
    bool ok = false;
    // Numbers that are not whole, such as "1.2" or "A3", fail to parse and are passed over: "1",
    // "A3" and "7" give "8".
    const std::int64_t number = position->fields().positionNumber.trimmed().toLongLong(&ok);
    if (ok && number > highest) highest = number;
  }
  return QString::number(highest + 1);
}

void DocumentPositions::numberGroups() {
  m_document.requireChangeable();
  int group = 0;
  for (qsizetype i = 0; i < m_items.size(); ++i) {
    PositionFields& fields = m_items.at(i)->m_fields;
    if (fields.kind == kGroupTitlePosition) {
      // Titles are renumbered before the sums behind them are reached, so lastGroupNumber already
      // reads the new number.
      fields.positionNumber = QString::number(++group);
    } else if (fields.kind == kGroupSumPosition) {
      fields.positionNumber = lastGroupNumber(m_items, i);
    }
  }
}

}  // namespace zamo::ol
