#pragma once

#include <QString>

namespace zamo::ol {

// The tables and names that belong to one document class: the sales twins (KHKVK...) for class
// 4000, the purchase twins (KHKEK...) for class 4100.
struct DocumentTables {
  int documentClass;
  QString heads;             // KHKVKBelege
  QString processes;         // KHKVKVorgaenge
  QString processLinks;      // KHKVKBelegeVorgaenge
  QString types;             // KHKVKBelegarten
  QString positions;         // KHKVKBelegePositionen
  QString processPositions;  // KHKVKVorgaengePositionen
  QString userFieldClass;    // "VKBeleg" in USysClassFields
  QString positionUserFieldClass;  // "VKBelegPosition"
  QString accountKind;       // KtoArt of the accounts a document of the class is made for: "D" or "K"
  QString shopOrderIdColumn;  // the head column only this class has: WebCommerceID or Zessionar
  QString paymentEntries;    // KHKVKBelegeZKD
  QString surcharges;        // KHKVKBelegeZuschlaege

  // The tables of a class; nullptr for a class other than 4000 and 4100.
  static const DocumentTables* forClass(int documentClass);
};

}  // namespace zamo::ol
