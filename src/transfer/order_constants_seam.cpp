/*
 * Passes a field's name and value straight on to gsOrderConstant.
 */
#include "transfer/order_constants_seam.h"

#include "transfer/order_constants.h"

namespace zamo {

QString mapThroughOrderConstants(const QString& name, const QString& value) { return gsOrderConstant(name, value); }

}  // namespace zamo
