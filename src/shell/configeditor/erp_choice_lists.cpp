/*
 * Turns two ERP queries into the flat text that fills choice boxes, one entry per record. Each
 * call queries the mandant database anew and keeps nothing between calls.
 */
#include "shell/configeditor/erp_choice_lists.h"

#include "erp/lookup_support.h"
#include "platform/db/recordset.h"
#include "platform/officeline/ol_database.h"

namespace zamo::configeditor {

QString LoadDocTypeList() {
  db::Recordset rs = mandantDatabase().openRecordset(
      QStringLiteral("SELECT Kennzeichen, Bezeichnung FROM KHKVKBelegarten ORDER BY AnzeigeIndex"));
  QStringList entries;
  for (; !rs.isEOF(); rs.moveNext()) {
    entries.append(rs.value(QStringLiteral("Kennzeichen")).toText() + u',' + rs.value(QStringLiteral("Bezeichnung")).toText());
  }
  // join sets the bar only between entries, so a single type gives no bar and no types give an
  // empty text.
  return entries.join(u'|');
}

QString LoadPrintProcessList(const QString& docTypeCode) {
  // The code goes in as a parameter: a quote in it is part of the value and selects nothing.
  db::Recordset rs = mandantDatabase().openRecordset(
      QStringLiteral("SELECT Max(p.Druckprozess) AS Prozess, Max(p.Bezeichnung) AS Bezeichnung "
                     "FROM (KHKDruckprozesse p INNER JOIN KHKDruckprozesseBelegarten b ON p.Druckprozess = b.Druckprozess) "
                     "INNER JOIN KHKDruckprozesseDruckbelege d ON b.Druckprozess = d.Druckprozess "
                     "WHERE b.Belegkennzeichen = ? GROUP BY p.Druckprozess HAVING Min(d.Druckmodus) = 3"),
      {Variant(docTypeCode)}, ol::kOpenStatic, ol::kLockReadOnly);
  // The first entry has an empty value before its comma. As it is always there, the loop can put a
  // bar before each name: a process "Stapel" yields ",(Kein Druckprozess)|Stapel,Stapel".
  QString list = QStringLiteral(",(Kein Druckprozess)");
  for (; !rs.isEOF(); rs.moveNext()) {
    const QString name = rs.value(QStringLiteral("Bezeichnung")).toText();
    list += u'|' + name + u',' + name;
  }
  return list;
}

}  // namespace zamo::configeditor
