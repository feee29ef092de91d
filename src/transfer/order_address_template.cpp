#include "transfer/order_address_template.h"

#include <QList>

#include <initializer_list>

#include "foundation/configuration.h"
#include "transfer/order_constants.h"
#include "transfer/sql_template.h"

namespace zamo {
namespace {

const QString kAddressSection = QStringLiteral("Address");
const QString kSalutation = QStringLiteral("AddrBriefness");

// Fills one group of placeholders; false when an SQL template refuses a value.
bool fillGroup(OrderAddressEntry& entry, std::initializer_list<const char*> names) {
  QList<TemplateText::Placeholder> placeholders;
  for (const char* name : names) {
    const QString placeholder = QString::fromLatin1(name);
    // Only fields the template names are read, so that an unused one costs no order access.
    if (entry.text.indexOf(placeholder) < 0) continue;
    placeholders.append({placeholder, gsXMLValue(placeholder), TemplateText::Match::WholeName});
  }
  if (placeholders.isEmpty()) return true;
  if (entry.isSql) return fillSqlPlaceholders(entry.text, placeholders);
  entry.text.fill(placeholders);
  return true;
}

OrderAddressEntry readEntry(const QString& file, const QString& key) {
  const QString text = gsReadINI(file, kAddressSection, key);
  return {TemplateText(text), beginsWithSelect(text)};
}

}  // namespace

bool isOrderAddressField(const QString& name) {
  static const QStringList fields = {
      QStringLiteral("AddrBriefness"), QStringLiteral("Matchcode"), QStringLiteral("Title"),
      QStringLiteral("Name1"),         QStringLiteral("Name2"),     QStringLiteral("Name3"),
      QStringLiteral("DATitle"),       QStringLiteral("DAName1"),   QStringLiteral("DAName2"),
      QStringLiteral("DAName3"),       QStringLiteral("InvTitle"),  QStringLiteral("InvName1"),
      QStringLiteral("InvName2"),      QStringLiteral("InvName3"),
  };
  return fields.contains(name);
}

std::optional<OrderAddressEntry> orderAddressEntry(const QString& file, const QString& name) {
  OrderAddressEntry entry = readEntry(file, name);
  if (entry.text.isEmpty()) return entry;

  if (!fillGroup(entry, {"Title", "Name1", "Name2", "Name3", "City", "ZIPCode", "Country"})) return std::nullopt;

  if (name == kSalutation && !entry.text.isEmpty()) {
    if (entry.text.text().contains(QLatin1String("Herr"))) {
      entry.text.replaceEverywhere(QStringLiteral("geehrte "), QStringLiteral("geehrter "));
    } else if (entry.text.text().contains(QLatin1String("Frau"))) {
      entry.text.replaceEverywhere(QStringLiteral("geehrter "), QStringLiteral("geehrte "));
    } else {
      entry = readEntry(file, QStringLiteral("AddrBriefnessCompany"));
    }
  }

  if (!fillGroup(entry, {"DATitle", "DAName1", "DAName2", "DAName3", "DACity", "DAZIPCode", "DACountry"}) ||
      !fillGroup(entry, {"InvTitle", "InvName1", "InvName2", "InvName3", "InvCity", "InvZIPCode", "InvCountry"})) {
    return std::nullopt;
  }
  return entry;
}

}  // namespace zamo
