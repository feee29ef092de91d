/*
 * Keeps errors and warnings in one list, divided at m_errorCount: the entries below that index are
 * errors, the rest warnings.
 */
#include "platform/officeline/error_collection.h"

#include "platform/officeline/ol_errors.h"

namespace zamo::ol {

QString OLErrorCollection::item(int position) const {
  if (position < 1 || position > count()) return QString();
  return m_entries.at(position - 1).text;
}

OLErrorCollection::Severity OLErrorCollection::severity(int position) const {
  if (position < 1 || position > count()) return Severity::Warning;
  return m_entries.at(position - 1).severity;
}

void OLErrorCollection::add(const QString& text, Severity severity) {
  if (severity == Severity::Error) {
    // The count is also the index of the first warning. With errors A, B and warning W it is 2, so
    // C goes in at index 2, giving A, B, C, W and a count of 3.
    m_entries.insert(m_errorCount++, Entry{text, severity});
  } else {
    m_entries.append(Entry{text, severity});
  }
}

void OLErrorCollection::clear() {
  m_entries.clear();
  // Has to go back to 0 with the list, as add uses it as the insert position.
  m_errorCount = 0;
}

QStringList OLErrorCollection::entries() const {
  QStringList texts;
  for (const Entry& entry : m_entries) texts.append(entry.text);
  return texts;
}

void raise(int number, const QString& description) { throw Error(number, description); }

}  // namespace zamo::ol
