#include "platform/listening/arpa_model.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

namespace mavu::platform::listening {
namespace {

using Words = std::vector<std::string>;

std::string join(const Words& words) {
    std::string out;
    for (const auto& w : words) {
        if (!out.empty()) out += ' ';
        out += w;
    }
    return out;
}

// Back-off weight: the mass left over after discounting, spread over what the history did not
// see. A history that saw every word has nothing to spread.
double backoff(double kept, double seen_lower) {
    return seen_lower < 1.0 - 1e-9 ? (1.0 - kept) / (1.0 - seen_lower) : 1.0;
}

std::string log10_text(double p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", p > 0 ? std::log10(p) : -99.0);
    return buf;
}

}  // namespace

std::string arpa_trigram_model(const std::vector<Words>& sentences, double discount) {
    std::map<std::string, double> c1;
    std::map<Words, double> c2, c3;
    std::map<std::string, double> h1;  // count of bigrams with this history
    std::map<Words, double> h2;        // count of trigrams with this history
    double total = 0;
    for (const auto& s : sentences) {
        Words w{"<s>"};
        w.insert(w.end(), s.begin(), s.end());
        w.push_back("</s>");
        for (std::size_t i = 1; i < w.size(); ++i) {
            c1[w[i]] += 1;
            total += 1;
            c2[{w[i - 1], w[i]}] += 1;
            h1[w[i - 1]] += 1;
            if (i >= 2) {
                c3[{w[i - 2], w[i - 1], w[i]}] += 1;
                h2[{w[i - 2], w[i - 1]}] += 1;
            }
        }
    }
    // Unigrams: counts with a little added to each, so every word of the vocabulary keeps some
    // probability after discounting.
    const double add = 0.5;
    const double vocab = static_cast<double>(c1.size());
    std::map<std::string, double> p1;
    for (const auto& [w, c] : c1) p1[w] = (c + add) / (total + add * vocab);

    // Bigrams: discounted counts; the rest of each history's mass goes to the unigrams.
    std::map<Words, double> p2;
    std::map<std::string, double> seen1;  // unigram mass of the words seen after a history
    for (const auto& [ws, c] : c2) {
        p2[ws] = (c - discount) / h1[ws[0]];
        seen1[ws[0]] += p1[ws[1]];
    }
    std::map<std::string, double> bo1;
    std::map<std::string, double> kept2;
    for (const auto& [ws, p] : p2) kept2[ws[0]] += p;
    for (const auto& [h, kept] : kept2) bo1[h] = backoff(kept, seen1[h]);
    const auto bigram = [&](const std::string& u, const std::string& w) {
        if (const auto it = p2.find({u, w}); it != p2.end()) return it->second;
        const auto b = bo1.find(u);
        return (b == bo1.end() ? 1.0 : b->second) * p1[w];
    };

    std::map<Words, double> p3;
    std::map<Words, double> kept3, seen2;
    for (const auto& [ws, c] : c3) {
        p3[ws] = (c - discount) / h2[{ws[0], ws[1]}];
        kept3[{ws[0], ws[1]}] += p3[ws];
        seen2[{ws[0], ws[1]}] += bigram(ws[1], ws[2]);
    }
    std::map<Words, double> bo2;
    for (const auto& [h, kept] : kept3) bo2[h] = backoff(kept, seen2[h]);

    std::ostringstream out;
    out << "\\data\\\n";
    out << "ngram 1=" << c1.size() + 1 << "\n";
    out << "ngram 2=" << p2.size() << "\n";
    out << "ngram 3=" << p3.size() << "\n\n";
    out << "\\1-grams:\n";
    out << "-99.000000 <s> " << log10_text(bo1["<s>"]) << "\n";
    for (const auto& [w, p] : p1) {
        out << log10_text(p) << ' ' << w;
        if (const auto b = bo1.find(w); b != bo1.end()) out << ' ' << log10_text(b->second);
        out << "\n";
    }
    out << "\n\\2-grams:\n";
    for (const auto& [ws, p] : p2) {
        out << log10_text(p) << ' ' << join(ws);
        if (const auto b = bo2.find(ws); b != bo2.end()) out << ' ' << log10_text(b->second);
        out << "\n";
    }
    out << "\n\\3-grams:\n";
    for (const auto& [ws, p] : p3) out << log10_text(p) << ' ' << join(ws) << "\n";
    out << "\n\\end\\\n";
    return out.str();
}

}  // namespace mavu::platform::listening
