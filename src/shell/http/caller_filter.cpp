/*
 * Parses a text list into subnets and matches caller addresses against them, with single addresses
 * stored as subnets of full prefix length.
 */
#include "shell/http/caller_filter.h"

#include <QRegularExpression>

namespace zamo::http {

CallerFilter CallerFilter::parse(const QString& text, QStringList& invalid) {
  static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
  CallerFilter filter;
  for (const QString& entry : text.split(separators, Qt::SkipEmptyParts)) {
    QPair<QHostAddress, int> subnet;
    if (entry.contains(u'/')) {
      subnet = QHostAddress::parseSubnet(entry);
    } else {
      const QHostAddress address(entry);
      // A plain IPv4 entry gets prefix 32 and so matches just itself. Unreadable text leaves the
      // pair's address null, which the check below rejects.
      if (!address.isNull()) subnet = {address, address.protocol() == QAbstractSocket::IPv6Protocol ? 128 : 32};
    }
    if (subnet.first.isNull() || subnet.second < 0) {
      invalid.append(entry);
      continue;
    }
    filter.m_subnets.append(subnet);
  }
  return filter;
}

bool CallerFilter::allows(const QHostAddress& caller) const {
  if (m_subnets.isEmpty()) return true;
  bool mapped = false;
  const quint32 v4 = caller.toIPv4Address(&mapped);
  // Without this step a mapped caller would be compared as IPv6 and miss the IPv4 subnets.
  const QHostAddress address = mapped ? QHostAddress(v4) : caller;
  for (const auto& subnet : m_subnets) {
    if (address.isInSubnet(subnet)) return true;
  }
  return false;
}

}  // namespace zamo::http
