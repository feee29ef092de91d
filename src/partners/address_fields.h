#pragma once

#include <QString>

namespace zamo {

// The address elements of an order and the KHKAdressen columns they fill, shared by address
// creation, change detection and the address update. Elements are base names: a delivery address
// reads them behind "DA" (DAName1), a representative's address behind "Rep" (RepName1).

// What address creation writes when the order leaves the element empty.
enum class AddressGap {
  TemplateStored,  // the template address's value as stored (NULL stays NULL)
  TemplateText,    // the template address's value as text (NULL becomes the empty text)
  EmptyText,
  Germany,      // "DE"
  NameAndCity,  // Name1 + ", " + City, cut to the width
  Group,        // representatives: not set; prospects: "INT"; else the template's as text
  NotSet,       // the database default
};

struct AddressField {
  const char* element;
  const char* column;
  // Characters a new address keeps (cut, then trimmed); 0 for a value kept whole and untrimmed.
  // The address update writes every value whole.
  int width;
  AddressGap gap;
  // Whether the change test compares it (the match code never starts an update).
  bool compared;
};

// Listed in the order in which address creation sets the columns.
inline constexpr AddressField kAddressFields[] = {
    {"Title", "Anrede", 50, AddressGap::TemplateStored, true},
    {"Matchcode", "Matchcode", 50, AddressGap::NameAndCity, false},
    {"Name1", "Name1", 50, AddressGap::EmptyText, true},
    {"Name2", "Name2", 50, AddressGap::EmptyText, true},
    {"Name3", "LieferZusatz", 64, AddressGap::EmptyText, true},
    {"Street", "LieferStrasse", 64, AddressGap::EmptyText, true},
    {"ZIPCode", "LieferPLZ", 24, AddressGap::EmptyText, true},
    {"City", "LieferOrt", 40, AddressGap::EmptyText, true},
    {"Country", "LieferLand", 3, AddressGap::Germany, true},
    {"EMail", "EMail", 50, AddressGap::EmptyText, true},
    {"AddrGroup", "Gruppe", 10, AddressGap::Group, true},
    {"AddrAnalysisFlag", "Auswertungskennzeichen", 10, AddressGap::TemplateText, true},
    {"AddrBriefness", "Ansprache", 50, AddressGap::TemplateText, true},
    {"AddrLanguage", "Sprache", 3, AddressGap::TemplateText, true},
    {"AddrRefNo", "Referenz", 20, AddressGap::NotSet, true},
    {"AddrTelefon", "Telefon", 25, AddressGap::NotSet, true},
    {"AddrFax", "Telefax", 25, AddressGap::NotSet, true},
    {"AddrMobil", "Mobilfunk", 25, AddressGap::NotSet, true},
    {"AddrHomepage", "Homepage", 130, AddressGap::NotSet, true},
    {"AddrMemo", "Memo", 0, AddressGap::NotSet, true},
};

}  // namespace zamo
