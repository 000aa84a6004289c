/*
 * Wraps the Linux platform in the NativePlatform interface. make_native_platform copies the
 * general options into Linux ones and builds the wrapper, which passes its calls on to the
 * LinuxPlatform it holds.
 */
#include "platform/linux/linux_platform.h"
#include "platform/native.h"

namespace mavu::platform {
namespace {

class LinuxNative final : public NativePlatform {
  public:
    explicit LinuxNative(const linux_backend::LinuxOptions& options) : m_platform(options) {}
    Platform& services() override { return m_platform.services(); }
    bool has_speech() const override { return m_platform.has_speech(); }
    bool has_master_volume() const override { return m_platform.has_master_volume(); }

  private:
    linux_backend::LinuxPlatform m_platform;
};

}  // namespace

std::unique_ptr<NativePlatform> make_native_platform(const NativeOptions& options) {
    linux_backend::LinuxOptions linux_options;
    linux_options.log = options.log;
    linux_options.display = options.display;
    linux_options.recogniser = options.recogniser;
    // An empty root leaves sysfs_root at the value LinuxOptions starts with instead of overwriting
    // it with nothing.
    if (!options.hardware_root.empty()) linux_options.sysfs_root = options.hardware_root;
    linux_options.geolocation_host = options.hosts.geolocation;
    linux_options.speed_test_server = options.hosts.speed_test;
    // Filled by position: the translation host, its key, then the Wikipedia host, so the order
    // must follow the members' declaration.
    linux_options.online = {options.hosts.translation, options.hosts.translation_api_key,
                            options.hosts.wikipedia};
    return std::make_unique<LinuxNative>(linux_options);
}

}  // namespace mavu::platform
