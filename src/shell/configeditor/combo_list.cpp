/*
 * Takes the options text of a row apart and looks entries up in its choice list. Lookups by
 * options text go through comboEntries, which parses the text anew on each call, so nothing is
 * kept between calls.
 */
#include "shell/configeditor/combo_list.h"

#include <QStringList>

#include "foundation/convert_helper.h"

namespace zamo::configeditor {

QString optionValue(const QString& options, const QString& key) {
  return oConvertHelper.paramValue(options, key, QString());
}

QList<ComboEntry> comboEntries(const QString& options) {
  QList<ComboEntry> entries;
  const QString list = optionValue(options, QStringLiteral("ComboList"));
  if (list.isEmpty()) return entries;
  for (const QString& entry : list.split(u'|')) {
    const QStringList pieces = entry.split(u',');
    // A trailing "|" leaves an empty piece that is dropped here as well, so indexes count only the
    // entries kept.
    if (pieces.size() < 2) continue;
    entries.append({pieces[0], pieces[1]});
  }
  return entries;
}

QString ComboValueAt(const QString& options, int index) {
  const QList<ComboEntry> entries = comboEntries(options);
  return index >= 0 && index < entries.size() ? entries[index].value : QString();
}

int comboIndexOfValue(const QList<QString>& values, const QString& value) {
  for (int i = 0; i < values.size(); ++i) {
    // A prefix is enough: over "0", "5", "10", "15" the value "1" gives index 2.
    if (values[i].startsWith(value, Qt::CaseSensitive)) return i;
  }
  return 0;
}

int ComboIndexOf(const QString& options, const QString& value) {
  QList<QString> values;
  for (const ComboEntry& entry : comboEntries(options)) values.append(entry.value);
  return comboIndexOfValue(values, value);
}

}  // namespace zamo::configeditor
