#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

#include "articleexport/article_xml_nodes_support.h"
#include "platform/values/error.h"

namespace zamo {

// Price lists and their base lists. A price list may name a base list (Basisliste, 0 for none)
// whose prices stand in where the list has none of its own, and that base list may have a base
// list in turn. The ERP does not stop such a chain from returning to a list already on it, or
// from naming a list that no longer exists; a walk along it keeps the lists it visited and ends
// at either fault with PricelistChainBroken instead of walking on for ever.
//
// The price lists of the Mandant, and the statements of the price list writer that do not depend
// on the article, are read once per call of the XML writer (BeginArticleXmlNodes forgets them),
// not once for every price of every variant.

// A walk along base lists met a list a second time, or a list that does not exist. The
// description names the chain: "Die Basislisten der Preisliste 5 führen im Kreis: 5 -> 7 -> 5",
// "Preisliste 9 (Basisliste von 5) fehlt". Number 28 (the runtime's "out of stack space", where the
// unguarded walk would end) for the circle, 5 for the missing list.
class PricelistChainBroken : public Error {
 public:
  PricelistChainBroken(int number, const QString& description) : Error(number, description) {}
};

// Gross flag and base list of one price list.
struct PriceListInfo {
  bool gross = false;
  std::int32_t baseList = 0;
};

// The price of the variant at exactly `quantity` (AbMenge) in list `listId`: its own Einzelpreis,
// unconverted, when it has one; otherwise the price of the first list along its base lists that
// has one, converted to gross (wantGross) or net with the article's domestic tax rate where that
// list is of the other kind; -1 when no list of the chain has a price. A stored price of -1
// therefore counts as none. Raises PricelistChainBroken as above, and what the database raises.
double GetPricelistPrice(std::int32_t listId, const QString& articleNo, std::int32_t variantId, bool wantGross,
                         double quantity);

// Gross flag and base list of a list of the current Mandant, from the lists read once per call;
// null when there is no such list.
const PriceListInfo* pricelistInfo(std::int32_t listId);

// Rows that do not depend on the article, under `key` (the statement and its values): `read` runs
// on the key's first use in a call of the XML writer, and its rows are kept until the next
// BeginArticleXmlNodes.
const NodeRows& pricelistCallRows(const QString& key, const std::function<NodeRows()>& read);

// Forgets the lists and rows read in the last call (BeginArticleXmlNodes).
void forgetPricelistCatalogue();

}  // namespace zamo
