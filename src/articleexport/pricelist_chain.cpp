/*
 * Finds the price of an article variant in a price list or, failing that, along its chain of base
 * lists. The walk takes gross flags and base lists from a catalogue that is read on first use and
 * shared by all calls until forgetPricelistCatalogue empties it, while the prices themselves are
 * queried anew each time. The catalogue has to be forgotten whenever the Mandant or its lists may
 * have changed, as nothing here notices that.
 */
#include "articleexport/pricelist_chain.h"

#include <QStringList>
#include <optional>

#include "articleexport/figure_queries.h"
#include "erp/lookup_support.h"
#include "platform/officeline/ol_database.h"

namespace zamo {
namespace {

constexpr int kChainCircle = 28;
constexpr int kListMissing = 5;

struct PricelistCatalogue {
  // Unset means not read yet; a set but empty hash means the Mandant has no lists, and the query
  // is not repeated.
  std::optional<QHash<std::int32_t, PriceListInfo>> lists;
  QHash<QString, NodeRows> rows;  // by key
};

PricelistCatalogue& catalogue() {
  static PricelistCatalogue instance;
  return instance;
}

const QHash<std::int32_t, PriceListInfo>& lists() {
  PricelistCatalogue& held = catalogue();
  if (!held.lists) {
    QHash<std::int32_t, PriceListInfo> read;
    db::Recordset rs = mandantDatabase().openRecordset(
        QStringLiteral("SELECT ID, IstBruttopreis, Basisliste FROM KHKPreislisten WHERE Mandant = ?"),
        {figureMandant()}, ol::kOpenStatic, ol::kLockReadOnly);
    for (; !rs.isEOF(); rs.moveNext()) {
      read.insert(rs.value(0).toInt32(), PriceListInfo{rs.value(1).toBool(), rs.value(2).toInt32()});
    }
    // Stored only after the loop, so a read that raises leaves nothing half filled and the next
    // call reads again.
    held.lists = std::move(read);
  }
  return *held.lists;
}

// The variant's own price in the list at exactly that quantity.
std::optional<double> ownPrice(std::int32_t listId, const QString& articleNo, std::int32_t variantId, double quantity) {
  db::Recordset rs = mandantDatabase().openRecordset(
      QStringLiteral("SELECT Einzelpreis FROM KHKPreislistenArtikel WHERE Artikelnummer = ? AND AuspraegungID = ? "
                     "AND Mandant = ? AND ListeID = ? AND AbMenge = ?"),
      {Variant(articleNo), Variant(variantId), figureMandant(), Variant(listId), Variant(quantity)}, ol::kOpenStatic,
      ol::kLockReadOnly);
  if (rs.isEOF()) return std::nullopt;
  return rs.value(0).toDouble();
}

}  // namespace

const PriceListInfo* pricelistInfo(std::int32_t listId) {
  const QHash<std::int32_t, PriceListInfo>& all = lists();
  const auto found = all.constFind(listId);
  return found == all.constEnd() ? nullptr : &found.value();
}

const NodeRows& pricelistCallRows(const QString& key, const std::function<NodeRows()>& read) {
  PricelistCatalogue& held = catalogue();
  auto found = held.rows.find(key);
  // read runs before the insert, so an error in it leaves no entry for the key. The returned
  // reference points into the hash, so it must not be used after a later insert or a forget.
  if (found == held.rows.end()) found = held.rows.insert(key, read());
  return found.value();
}

void forgetPricelistCatalogue() { catalogue() = PricelistCatalogue(); }

double GetPricelistPrice(std::int32_t listId, const QString& articleNo, std::int32_t variantId, bool wantGross,
                         double quantity) {
  if (const std::optional<double> price = ownPrice(listId, articleNo, variantId, quantity)) return *price;
  QList<std::int32_t> chain{listId};
  const PriceListInfo* list = pricelistInfo(listId);
  if (list == nullptr)
    throw PricelistChainBroken(kListMissing,
                               QStringLiteral("Preisliste ") + QString::number(listId) + QStringLiteral(" fehlt"));
  for (;;) {
    const std::int32_t base = list->baseList;
    if (base == 0) return -1;
    // Checked before appending, because base would find itself afterwards. Appending before the
    // throw makes the text end with the repeated list, such as 5 -> 5 for a list based on itself.
    const bool circle = chain.contains(base);
    chain << base;
    if (circle) {
      throw PricelistChainBroken(kChainCircle, QStringLiteral("Die Basislisten der Preisliste ") +
                                                   QString::number(listId) + QStringLiteral(" führen im Kreis: ") +
                                                   idChainText(chain));
    }
    list = pricelistInfo(base);
    if (list == nullptr) {
      throw PricelistChainBroken(
          kListMissing, QStringLiteral("Preisliste ") + QString::number(base) + QStringLiteral(" (Basisliste von ") +
                            QString::number(chain[chain.size() - 2]) + QStringLiteral(") fehlt"));
    }
    const std::optional<double> price = ownPrice(base, articleNo, variantId, quantity);
    if (!price) continue;
    if (wantGross == list->gross) return *price;
    // With a rate of 19 the factor is 1.19: net 100 becomes gross 119, and gross 119 becomes net
    // 100.
    const double factor = 1 + articleDomesticTaxRate(articleNo) / 100;
    return wantGross ? *price * factor : *price / factor;
  }
}

}  // namespace zamo
