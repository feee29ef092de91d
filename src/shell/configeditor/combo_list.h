#pragma once

#include <QList>
#include <QString>

namespace zamo::configeditor {

// The options text of a row: pairs "Key:=Value" separated by ";". "ComboList" makes the row a
// choice box whose entries are separated by "|", each "value,text" (the text ends at a second
// comma); "Type" ("Dir", "File", "FileEdit") gives it a picker button.

struct ComboEntry {
  QString value;
  QString text;
};

// The value of a key of an options text; the empty text when the key is absent.
QString optionValue(const QString& options, const QString& key);

// The entries of the "ComboList" of an options text, in list order. An entry without a comma is
// left out; an empty list gives no entries.
QList<ComboEntry> comboEntries(const QString& options);

// The value of entry `index` (from 0) of the list; the empty text when there is no such entry.
QString ComboValueAt(const QString& options, int index);

// The first entry whose value begins with `value` (letter case counts, so the empty text finds
// the first entry); 0 when none does.
int ComboIndexOf(const QString& options, const QString& value);
// The same over a box's values.
int comboIndexOfValue(const QList<QString>& values, const QString& value);

}  // namespace zamo::configeditor
