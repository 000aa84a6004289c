#pragma once
// Finds, in one pass over an utterance, which of a fixed set of texts it contains. A rule list
// asks hundreds of "contains" questions of every utterance; answering them from one scan keeps
// the cost of an utterance that no rule handles to a few microseconds.

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mavu {

/// Which texts of an index an utterance contains, by the texts' ids.
class TextHits {
  public:
    bool contains(std::size_t id) const { return (m_bits[id / 64] >> (id % 64)) & 1U; }
    /// Calls f(id) for each text found, in id order.
    template <class F>
    void for_each(F f) const {
        for (std::size_t w = 0; w < m_bits.size(); ++w)
            for (std::uint64_t bits = m_bits[w]; bits != 0; bits &= bits - 1)
                f(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
    }

  private:
    friend class TextIndex;
    std::vector<std::uint64_t> m_bits;
};

/// An Aho-Corasick automaton over the texts, as a table of transitions on byte classes (the
/// bytes the texts use, each its own class, and one class for every other byte).
class TextIndex {
  public:
    /// The id of the text, adding it if it is new; ids count from 0. Texts must not be empty.
    std::size_t add(std::string_view text);
    /// The id of a text already added (tests).
    std::size_t add_id(const std::string& text) const { return m_ids.at(text); }
    /// Builds the automaton; add() after it needs another build() before the next scan().
    /// Throws std::length_error past 65 535 trie nodes (some 5 000 are needed today).
    void build();
    /// Marks every added text that occurs in the utterance, overlapping ones included.
    void scan(std::string_view said, TextHits& hits) const;

    std::size_t text_count() const { return m_texts.size(); }
    const std::string& text(std::size_t id) const { return m_texts.at(id); }
    /// Bytes held by the transition table and the outputs.
    std::size_t table_bytes() const;

  private:
    std::vector<std::string> m_texts;
    std::unordered_map<std::string, std::size_t> m_ids;
    std::uint8_t m_class[256] = {};
    std::size_t m_classes = 1;
    std::vector<std::uint16_t> m_next;    // node * m_classes + class -> node (compact: it is
                                          // what a scan reads)
    std::vector<std::int32_t> m_own;      // the text ending at the node, or -1
    std::vector<std::uint32_t> m_report;  // the nearest node (itself or a suffix) with a text
    std::vector<std::uint32_t> m_more;    // the nearest proper suffix with a text
};

}  // namespace mavu
