#pragma once

#include <QString>
#include <functional>

namespace zamo {

// What the customer and supplier resolution needs from pieces that are not built yet. Each
// member is callable; reset per test.
struct PartnerHooks {
  // Creates the sales representative that the order's Rep elements describe and returns its
  // number; `number` empty asks for the next free number of the Mandant's format, and receives
  // the number drawn. The default creates nothing and returns the empty text, so that account
  // creation and update skip the representative with their warning line.
  std::function<QString(QString& number)> gsCreateRepresentative;
};

// The installed hooks.
PartnerHooks& partnerHooks();

// Puts the defaults back.
void resetPartnerHooks();

// Calls the installed representative creation.
QString gsCreateRepresentative(QString& number);

}  // namespace zamo
