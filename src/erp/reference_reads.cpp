/*
 * Lists the ERP tables whose reads are held during one order's import and hands the list to the
 * db::HeldReads member. That member lives exactly as long as the ReferenceReadsHeld object, so the
 * object's scope sets the span.
 */
#include "erp/reference_reads.h"

namespace zamo {
namespace {

// Being listed means that changes by others may go unseen until the next order. A table whose rows
// must be current at each read, such as one with number ranges, has to stay out.
QStringList referenceTables() {
  return {
      QStringLiteral("KHKMandanten"),           QStringLiteral("ZamoMandantCurrency"),
      QStringLiteral("KHKWaehrungen"),          QStringLiteral("KHKWaehrungenKurse"),
      QStringLiteral("KHKPreislisten"),         QStringLiteral("KHKPreislistenArtikel"),
      QStringLiteral("KHKRabattlisten"),        QStringLiteral("KHKSteuertabelle"),
      QStringLiteral("KHKSteuerklassen"),       QStringLiteral("KHKBesteuerungsarten"),
      QStringLiteral("KHKLieferschwellen"),     QStringLiteral("KHKVKBelegarten"),
      QStringLiteral("KHKEKBelegarten"),        QStringLiteral("ZamoDocumentTypeDetails"),
      QStringLiteral("KHKZahlungskonditionen"), QStringLiteral("KHKZuschlagsarten"),
      QStringLiteral("KHKInkassoarten"),        QStringLiteral("KHKGruppen"),
      QStringLiteral("KHKVertreter"),           QStringLiteral("KHKKostenstellen"),
      QStringLiteral("KHKArtikelgruppen"),      QStringLiteral("USysClassFields"),
      QStringLiteral("KHKArtikel"),             QStringLiteral("KHKArtikelVarianten"),
      QStringLiteral("KHKVariantenAuspraegungen"), QStringLiteral("KHKArtikelBezeichnung"),
      QStringLiteral("KHKKontokorrent"),        QStringLiteral("KHKAdressen"),
      QStringLiteral("KHKAdressenVerweise"),    QStringLiteral("KHKLagerplaetze"),
      QStringLiteral("KHKLagerplatzbestaende"),
  };
}

}  // namespace

ReferenceReadsHeld::ReferenceReadsHeld() : m_held(referenceTables()) {}

}  // namespace zamo
