#include "platform/native.h"
#include "platform/win/win_platform.h"

namespace mavu::platform {
namespace {

class WinNative final : public NativePlatform {
  public:
    explicit WinNative(const win::WinOptions& options) : m_platform(options) {}
    Platform& services() override { return m_platform.services(); }
    bool has_speech() const override { return m_platform.has_speech(); }
    bool has_master_volume() const override { return m_platform.has_master_volume(); }

  private:
    win::WinPlatform m_platform;
};

}  // namespace

std::unique_ptr<NativePlatform> make_native_platform(const NativeOptions& options) {
    // The hardware root has no use on Windows: the battery and the brightness are the
    // system's own.
    win::WinOptions win_options;
    win_options.log = options.log;
    win_options.display = options.display;
    win_options.recogniser = options.recogniser;
    win_options.hosts = options.hosts;
    return std::make_unique<WinNative>(win_options);
}

}  // namespace mavu::platform
