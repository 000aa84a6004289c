#include "platform/linux/own_module.h"

#include <dlfcn.h>

#include "platform/paths.h"

namespace mavu::linux_backend {

void* own_module_entry(const char* file, const char* entry, std::string& problem) {
    const std::string folder = platform::executable_folder();
    if (folder.empty()) {
        problem = "the program's own folder is unknown";
        return nullptr;
    }
    const std::string path = folder + "/../lib/mavu/" + file;
    // Never closed: what the module made may be in use on other threads until the end.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        problem = dlerror();
        return nullptr;
    }
    void* address = dlsym(handle, entry);
    if (!address) problem = dlerror();
    return address;
}

}  // namespace mavu::linux_backend
