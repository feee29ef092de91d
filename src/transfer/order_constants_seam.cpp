#include "transfer/order_constants_seam.h"

#include <utility>

namespace zamo {
namespace {

OrderConstantsMapper& installedMapper() {
  static OrderConstantsMapper mapper;
  return mapper;
}

}  // namespace

void setOrderConstantsMapper(OrderConstantsMapper mapper) { installedMapper() = std::move(mapper); }

QString mapThroughOrderConstants(const QString& name, const QString& value) {
  const OrderConstantsMapper& mapper = installedMapper();
  return mapper ? mapper(name, value) : value;
}

}  // namespace zamo
