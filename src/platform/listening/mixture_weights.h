#pragma once
// The mixture weights of pocketsphinx's acoustic model in its two file forms. The model ships
// them only as the decoder's compact 8-bit table (sendump); adapting the model to a voice
// needs them as probabilities (sphinxtrain's mixture_weights), and the adapted ones go back
// into the compact form the decoder loads fastest.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mavu::platform::listening {

struct MixtureWeights {
    std::size_t senones = 0, streams = 0, densities = 0;
    /// [senone][stream][density], each senone's weights in a stream summing to about 1.
    std::vector<float> values;
    float& at(std::size_t senone, std::size_t stream, std::size_t density) {
        return values[(senone * streams + stream) * densities + density];
    }
    float at(std::size_t senone, std::size_t stream, std::size_t density) const {
        return values[(senone * streams + stream) * densities + density];
    }
};

/// pocketsphinx's compact form: each weight as its negative logarithm to base 1.0001, divided
/// by 1024, in a byte. A byte stands for the middle of its range of weights, so reading a file
/// and writing it again gives the same bytes.
MixtureWeights read_sendump(const std::string& path);
void write_sendump(const std::string& path, const MixtureWeights& weights);
/// The sizes of a compact file, its weights left unread (values empty); the file must hold
/// them all.
MixtureWeights sendump_sizes(const std::string& path);

/// sphinxtrain's form: a text header, then 32-bit floats.
MixtureWeights read_mixture_weights(const std::string& path);
void write_mixture_weights(const std::string& path, const MixtureWeights& weights);

/// The sizes in the header of a sphinxtrain float file (means, variances, transition matrices,
/// mixture weights): the numbers between its byte-order mark and its values, the last being
/// how many values follow, which the file must hold. Two files of the same sizes fit the same
/// model.
std::vector<std::uint32_t> s3_sizes(const std::string& path);

/// All six throw std::runtime_error naming the file and what is wrong with it.

}  // namespace mavu::platform::listening
