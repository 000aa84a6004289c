#pragma once
// The program's own modules: parts built with it into ../lib/mavu beside the program (as built
// and as installed) and opened only when first used, so that a run that never uses them never
// maps their libraries. Looked for only there, never on a search path.

#include <string>

namespace mavu::linux_backend {

/// Opens the module `file` (e.g. "libmavu_sphinx.so") and returns the address of its function
/// `entry`; the module stays open for the rest of the run. nullptr, with the reason in
/// `problem`, when the program's folder is unknown or the module or its entry cannot be
/// opened.
void* own_module_entry(const char* file, const char* entry, std::string& problem);

}  // namespace mavu::linux_backend
