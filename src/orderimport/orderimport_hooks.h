#pragma once

#include <functional>

namespace zamo {

// What the order document import needs from pieces that are not built yet: one member per piece,
// named after the function it stands for. A member that stands for work fails visibly where that
// work would be done for the order at hand; none reports success for work it did not do. Every
// member is callable; tests reset them.
struct OrderImportHooks {
};

// The installed hooks.
OrderImportHooks& orderImportHooks();

// Puts the defaults back.
void resetOrderImportHooks();

}  // namespace zamo
