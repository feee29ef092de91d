#include "orderimport/position_stock_checks.h"

#include "erp/ol_login.h"
#include "foundation/convert_helper.h"
#include "platform/values/error.h"

namespace zamo {
namespace {

constexpr int kVariantMatrixOption = 411;

}  // namespace

bool GetMandantOption411() {
  try {
    return oConvertHelper.toBool(gsMandantProperty(kVariantMatrixOption));
  } catch (const Error&) {
    return false;
  }
}

}  // namespace zamo
