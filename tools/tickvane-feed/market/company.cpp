/*
 * Makes up companies and their tickers from a seeded Rng. pick_sector draws a sector index by
 * weight, make_company joins a coined brand to a word for that sector and a legal form, and
 * make_ticker turns the company into a ticker not yet in the caller's set and records it there.
 * Every pick draws from the generator, so the same seed gives the same companies only when the
 * calls come in the same order. make_ticker first tries abbreviations of the brand in an order
 * chosen by one random roll, then falls back to the brand's initial followed by random letters.
 */
#include "market/company.hpp"

#include <cctype>
#include <span>
#include <vector>

namespace tv::feed_tool {

namespace {

using Words = std::span<const std::string_view>;

// In the order of sector_names; they add up to 100, so each weight is a percentage of listings.
constexpr std::array<double, sector_names.size()> sector_weights = {
    20, 15, 14, 11, 6, 11, 5, 5, 5, 5, 3,
};

// Syllables for coined brand names; none of them spells a listed company.
constexpr std::string_view brand_starts[] = {
    "Al",  "Ar",  "Bel", "Bri", "Cal",  "Cor", "Dav", "El",  "Fal", "Gal", "Hal", "Ix",  "Jen", "Kel", "Lum",
    "Mar", "Nov", "Or",  "Pax", "Quin", "Rav", "Sol", "Tal", "Ul",  "Ver", "Wes", "Xan", "Yor", "Zen", "Ast",
    "Bry", "Cyr", "Dor", "Ev",  "Fen",  "Gry", "Hel", "Ion", "Kor", "Lyn", "Myr", "Nex", "Oph", "Pyr", "Rho",
    "Syn", "Tor", "Vel", "Zor", "Bo",   "Ca",  "Du",  "Fa",  "Ge",  "Ha",  "Ju",  "Ka",  "Mo",  "Pe",  "Ri",
};
// A middle syllable is added only in about 30% of brands.
constexpr std::string_view brand_middles[] = {"a", "e", "i", "o", "ari", "eno", "ola", "ita", "ora", "u"};
constexpr std::string_view brand_ends[] = {
    "tek",   "gen",   "ex",    "ia",     "on",   "ara",  "is",   "ux",   "ent",   "ix",
    "ora",   "ica",   "ode",   "yne",    "ant",  "ium",  "os",   "ar",   "ect",   "wave",
    "point", "stone", "field", "bridge", "core", "line", "path", "gate", "vance", "dyne",
};

constexpr std::string_view technology[] = {"Systems", "Software", "Semiconductor", "Networks", "Technologies",
                                           "Micro",   "Data",     "Cloud",         "Devices"};
constexpr std::string_view healthcare[] = {"Therapeutics", "Biosciences", "Pharmaceuticals", "Medical",
                                           "Health",       "Genomics",    "Diagnostics",     "Bio"};
constexpr std::string_view financial[] = {"Bancorp",   "Financial", "Capital",  "Holdings",
                                          "Insurance", "Trust",     "Payments", "Bank"};
constexpr std::string_view cyclical[] = {"Motors", "Apparel", "Homes",   "Resorts",
                                         "Brands", "Retail",  "Leisure", "Auto Parts"};
constexpr std::string_view communication[] = {"Media",   "Communications", "Entertainment",
                                              "Telecom", "Interactive",    "Broadcasting"};
constexpr std::string_view industrials[] = {"Industries", "Aerospace",   "Logistics", "Machinery",
                                            "Freight",    "Engineering", "Airlines",  "Controls"};
constexpr std::string_view defensive[] = {"Foods", "Beverages", "Farms", "Household", "Grocers", "Consumer Products"};
constexpr std::string_view energy[] = {"Energy",   "Petroleum", "Oil & Gas", "Midstream",
                                       "Drilling", "Solar",     "Resources"};
constexpr std::string_view materials[] = {"Materials", "Chemicals", "Mining", "Steel", "Metals", "Gold", "Packaging"};
constexpr std::string_view real_estate[] = {"Realty", "Properties", "REIT", "Land", "Residential"};
constexpr std::string_view utilities[] = {"Utilities", "Power", "Electric", "Water", "Gas & Light"};

// One word list per sector index, in the order of sector_names; spans allow the lists to differ in
// length.
constexpr std::array<Words, sector_names.size()> sector_words = {
    technology, healthcare, financial, cyclical,    communication, industrials,
    defensive,  energy,     materials, real_estate, utilities,
};

// Two of nine entries are empty, so about two names in nine carry no legal form, and " Inc." is
// twice as likely as each other form.
constexpr std::string_view legal_forms[] = {"", "", " Inc.", " Inc.", " Corp.", " Ltd.", " Group", " Co.", " plc"};

template <std::size_t N>
std::string_view pick(Rng& rng, const std::string_view (&words)[N]) {
    // The array's length N is known at compile time, so every word can be picked.
    return words[next_below(rng, N)];
}

std::string_view pick(Rng& rng, Words words) {
    return words[next_below(rng, static_cast<std::uint32_t>(words.size()))];
}

// Drops everything but letters: "Oil & Gas" becomes "OILGAS".
std::string upper_letters(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (std::isalpha(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

bool is_vowel(char c) { return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U'; }

// Abbreviations in the order a listing would try them: the brand's first letters,
// its consonants, and the initial of the line of business.
std::vector<std::string> ticker_candidates(Rng& rng, const Company& company) {
    const std::string brand = upper_letters(company.brand);
    // The name always starts with the brand, so what follows is the sector word and legal form;
    // for brand "Novtek" and name "Novtek Energy Inc." rest is "ENERGYINC" and business is 'E'.
    const std::string rest = upper_letters(company.name.substr(company.brand.size()));
    const char business = rest.empty() ? 'X' : rest[0];

    // The first letter is kept even when it is a vowel: "ALARA" gives "ALR".
    std::string consonants(1, brand[0]);
    for (std::size_t i = 1; i < brand.size(); ++i) {
        if (!is_vowel(brand[i])) consonants += brand[i];
    }

    std::vector<std::string> candidates;
    const auto add = [&](std::string ticker) {
        // substr past the end only shortens the text, so short brands give short or repeated
        // candidates; a repeat simply fails to claim in make_ticker again.
        if (!ticker.empty() && ticker.size() <= 5) candidates.push_back(std::move(ticker));
    };
    // A few listings are old enough to own a one- or two-letter ticker.
    const double roll = next_unit(rng);
    // The thresholds overlap: below 0.01 a one-letter and a two-letter ticker are tried, between
    // 0.01 and 0.04 only the two-letter one.
    if (roll < 0.01) add(brand.substr(0, 1));
    if (roll < 0.04) add(brand.substr(0, 1) + business);
    // Below 0.45 the four-letter prefix is tried before the three-letter one, from 0.45 to 0.75
    // the reverse, and above that consonants and the business initial come first.
    if (roll < 0.45) {
        add(brand.substr(0, 4));
        add(brand.substr(0, 3));
    } else if (roll < 0.75) {
        add(brand.substr(0, 3));
        add(brand.substr(0, 4));
    } else {
        add(consonants.substr(0, 4));
        add(brand.substr(0, 3) + business);
    }
    // These further abbreviations are tried after the rolled ones, whatever the roll was.
    add(consonants.substr(0, 3));
    add(brand.substr(0, 2) + business);
    add(brand.substr(0, 5));
    add(consonants.substr(0, 4) + business);
    return candidates;
}

}  // namespace

std::size_t pick_sector(Rng& rng) {
    double total = 0;
    for (double weight : sector_weights) total += weight;
    // With weights adding up to 100, a unit draw of 0.3 gives 30; subtracting Technology's 20
    // leaves 10, which is below 15, so Healthcare (index 1) is chosen.
    double roll = next_unit(rng) * total;
    for (std::size_t i = 0; i < sector_weights.size(); ++i) {
        if (roll < sector_weights[i]) return i;
        roll -= sector_weights[i];
    }
    // Reached only if rounding leaves the roll at or above the total.
    return 0;
}

Company make_company(Rng& rng, std::size_t sector) {
    Company company;
    company.brand = pick(rng, brand_starts);
    if (next_chance(rng, 0.3)) company.brand += pick(rng, brand_middles);
    company.brand += pick(rng, brand_ends);
    // The name begins with the brand, which ticker_candidates depends on to find the business
    // initial.
    company.name =
        company.brand + " " + std::string(pick(rng, sector_words[sector])) + std::string(pick(rng, legal_forms));
    return company;
}

std::string make_ticker(Rng& rng, const Company& company, std::unordered_set<std::string>& taken) {
    for (auto& candidate : ticker_candidates(rng, company)) {
        // insert reports whether the ticker was new, so checking and claiming happen in one step.
        if (taken.insert(candidate).second) return candidate;
    }
    // Crowded names: the brand's initial and random letters, longer as needed.
    const char initial = upper_letters(company.brand)[0];
    for (std::size_t attempt = 0;; ++attempt) {
        // The first 20 random attempts are four letters long and later ones five; the loop ends
        // only when an unused ticker is found.
        const std::size_t length = attempt < 20 ? 4 : 5;
        std::string ticker(1, initial);
        while (ticker.size() < length) ticker += static_cast<char>('A' + next_below(rng, 26));
        if (taken.insert(ticker).second) return ticker;
    }
}

}  // namespace tv::feed_tool
