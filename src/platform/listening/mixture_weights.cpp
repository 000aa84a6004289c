/*
 * Converts a model's mixture weights between an 8-bit logarithmic table and 32-bit floats, and
 * reads the sizes in either kind of file. The reading functions load the whole file first, then
 * walk it with a Reader that holds the position and the byte order. A header function checks the
 * format, settles the byte order and leaves the Reader at the first size or weight, so it has to
 * run before values are taken. The writers build the complete output in memory and write it out at
 * the end.
 */
#include "platform/listening/mixture_weights.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "platform/listening/file_bytes.h"
#include "platform/paths.h"

namespace mavu::platform::listening {
namespace {

// The decoder's 8-bit scale: logarithms to base 1.0001, shifted right by 10 bits.
const double k_log_step = std::log(1.0001) * 1024.0;
constexpr std::size_t k_max_file = 256u << 20;
// Its four bytes all differ, so a file of the opposite byte order shows 0x44332211 here and the
// two cases cannot be confused.
constexpr std::uint32_t k_byte_order = 0x11223344;

std::uint32_t swapped(std::uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

std::string read_file(const std::string& path) {
    return file_bytes(path, k_max_file);
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(fs_path(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a disk that fills up at the last moment is
    // noticed by the check below.
    out.close();
    if (!out) throw std::runtime_error(path + ": cannot be written");
}

// Reads 32-bit values in the file's byte order.
class Reader {
  public:
    // Only a view of the bytes is kept: the string they came from must outlive the reader and any
    // part that take returns.
    Reader(std::string_view bytes, std::string path) : m_bytes(bytes), m_path(std::move(path)) {}
    std::uint32_t u32() {
        const auto raw = take(4);
        std::uint32_t v = 0;
        // Copied rather than cast, because a value after a text header can start at an address not
        // aligned for 32 bits.
        std::memcpy(&v, raw.data(), 4);
        return m_swap ? swapped(v) : v;
    }
    // The bytes are swapped while still an integer; only the finished bit pattern becomes a float.
    float f32() { return std::bit_cast<float>(u32()); }
    std::size_t left() const { return m_bytes.size() - m_at; }
    std::string_view take(std::size_t n) {
        // m_at never passes the end, so this subtraction cannot wrap, whereas m_at + n could for a
        // huge n.
        if (n > m_bytes.size() - m_at) fail("it ends too early");
        const auto part = m_bytes.substr(m_at, n);
        m_at += n;
        return part;
    }
    void skip_to_after(std::string_view marker) {
        const auto at = m_bytes.find(marker, m_at);
        if (at == std::string_view::npos) fail("it has no end of header");
        m_at = at + marker.size();
    }
    void swap_bytes() { m_swap = true; }
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error(m_path + ": " + what);
    }

  private:
    std::string_view m_bytes;
    std::string m_path;
    std::size_t m_at = 0;
    bool m_swap = false;
};

// Written in the machine's own byte order, which the readers recognize from the byte-order mark or
// the first string length.
void put_u32(std::string& out, std::uint32_t v) {
    char raw[4];
    std::memcpy(raw, &v, 4);
    out.append(raw, 4);
}

// A reader of a sphinxtrain file's bytes placed after its text header and byte-order mark,
// in the byte order the mark shows.
Reader s3_reader(std::string_view bytes, const std::string& path) {
    if (bytes.substr(0, 3) != "s3\n") throw std::runtime_error(path + ": it is not a s3 file");
    Reader in(bytes, path);
    in.skip_to_after("endhdr\n");
    const std::uint32_t order = in.u32();
    if (order == swapped(k_byte_order))
        in.swap_bytes();
    else if (order != k_byte_order)
        in.fail("it has no byte-order mark");
    return in;
}

// Callers run this before they multiply the sizes or allocate by them. The largest product
// allowed, 1000000 * 8 * 4096 = 32768000000, fits a 64-bit size_t.
void check_shape(const MixtureWeights& w, const Reader& in) {
    if (w.streams < 1 || w.streams > 8 || w.densities < 1 || w.densities > 4096 || w.senones < 1 ||
        w.senones > 1000000)
        in.fail("its sizes (" + std::to_string(w.senones) + " senones, " +
                std::to_string(w.streams) + " streams, " + std::to_string(w.densities) +
                " densities) are not a model's");
}

// The number following key at the start of the line. A line without the key and a number of 0 both
// give 0, so the caller keeps its earlier value.
std::size_t number_after(std::string_view line, std::string_view key) {
    if (line.substr(0, key.size()) != key) return 0;
    return static_cast<std::size_t>(
        std::strtoul(std::string(line.substr(key.size())).c_str(), nullptr, 10));
}

}  // namespace

namespace {

// Reads a compact file's header into the sizes of w and leaves the reader at its table.
Reader sendump_reader(std::string_view bytes, const std::string& path, MixtureWeights& w) {
    Reader in(bytes, path);
    // The header is strings, each after its length, up to a length of 0; the byte order is the
    // one that makes the first length plausible.
    std::uint32_t length = in.u32();
    if (length < 1 || length > 999) {
        in = Reader(bytes, path);
        // Starts again from the first byte with swapping on. A length of 16 read in the wrong
        // order is 0x10000000, far above 999, so the two orders cannot both look plausible.
        in.swap_bytes();
        length = in.u32();
        if (length < 1 || length > 999) in.fail("it is not a sendump file");
    }
    std::size_t clusters = 0;
    for (; length != 0; length = in.u32()) {
        if (length > 4096) in.fail("a header line is too long");
        std::string_view line = in.take(length);
        // The stored length counts the terminating zero byte, which is cut off here along with
        // anything after it.
        line = line.substr(0, line.find('\0'));
        if (const auto n = number_after(line, "feature_count ")) w.streams = n;
        if (const auto n = number_after(line, "cluster_count ")) clusters = n;
    }
    if (clusters != 0) in.fail("its weights are vector-quantized, which is not read");
    w.densities = in.u32();
    w.senones = in.u32();
    check_shape(w, in);
    // One byte per weight. Checking the whole table now lets sendump_sizes vouch for it without
    // reading it, and comes before read_sendump allocates four bytes for each weight.
    if (in.left() < w.senones * w.streams * w.densities) in.fail("it ends too early");
    return in;
}

}  // namespace

MixtureWeights read_sendump(const std::string& path) {
    const std::string bytes = read_file(path);
    MixtureWeights w;
    Reader in = sendump_reader(bytes, path, w);
    w.values.resize(w.senones * w.streams * w.densities);
    for (std::size_t f = 0; f < w.streams; ++f)
        for (std::size_t d = 0; d < w.densities; ++d) {
            // The file runs by stream, then density, then senone, while values runs by senone
            // first, so one row is scattered over all senones.
            const auto row = in.take(w.senones);
            for (std::size_t s = 0; s < w.senones; ++s)
                w.at(s, f, d) = static_cast<float>(
                    std::exp(-(static_cast<unsigned char>(row[s]) + 0.5) * k_log_step));
        }
    return w;
}

MixtureWeights sendump_sizes(const std::string& path) {
    const std::string bytes = read_file(path);
    MixtureWeights w;
    sendump_reader(bytes, path, w);
    return w;
}

void write_sendump(const std::string& path, const MixtureWeights& w) {
    std::string out;
    const auto line = [&out](const std::string& text) {
        // The extra 1 counts the zero byte appended below; without it the reader would take that
        // byte as part of the next length.
        put_u32(out, static_cast<std::uint32_t>(text.size() + 1));
        out += text;
        out += '\0';
    };
    line("mixture weights as negative logarithms to base 1.0001, divided by 1024");
    line("cluster_count 0");
    line("codebook_count 1");
    line("feature_count " + std::to_string(w.streams));
    put_u32(out, 0);
    put_u32(out, static_cast<std::uint32_t>(w.densities));
    put_u32(out, static_cast<std::uint32_t>(w.senones));
    for (std::size_t f = 0; f < w.streams; ++f)
        for (std::size_t d = 0; d < w.densities; ++d)
            for (std::size_t s = 0; s < w.senones; ++s) {
                const double p = w.at(s, f, d);
                // A weight of 0.5 gives 0.693 / 0.1024 = 6.77, so byte 6; it reads back as
                // exp(-6.5 * 0.1024), about 0.514, which gives 6 again. Zero has no logarithm and
                // takes the last step, 255; the clamp also brings weights above 1 to 0 and tiny
                // ones to 255.
                const double steps = p > 0 ? std::floor(-std::log(p) / k_log_step) : 255.0;
                out += static_cast<char>(static_cast<unsigned char>(std::clamp(steps, 0.0, 255.0)));
            }
    write_file(path, out);
}

MixtureWeights read_mixture_weights(const std::string& path) {
    const std::string bytes = read_file(path);
    Reader in = s3_reader(bytes, path);
    MixtureWeights w;
    w.senones = in.u32();
    w.streams = in.u32();
    w.densities = in.u32();
    check_shape(w, in);
    if (in.u32() != w.senones * w.streams * w.densities)
        in.fail("its count of weights does not match its sizes");
    w.values.resize(w.senones * w.streams * w.densities);
    for (auto& v : w.values) {
        v = in.f32();
        if (!std::isfinite(v) || v < 0) in.fail("it holds a weight that is not a probability");
    }
    return w;
}

void write_mixture_weights(const std::string& path, const MixtureWeights& w) {
    std::string out = "s3\nversion 1.0\nendhdr\n";
    put_u32(out, k_byte_order);
    // The count of values goes last, where read_mixture_weights compares it with the product of
    // the three sizes.
    for (const auto n : {w.senones, w.streams, w.densities, w.values.size()})
        put_u32(out, static_cast<std::uint32_t>(n));
    for (const float v : w.values) put_u32(out, std::bit_cast<std::uint32_t>(v));
    write_file(path, out);
}

std::vector<std::uint32_t> s3_sizes(const std::string& path) {
    const std::string bytes = read_file(path);
    Reader in = s3_reader(bytes, path);
    // The count of values is the size after which exactly that many remain (and a checksum).
    std::vector<std::uint32_t> sizes;
    // With sizes 2, 1, 3 and count 6 followed by 24 bytes, 28 bytes remain after the 3, which
    // matches neither 12 nor 16; after the 6 exactly 24 remain, so all four numbers are returned.
    while (sizes.size() < 16) {
        sizes.push_back(in.u32());
        const std::uint64_t values = std::uint64_t{sizes.back()} * 4;
        if (sizes.size() >= 2 && (in.left() == values || in.left() == values + 4)) return sizes;
    }
    in.fail("its sizes do not match what it holds");
}

}  // namespace mavu::platform::listening
