#pragma once

namespace zamo {

// Small ERP questions of the sales positions.

// The Mandant setting 411 as a Boolean: while it reads False, the positions of variant articles
// are marked for the ERP's variant matrix. False when the setting is missing or cannot be read
// (not logged in, a value that is no Boolean). Never raises.
bool GetMandantOption411();

}  // namespace zamo
