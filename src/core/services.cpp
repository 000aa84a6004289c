/*
 * Builds the shared facades in declaration order, so the moved-in resources and settings exist
 * before notices and connection are constructed from them.
 */
#include "core/services.h"

namespace mavu {

Services::Services(platform::Platform& os_, Resources resources_, Settings settings_)
    : os(os_),
      resources(std::move(resources_)),
      settings(std::move(settings_)),
      volume(*os.endpoint, [this](const std::string& w) { os.log->warning(w); }),
      speech(os, volume, os.sessions->list()),
      keys(*os.input),
      notices(*os.notifier, resources),
      connection(*os.http, settings.connection_url) {}

}  // namespace mavu
