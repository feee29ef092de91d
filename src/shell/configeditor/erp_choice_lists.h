#pragma once

#include <QString>

namespace zamo::configeditor {

// The two choice lists of the configuration window that come from the ERP of the current login,
// as "value,text" entries separated by "|" (without "ComboList:="). Both raise what the database
// raises, zamo::Error 91 while not logged in.

// The sales document types: "Kennzeichen,Bezeichnung" in the order of AnzeigeIndex; empty when
// there are none.
QString LoadDocTypeList();

// The batch print processes of a document type (those whose print forms are all printed in batch
// mode 3): first ",(Kein Druckprozess)", then "name,name" for each. The stored value is the name.
QString LoadPrintProcessList(const QString& docTypeCode);

// The document types without an ERP session.
inline constexpr const char* kFixedDocTypeList =
    "VPW,Web-Shop Bestellung|VVA,Auftragsbestätigung|VSS,Sofortauftrag|VSD,Direktrechnung";

}  // namespace zamo::configeditor
