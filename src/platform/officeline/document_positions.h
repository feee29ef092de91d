#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

namespace zamo::ol {

class Document;
class DocumentPosition;

// The positions of a document, in document order. Owned by its document.
class DocumentPositions {
 public:
  explicit DocumentPositions(Document& document) : m_document(document) {}
  DocumentPositions(const DocumentPositions&) = delete;
  DocumentPositions& operator=(const DocumentPositions&) = delete;

  int count() const { return static_cast<int>(m_items.size()); }
  // The position at a 1-based index; nullptr outside 1..count().
  std::shared_ptr<DocumentPosition> item(int index) const;
  // Adds a position at the end; an article position without link value gets one above the
  // highest of the document. False (with an entry in the document's error list) for a position
  // attached to another document, or one appended already. A stored document raises
  // errors::kDocumentStored.
  bool append(const std::shared_ptr<DocumentPosition>& position);

  // The number the next position of a kind gets: for article and text positions one above the
  // highest whole number among the numbers of article and text positions ("1" for the first);
  // for a group title the number of groups + 1; for a group sum the number of the last group
  // title (that is the group it closes), "1" when there is none.
  QString nextPositionNumber(std::int16_t kind) const;
  // Numbers the groups: group titles 1, 2, ... in document order, each group sum the number of
  // the group title before it.
  void numberGroups();

 private:
  friend class Document;
  void clear();
  void add(const std::shared_ptr<DocumentPosition>& position);

  Document& m_document;
  QList<std::shared_ptr<DocumentPosition>> m_items;
};

}  // namespace zamo::ol
