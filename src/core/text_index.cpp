#include "core/text_index.h"

#include <algorithm>
#include <stdexcept>

namespace mavu {

std::size_t TextIndex::add(std::string_view text) {
    if (text.empty()) throw std::invalid_argument("an indexed text must not be empty");
    const auto [it, added] = m_ids.emplace(std::string(text), m_texts.size());
    if (added) m_texts.emplace_back(text);
    return it->second;
}

void TextIndex::build() {
    std::fill(std::begin(m_class), std::end(m_class), 0);
    m_classes = 1;
    for (const auto& text : m_texts)
        for (const unsigned char byte : text)
            if (m_class[byte] == 0) m_class[byte] = static_cast<std::uint8_t>(m_classes++);

    // The trie; 0 in it means "no edge yet" (the root is never a child).
    const std::size_t k = m_classes;
    std::vector<std::uint32_t> trie(k, 0);
    m_own.assign(1, -1);
    for (std::size_t id = 0; id < m_texts.size(); ++id) {
        std::uint32_t node = 0;
        for (const unsigned char byte : m_texts[id]) {
            const std::size_t edge = node * k + m_class[byte];
            if (trie[edge] == 0) {
                trie[edge] = static_cast<std::uint32_t>(m_own.size());
                m_own.push_back(-1);
                trie.resize(m_own.size() * k, 0);
            }
            node = trie[edge];
        }
        m_own[node] = static_cast<std::int32_t>(id);
    }

    // Numbered breadth first, the nodes near the root, where a scan spends most of its steps,
    // share a few pages of the table.
    const std::size_t nodes = m_own.size();
    if (nodes > 0xffff) throw std::length_error("too many texts for one text index");
    std::vector<std::uint32_t> order{0}, renumbered(nodes, 0);
    order.reserve(nodes);
    for (std::size_t head = 0; head < order.size(); ++head)
        for (std::size_t c = 0; c < k; ++c)
            if (const auto child = trie[order[head] * k + c]; child != 0) {
                renumbered[child] = static_cast<std::uint32_t>(order.size());
                order.push_back(child);
            }
    m_next.assign(nodes * k, 0);
    std::vector<std::int32_t> own(nodes, -1);
    for (std::size_t n = 0; n < nodes; ++n) {
        own[n] = m_own[order[n]];
        for (std::size_t c = 0; c < k; ++c)
            m_next[n * k + c] = static_cast<std::uint16_t>(renumbered[trie[order[n] * k + c]]);
    }
    m_own = std::move(own);

    // In that order: each missing edge becomes the edge of the node's longest proper suffix.
    std::vector<std::uint32_t> fail(nodes, 0);
    m_report.assign(nodes, 0);
    m_more.assign(nodes, 0);
    for (std::uint32_t node = 1; node < nodes; ++node) {
        m_more[node] = m_report[fail[node]];
        m_report[node] = m_own[node] >= 0 ? node : m_more[node];
        for (std::size_t c = 0; c < k; ++c) {
            std::uint16_t& edge = m_next[node * k + c];
            const std::uint16_t via_suffix = m_next[fail[node] * k + c];
            if (edge == 0)
                edge = via_suffix;
            else
                fail[edge] = via_suffix;
        }
    }
}

void TextIndex::scan(std::string_view said, TextHits& hits) const {
    hits.m_bits.assign((m_texts.size() + 63) / 64, 0);
    if (m_next.empty()) return;
    std::uint32_t node = 0;
    for (const unsigned char byte : said) {
        node = m_next[node * m_classes + m_class[byte]];
        // Every text ending here: this node's own and those of its suffixes, nearest first.
        for (std::uint32_t at = m_report[node]; at != 0;) {
            const auto id = static_cast<std::size_t>(m_own[at]);
            hits.m_bits[id / 64] |= std::uint64_t{1} << (id % 64);
            at = m_more[at];
        }
    }
}

std::size_t TextIndex::table_bytes() const {
    return m_next.size() * sizeof(m_next[0]) + m_own.size() * sizeof(m_own[0]) +
           (m_report.size() + m_more.size()) * sizeof(std::uint32_t);
}

}  // namespace mavu
