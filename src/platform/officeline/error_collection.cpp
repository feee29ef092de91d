#include "platform/officeline/error_collection.h"

#include "platform/officeline/ol_errors.h"

namespace zamo::ol {

QString OLErrorCollection::item(int position) const {
  if (position < 1 || position > count()) return QString();
  return m_entries.at(position - 1);
}

void raise(int number, const QString& description) { throw Error(number, description); }

}  // namespace zamo::ol
