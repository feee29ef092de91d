#pragma once

#include <QString>

#include "platform/values/currency.h"

namespace zamo {

namespace ol {
class Document;
class DocumentPosition;
}  // namespace ol

// The automatic accessories of sales positions. The ERP keeps per article variant a list of
// accessory entries (KHKArtikelZubehoer), naming articles directly or accessory groups whose own
// entries are the accessories; those marked Automatisch are added to a sales document right after
// their main position, which the sales positions append first. Purchase documents never get any.

// Appends one article position per automatic accessory of the main position's article and
// variant (own entries, entries of its accessory groups, or both, by the article's lookup mode),
// sales articles only, ordered by article number, entry number and the variant sort keys. Each
// gets its quantity from the entry's quantity rule (Mengenberechnung; a row whose rule adds
// nothing leaves no trace) and its price from the price rule (Preisgrundlagen: 1 the manual
// price, 3 the graduated price of a price list with the customer discount, else the article's own
// price), converted into the document's currency when that is not the Mandant's own. Ends by
// recalculating the document.
//
// Logs "WARNUNG: Der Artikel <article>(Pos:<position number>) hat Zubehör-Artikel, die keine
// Verkaufsartikel sind!" when some accessories are no sales articles. With `suppress` set it only
// counts (and warns) and adds nothing. A row whose article the ERP refuses is dropped without a
// line. Any error ends the call with "FEHLER: Zubehör konnte nicht angefügt werden,
// Artikel:<article>(Pos:<position number>) / <number>-<description>": the accessories appended
// before stay, the document is not recalculated. Never raises. Every line is shown in the list.
void AddAutomaticAccessories(ol::Document& document, ol::DocumentPosition& mainPosition, bool suppress);

// An amount given in the source currency converted into the document's currency for the
// document's period, through the Mandant's own currency of that period (`rate` is the rate of the
// first step); sets the document's exchange rate to the stored rate of its currency. A document
// currency without a stored rate is a missing rate, never a rate of 0: it raises zamo::Error
// ol::errors::kExchangeRateMissing naming currency and period, the document's rate and the
// amount unchanged. Unknown currencies raise ol::errors::kCurrencyNotFound. No handler of its
// own: every error reaches the caller.
Currency ConvertPriceCurrency(Currency amount, ol::Document& document, const QString& sourceCurrencyCode,
                              Currency rate);

}  // namespace zamo
