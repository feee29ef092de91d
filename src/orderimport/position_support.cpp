#include "orderimport/position_support.h"

#include <algorithm>

#include "erp/lookup_support.h"
#include "foundation/convert_helper.h"
#include "foundation/log.h"
#include "foundation/run_state.h"
#include "platform/officeline/document.h"
#include "platform/officeline/mandant.h"
#include "platform/values/number_text.h"
#include "transfer/order_fields.h"

namespace zamo::positions {
namespace {

// The ERP's refusals are logged up to this many entries.
constexpr int kLoggedErrorEntries = 5;

}  // namespace

QString withCrLf(const QString& text) {
  return oConvertHelper.replace(text, QStringLiteral("\n"), QStringLiteral("\r\n"));
}

Currency orderAmount(const QString& text) {
  if (text.contains(u'.')) return Currency::fromDouble(leadingNumber(text));
  return oConvertHelper.toCurrency(Variant(text));
}

void logDocumentErrors(ol::Document& document) {
  const int count = std::min(document.errors().errorCount(), kLoggedErrorEntries);
  for (int i = 1; i <= count; ++i) {
    WriteLog(gsLogFile, QStringLiteral("FEHLER: ") + document.errors().item(i), true);
  }
}

}  // namespace zamo::positions
