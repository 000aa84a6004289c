/*
 * Translates speech settings and voice tokens into SAPI's terms and creates the COM objects that
 * the engine template works with. To select a voice, the engine gets the category from
 * voice_category_of, opens it with open_category and compares each listed token through
 * same_token. The functions share no state, and the two that create objects need COM initialised
 * on the calling thread.
 */
#include "platform/win/speech_sapi.h"

#include <cmath>

namespace mavu::platform::win {
namespace {

constexpr std::wstring_view k_tokens_key = L"\\Tokens\\";

}  // namespace

long sapi_rate(int words_per_minute) {
    // The logarithm below has no finite value at zero and none at all for negative rates.
    if (words_per_minute <= 0) return -10;
    // 600 words per minute gives 10, 300 gives 3.69 and so 4, and 100 gives -6.31 and so -6.
    const double steps =
        10.0 * std::log(static_cast<double>(words_per_minute) / k_sapi_default_words_per_minute) /
        std::log(3.0);
    return std::clamp(std::lround(steps), -10L, 10L);
}

USHORT sapi_volume(int volume) {
    // Clamped before the cast, because -5 cast directly would wrap to 65531.
    return static_cast<USHORT>(std::clamp(volume, 0, 100));
}

std::wstring voice_category_of(std::wstring_view token) {
    // The last "\Tokens\" in any case, with a name after it and a key before it.
    std::size_t at = std::wstring_view::npos;
    // A later match overwrites an earlier one, so "A\Tokens\B\Tokens\C" yields the category
    // "A\Tokens\B". Adding on the left of the comparison keeps the unsigned arithmetic from
    // wrapping when the token is shorter than the key.
    for (std::size_t i = 0; i + k_tokens_key.size() <= token.size(); ++i)
        if (same_token(token.substr(i, k_tokens_key.size()), k_tokens_key)) at = i;
    const bool named = at != std::wstring_view::npos && at > 0 &&
                       at + k_tokens_key.size() < token.size() &&
                       token.find(L'\\', at + k_tokens_key.size()) == std::wstring_view::npos;
    if (!named)
        throw std::invalid_argument("Not a SAPI voice token (KEY\\Tokens\\NAME): " +
                                    utf8_of(token));
    return std::wstring(token.substr(0, at));
}

bool same_token(std::wstring_view a, std::wstring_view b) {
    // A failed comparison returns 0, which is not CSTR_EQUAL, so it counts as different.
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

Microsoft::WRL::ComPtr<ISpVoice> SapiApi::create_voice() {
    Microsoft::WRL::ComPtr<ISpVoice> voice;
    check(CoCreateInstance(__uuidof(SpVoice), nullptr, CLSCTX_ALL,
                           IID_PPV_ARGS(voice.GetAddressOf())),
          "CoCreateInstance(SpVoice)");
    return voice;
}

Microsoft::WRL::ComPtr<ISpObjectTokenCategory> SapiApi::open_category(const std::wstring& id) {
    Microsoft::WRL::ComPtr<ISpObjectTokenCategory> category;
    check(CoCreateInstance(__uuidof(SpObjectTokenCategory), nullptr, CLSCTX_ALL,
                           IID_PPV_ARGS(category.GetAddressOf())),
          "CoCreateInstance(SpObjectTokenCategory)");
    const std::string call = "ISpObjectTokenCategory::SetId(" + utf8_of(id) + ")";
    // FALSE asks SAPI not to create a category that is missing.
    check(category->SetId(id.c_str(), FALSE), call.c_str());
    return category;
}

template class BasicSapiSpeechEngine<SapiApi>;

}  // namespace mavu::platform::win
