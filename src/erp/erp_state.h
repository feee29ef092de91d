#pragma once

#include <memory>

namespace zamo {

namespace ol {
class Mandant;
class OLGlobals;
}  // namespace ol

// Program-wide state of the ERP login. Touched from the user-interface thread only.

// The Mandant object of the current ERP login; empty while not logged in. Every subsystem reaches
// the ERP through it. Only gbOLLogin and gbOLLogout set it.
extern std::shared_ptr<ol::Mandant> oMandant;

// The ERP's process-wide object, created on first use. A reference stays valid only until the
// next releaseOLGlobals (gbOLLogout releases it), so callers must not keep one across a logout.
ol::OLGlobals& olGlobals();
// Drops the ERP's process-wide object; the next olGlobals() makes a fresh one.
void releaseOLGlobals();
// Whether the object currently exists (for tests and diagnostics).
bool olGlobalsExist();

// Puts the ERP state back to its state at program start: oMandant, the OL globals object, the ERP
// hooks (erp_hooks.h), the order field hooks, the import state (gbEKBeleg) and the stand-in's test
// hooks. For tests.
void resetErpState();

}  // namespace zamo
