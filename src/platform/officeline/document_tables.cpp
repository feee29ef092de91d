/*
 * Maps a document class number to the fixed set of ERP table, column and class names that belong
 * to it. Other code asks forClass once, checks the pointer and splices the names into its SQL, so
 * the same query text serves sales and purchase documents.
 */
#include "platform/officeline/document_tables.h"

#include "platform/officeline/document_type.h"

namespace zamo::ol {

const DocumentTables* DocumentTables::forClass(int documentClass) {
  // Both sets are built on the first call, whichever class it asks for, and live until the program
  // ends; the pointer handed out may be kept and must not be deleted. The values are positional
  // and have to follow the member order of DocumentTables: after the class number all are strings,
  // so two swapped names would still compile.
  static const DocumentTables sales{kSalesDocument,
                                    QStringLiteral("KHKVKBelege"),
                                    QStringLiteral("KHKVKVorgaenge"),
                                    QStringLiteral("KHKVKBelegeVorgaenge"),
                                    QStringLiteral("KHKVKBelegarten"),
                                    QStringLiteral("KHKVKBelegePositionen"),
                                    QStringLiteral("KHKVKVorgaengePositionen"),
                                    QStringLiteral("VKBeleg"),
                                    QStringLiteral("VKBelegPosition"),
                                    QStringLiteral("D"),
                                    QStringLiteral("WebCommerceID"),
                                    QStringLiteral("KHKVKBelegeZKD"),
                                    QStringLiteral("KHKVKBelegeZuschlaege")};
  static const DocumentTables purchase{kPurchaseDocument,
                                       QStringLiteral("KHKEKBelege"),
                                       QStringLiteral("KHKEKVorgaenge"),
                                       QStringLiteral("KHKEKBelegeVorgaenge"),
                                       QStringLiteral("KHKEKBelegarten"),
                                       QStringLiteral("KHKEKBelegePositionen"),
                                       QStringLiteral("KHKEKVorgaengePositionen"),
                                       QStringLiteral("EKBeleg"),
                                       QStringLiteral("EKBelegPosition"),
                                       QStringLiteral("K"),
                                       QStringLiteral("Zessionar"),
                                       QStringLiteral("KHKEKBelegeZKD"),
                                       QStringLiteral("KHKEKBelegeZuschlaege")};
  if (documentClass == kSalesDocument) return &sales;
  if (documentClass == kPurchaseDocument) return &purchase;
  // Callers turn this into their own outcome: DocumentTypeCatalogue::find reports no type,
  // prepareFollowUpDocument raises kInvalidArgument.
  return nullptr;
}

}  // namespace zamo::ol
