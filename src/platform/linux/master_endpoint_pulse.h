#pragma once
// The master volume of the default sink on PulseAudio, in decibels.

#include <memory>

#include "platform/linux/pulse_connection.h"
#include "platform/master_endpoint.h"

namespace mavu::linux_backend {

class PulseMasterEndpoint final : public platform::MasterEndpoint {
  public:
    explicit PulseMasterEndpoint(std::shared_ptr<PulseConnection> connection);

    /// The loudest channel of the sink that is the default now, in dB relative to 100 %
    /// (pa_sw_volume_to_dB). A silent sink reads -200 dB (PA_DECIBEL_MININFTY), not minus
    /// infinity. Throws std::runtime_error when there is no default sink or no answer. Safe
    /// from every thread.
    double level_db() override;

    /// Scales the default sink's channels so that the loudest is at db (pa_sw_volume_from_dB),
    /// keeping the balance. Throws std::runtime_error when there is no default sink or it
    /// refuses the volume. Safe from every thread.
    void set_level_db(double db) override;

  private:
    pa_cvolume current_volume();

    std::shared_ptr<PulseConnection> m_connection;
};

}  // namespace mavu::linux_backend
