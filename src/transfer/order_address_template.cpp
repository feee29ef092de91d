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

// The beginnings of the delivery and invoice placeholders: a main placeholder directly behind
// one of them is the end of that placeholder (the Name1 of DAName1), not a placeholder of its own.
const QStringList kOtherAddressPrefixes = {QStringLiteral("DA"), QStringLiteral("Inv")};

// Fills one group of placeholders; false when an SQL template refuses a value. Any other
// neighbour, a letter, a digit or "_", leaves a placeholder a placeholder (Name1Name2).
bool fillGroup(OrderAddressEntry& entry, std::initializer_list<const char*> names, const QStringList& notAfter = {}) {
  QList<TemplateText::Placeholder> placeholders;
  for (const char* name : names) {
    const QString placeholder = QString::fromLatin1(name);
    // Only fields the template names are read, so that an unused one costs no order access.
    if (entry.text.indexOf(placeholder) < 0) continue;
    placeholders.append({placeholder, gsXMLValue(placeholder), TemplateText::Match::Anywhere, notAfter});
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

  if (!fillGroup(entry, {"Title", "Name1", "Name2", "Name3", "City", "ZIPCode", "Country"}, kOtherAddressPrefixes)) {
    return std::nullopt;
  }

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
