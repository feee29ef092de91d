#include "orderimport/user_fields_import.h"

#include <functional>

#include "erp/import_state.h"
#include "erp/lookup_support.h"
#include "erp/user_fields.h"
#include "orderimport/position_support.h"
#include "partners/partner_support.h"
#include "platform/officeline/document.h"
#include "platform/officeline/document_position.h"

namespace zamo {
namespace {

// Sets each registered field of the class that the order gives a value for on the target, which
// is a document or a position: both offer setUserField(name, value).
// The field in which the import keeps the shop order id (ShopID + TransactionID). An order
// element of that name would replace the id, and the already-imported check would no longer find
// the document: the order would be imported again by the next run.
const QString kShopOrderIdField = QStringLiteral("USER_ZAMOWebCommerceID");

template <class Target>
void setUserFields(Target& target, const QString& className, const std::function<QString(const QString&)>& element) {
  for (const UserField& field : userFieldList(className)) {
    if (field.name.compare(kShopOrderIdField, Qt::CaseInsensitive) == 0) continue;
    const QString value = element(field.name);
    if (!positions::isGiven(value)) continue;
    const std::optional<Variant> converted = userFieldValue(field, value);
    if (!converted) continue;
    // The name comes from the ERP's table and becomes a column of the document's row.
    requirePlainName(field.name);
    target.setUserField(field.name, *converted);
  }
}

}  // namespace

void SetBelegUserFields(ol::Document& document, bool purchase) {
  setUserFields(document, purchase ? QStringLiteral("EKBeleg") : QStringLiteral("VKBeleg"),
                [](const QString& name) { return orderValue(name); });
}

void SetPositionUserFields(ol::DocumentPosition& position) {
  setUserFields(position, gbEKBeleg ? QStringLiteral("EKBelegPosition") : QStringLiteral("VKBelegPosition"),
                [](const QString& name) { return positions::posElement(name); });
}

}  // namespace zamo
