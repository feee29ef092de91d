#pragma once

#include <QString>

namespace zamo::net {

// Every connection of this library verifies the peer's certificate chain against the system's
// trusted certificates and checks that the certificate names the host; there is no switch to
// turn that off.

// Trusts the CA certificates of a PEM file in addition to the system's store, for every
// connection opened after the call (tests use it for their throw-away CA). An empty path goes
// back to the system's store alone. A missing or unreadable file makes every TLS connection fail.
void setExtraCaFile(const QString& pemFile);
QString extraCaFile();

}  // namespace zamo::net
