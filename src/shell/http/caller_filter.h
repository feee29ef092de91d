#pragma once

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace zamo::http {

// Which callers a server answers, by the address a connection comes from. The filter is a list of
// addresses and subnets; an empty filter lets every caller through (the bind address is then the
// only limit).
class CallerFilter {
 public:
  CallerFilter() = default;

  // Reads a list of entries separated by ",", ";" or blanks: an IPv4 or IPv6 address, or a subnet
  // written as address "/" prefix length ("192.168.1.0/24", "fd00::/8"). Entries that are
  // neither go into `invalid`, as written; the filter then holds only the valid ones, so a caller
  // must not use it when `invalid` is not empty (a list of nothing but typing errors would
  // otherwise let everybody in).
  static CallerFilter parse(const QString& text, QStringList& invalid);

  bool isEmpty() const { return m_subnets.isEmpty(); }
  // Whether the caller may call: always for an empty filter; else when the address lies in one of
  // the subnets. An IPv4 address that reaches the server as an IPv6-mapped address
  // (::ffff:a.b.c.d) counts as the IPv4 address.
  bool allows(const QHostAddress& caller) const;

 private:
  QList<QPair<QHostAddress, int>> m_subnets;
};

}  // namespace zamo::http
