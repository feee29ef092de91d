#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

namespace zamo::ol {

class Mandant;

// The tax code of an article line (KHKSteuerklassen.Lieferung) for a tax class under a
// taxation: the country key is the short name of the taxation kind (KHKBesteuerungsarten:
// "*" home, "*E" EU with VAT id, "*O" EU without, "*X" other countries; "*" when the kind has no
// row); for "*O" the EU country itself ("GR" read as "EL") when the Mandant has exceeded its
// delivery threshold there and the class has a row for it. A class without a row for the key gives
// 0. A code valid only from a date after `date` gives the code it replaces (AltBuchenAuf) when it
// names one. Failures of the database raise zamo::Error.
std::int16_t articleTaxCode(Mandant& mandant, std::int16_t taxClass, std::int16_t taxation, const QString& euCountry,
                            const QDateTime& date);

}  // namespace zamo::ol
