#pragma once

namespace zamo {

struct OrderImportHooks;

// Installs the defaults of the document imports' members of OrderImportHooks (their
// contracts are stated there).
void setSalesDocumentHookDefaults(OrderImportHooks& hooks);

}  // namespace zamo
