#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dw/data/catalogue.h"
#include "dw/headless/headless.h"
#include "dw/runtime/locale.h"
#include "dw/runtime/text.h"
#include "dw/shell/errors.h"
#include "dw/shell/paths.h"

namespace dw::data {
namespace {

using selection::SelectionTables;

constexpr int kFrance = 0, kGermany = 1, kUk = 2, kNorthAmerica = 3, kIntl = 5;
constexpr int kCulture = 0, kSport = 1, kTrade = 2;

class CatalogueTest : public ::testing::Test {
protected:
    CatalogueTest() {
        Catalogue catalogue(errors, tables);
        catalogue.Bset_SetEventNames();
        catalogue.Bset_SetPublicHolidays();
    }
    headless::Harness h;
    Locale locale;
    shell::Paths paths{std::filesystem::temp_directory_path()};
    shell::ErrorReport errors{h.app, h.clock, locale, paths};
    SelectionTables tables;

    std::vector<std::string> listed(int country, int category) const {
        std::vector<std::string> names;
        for (int i = 0; i < selection::kListedTopics; ++i) {
            const auto& t = tables.countries[country].categories[category].topics[i];
            if (t.offered()) {
                names.push_back(t.name);
            }
        }
        return names;
    }
};

// The topics a page lists for each country and category, in slot order.
struct Listing {
    int country;
    int category;
    std::vector<std::string> topics;
};

const std::vector<std::string> kTradeFairsAll{"Advertising, Entertainment, Media",
                                              "Agriculture, Horticulture",
                                              "Antiques, Art",
                                              "Automotive, Aviation, Marine",
                                              "Beauty, Hair, Fashion, Clothing, Textiles",
                                              "Business services, Financial",
                                              "Catering, Food, Hospitality",
                                              "Chemicals, Healthcare, Pharmaceuticals",
                                              "Computing, Electronics, Telecoms",
                                              "Construction",
                                              "Crafts, Gifts, Hobbies, Leisure, Sport, Toys",
                                              "Education",
                                              "Furnishing, Housewares, Lighting",
                                              "General interest, Other",
                                              "Industrial, Manufacturing",
                                              "Maintenance, Protection, Security",
                                              "Paper, Packaging, Printing, Publishing",
                                              "Retailing, Wholesaling",
                                              "Travel, Transportation"};

std::vector<std::string> without(std::vector<std::string> names,
                                 const std::vector<std::string>& drop) {
    std::erase_if(names, [&](const std::string& n) {
        return std::find(drop.begin(), drop.end(), n) != drop.end();
    });
    return names;
}

const std::vector<std::string> kCultureAll{"General",
                                           "Literature and film",
                                           "Museums and galleries",
                                           "Music - classical",
                                           "Music - dance, ballet",
                                           "Music - opera",
                                           "Music - popular",
                                           "Theatre"};

const Listing kListings[] = {
    {kFrance, kCulture, without(kCultureAll, {"General", "Music - popular"})},
    {kGermany, kCulture, kCultureAll},
    {kUk, kCulture, kCultureAll},
    {kNorthAmerica, kCulture, kCultureAll},
    {kFrance,
     kSport,
     {"Athletics", "Cycling", "Football (soccer)", "Golf", "Horse racing", "Motor racing", "Rowing",
      "Rugby", "Sailing / powerboats / aquatic sports", "Skiing and Skating", "Tennis"}},
    {kGermany,
     kSport,
     {"Athletics", "Cycling", "Football (soccer)", "Golf", "Motor racing", "Rowing",
      "Skiing and Skating", "Tennis"}},
    {kUk,
     kSport,
     {"Athletics", "Cricket", "Cycling", "Equestrian", "Football (soccer)", "Golf", "Horse racing",
      "Motor racing", "Rowing", "Rugby", "Sailing / powerboats / aquatic sports",
      "Skiing and Skating", "Snooker", "Tennis"}},
    {kNorthAmerica,
     kSport,
     {"American football", "Athletics", "Baseball", "Basketball", "Cycling", "Football (soccer)",
      "Golf", "Hockey", "Horse racing", "Motor racing", "Rowing",
      "Sailing / powerboats / aquatic sports", "Skiing and Skating", "Tennis", "Volleyball"}},
    {kFrance, kTrade,
     without(kTradeFairsAll, {"Construction", "Education", "Retailing, Wholesaling"})},
    {kGermany, kTrade, kTradeFairsAll},
    {kUk, kTrade, kTradeFairsAll},
    {kNorthAmerica, kTrade, kTradeFairsAll},
    {kIntl,
     0,
     {"France moon phases", "Germany moon phases", "N. America moon phases", "UK moon phases"}},
    {kIntl,
     1,
     {"British legal calendar", "France notable dates", "Germany notable dates",
      "N. America notable dates", "UK business dates", "UK notable dates"}},
    {kIntl,
     3,
     {"Baha\u2019i", "Buddhist", "C of E liturgical calendar", "Chinese", "Christian", "Hindu",
      "Jain", "Japanese", "Jewish", "Muslim", "Rastafarian", "Sikh", "Zoroastrian"}},
};

// Every topic ID, by name; IDs are unique over the whole catalogue.
const std::map<std::string, int16_t> kTopicIds{
    {"General", 69},
    {"Literature and film", 70},
    {"Museums and galleries", 71},
    {"Music - classical", 72},
    {"Music - dance, ballet", 73},
    {"Music - opera", 74},
    {"Music - popular", 75},
    {"Theatre", 76},
    {"American football", 30},
    {"Athletics", 31},
    {"Baseball", 33},
    {"Basketball", 32},
    {"Cricket", 34},
    {"Cycling", 35},
    {"Equestrian", 36},
    {"Football (soccer)", 46},
    {"Golf", 37},
    {"Hockey", 38},
    {"Horse racing", 39},
    {"Miami Jai Alai", 40},
    {"Motor racing", 41},
    {"Rowing", 42},
    {"Rugby", 43},
    {"Sailing / powerboats / aquatic sports", 44},
    {"Skiing and Skating", 45},
    {"Snooker", 47},
    {"Tennis", 48},
    {"Volleyball", 49},
    {"Advertising, Entertainment, Media", 51},
    {"Agriculture, Horticulture", 52},
    {"Antiques, Art", 53},
    {"Automotive, Aviation, Marine", 54},
    {"Beauty, Hair, Fashion, Clothing, Textiles", 55},
    {"Business services, Financial", 56},
    {"Catering, Food, Hospitality", 57},
    {"Chemicals, Healthcare, Pharmaceuticals", 58},
    {"Computing, Electronics, Telecoms", 59},
    {"Construction", 60},
    {"Crafts, Gifts, Hobbies, Leisure, Sport, Toys", 61},
    {"Education", 62},
    {"Furnishing, Housewares, Lighting", 63},
    {"General interest, Other", 50},
    {"Industrial, Manufacturing", 64},
    {"Maintenance, Protection, Security", 65},
    {"Paper, Packaging, Printing, Publishing", 66},
    {"Retailing, Wholesaling", 67},
    {"Travel, Transportation", 68},
    {"France moon phases", 25},
    {"Germany moon phases", 26},
    {"N. America moon phases", 28},
    {"UK moon phases", 27},
    {"British legal calendar", 24},
    {"France notable dates", 20},
    {"Germany notable dates", 21},
    {"N. America notable dates", 23},
    {"UK business dates", 77},
    {"UK notable dates", 22},
    {"Baha\u2019i", 1},
    {"Buddhist", 2},
    {"C of E liturgical calendar", 13},
    {"Chinese", 3},
    {"Christian", 4},
    {"Hindu", 5},
    {"Jain", 6},
    {"Japanese", 7},
    {"Jewish", 8},
    {"Muslim", 9},
    {"Rastafarian", 10},
    {"Sikh", 11},
    {"Zoroastrian", 12},
};

TEST_F(CatalogueTest, ListsTheOfferedTopicsOfEachCountryInSlotOrderWithTheirIds) {
    for (const auto& l : kListings) {
        SCOPED_TRACE(tables.countries[l.country].name + " / " +
                     tables.countries[l.country].categories[l.category].name);
        EXPECT_EQ(listed(l.country, l.category), l.topics);
        for (const auto& t : tables.countries[l.country].categories[l.category].topics) {
            if (!t.name.empty()) {
                ASSERT_TRUE(kTopicIds.contains(t.name)) << t.name;
                EXPECT_EQ(t.id, kTopicIds.at(t.name)) << t.name;
            } else {
                EXPECT_EQ(t.id, 0);
                EXPECT_EQ(t.available, 0);
            }
        }
    }
    EXPECT_EQ(listed(kFrance, kCulture).size(), 6u);
    EXPECT_EQ(listed(kNorthAmerica, kSport).size(), 15u);
    EXPECT_EQ(listed(kGermany, kSport).size(), 8u);
}

TEST_F(CatalogueTest, CountryEntriesAndCategories) {
    const std::vector<std::pair<std::string, int16_t>> entries{
        {"France", 0},     {"Germany", 1},       {"UK", 2},
        {"N. America", 3}, {"International", 4}, {"Int'l Dates", 5}};
    for (int i = 0; i < selection::kCountryEntries; ++i) {
        EXPECT_EQ(tables.countries[i].name, entries[i].first);
        EXPECT_EQ(tables.countries[i].id, entries[i].second);
        EXPECT_EQ(tables.countries[i].flag, 0);
    }
    const std::vector<std::pair<std::string, int16_t>> countryCats{
        {"Culture", 0}, {"Sport", 1}, {"Trade Fairs / Exhibitions", 2}, {"", 0}, {"", 0}};
    const std::vector<std::pair<std::string, int16_t>> intlCats{{"Moon Phases and Equinoxes", 0},
                                                                {"Notable Dates", 1},
                                                                {"Public Holidays", 6},
                                                                {"Religious festivals", 3},
                                                                {"", 0}};
    for (int c = 0; c < selection::kCountryEntries; ++c) {
        for (int j = 0; j < selection::kCategoryEntries; ++j) {
            const auto& cat = tables.countries[c].categories[j];
            const auto expected = c < 4        ? countryCats[j]
                                  : c == kIntl ? intlCats[j]
                                               : std::pair<std::string, int16_t>{"", 0};
            EXPECT_EQ(cat.name, expected.first) << c << "/" << j;
            EXPECT_EQ(cat.id, expected.second) << c << "/" << j;
        }
    }
    // Entry 4 has no categories, so no topics either; public holidays have no topics.
    for (int j = 0; j < selection::kCategoryEntries; ++j) {
        EXPECT_TRUE(listed(4, j).empty());
    }
    EXPECT_TRUE(listed(kIntl, 2).empty());
}

TEST_F(CatalogueTest, MiamiJaiAlaiIsMarkedForNorthAmericaButNotListed) {
    for (int c = 0; c < 4; ++c) {
        const auto& t = tables.countries[c].categories[kSport].topics[11];
        EXPECT_EQ(t.name, "Miami Jai Alai");
        EXPECT_EQ(t.id, 40);
        EXPECT_EQ(t.available, c == kNorthAmerica ? 10 : 0);
        EXPECT_FALSE(t.offered());
    }
}

TEST_F(CatalogueTest, PublicHolidayTable) {
    const std::vector<std::string> names{"Armenia",        "Australia",
                                         "Austria",        "Bahrain",
                                         "Belgium",        "Bulgaria",
                                         "Canada",         "China",
                                         "Croatia",        "Czech Republic",
                                         "Denmark",        "Egypt",
                                         "Estonia",        "Finland",
                                         "France",         "Germany",
                                         "Greece",         "Hong Kong",
                                         "Hungary",        "Iceland",
                                         "India",          "Iran",
                                         "Ireland",        "Israel",
                                         "Italy",          "Japan",
                                         "Jordan",         "Kenya",
                                         "Korea  South",   "Kuwait",
                                         "Latvia",         "Lithuania",
                                         "Luxembourg",     "Malaysia",
                                         "Mexico",         "Netherlands",
                                         "New Zealand",    "Nigeria",
                                         "Norway",         "Oman",
                                         "Pakistan",       "Poland",
                                         "Portugal",       "Qatar",
                                         "Romania",        "Russia",
                                         "Saudi Arabia",   "Singapore",
                                         "Slovakia",       "Slovenia",
                                         "South Africa",   "Spain",
                                         "Sweden",         "Switzerland",
                                         "Syria",          "Taiwan",
                                         "Turkey",         "United Arab Emirates",
                                         "United Kingdom", "United States",
                                         "Uzbekistan",     "Vietnam"};
    ASSERT_EQ(names.size(), 62u);
    for (int i = 0; i < 62; ++i) {
        EXPECT_EQ(tables.holidays[i].name, names[i]);
        EXPECT_EQ(tables.holidays[i].id, i < 31 ? i : i - 31) << names[i];
        EXPECT_EQ(tables.holidays[i].ticked, 0);
    }
    EXPECT_EQ(tables.holidays[0].id, tables.holidays[31].id);
    EXPECT_EQ(tables.holidays[62].name, "");
    EXPECT_EQ(tables.holidays[62].id, 0);
}

// The selections file stores every name as it stands, and its record length (29046 bytes)
// counts 4517 bytes of names: any slip in a name changes it.
TEST_F(CatalogueTest, NamesTakeTheBytesTheSelectionsRecordCounts) {
    size_t bytes = 0;
    for (const auto& c : tables.countries) {
        bytes += toAnsi(c.name).size();
        for (const auto& cat : c.categories) {
            bytes += toAnsi(cat.name).size();
            for (const auto& t : cat.topics) {
                bytes += toAnsi(t.name).size();
            }
        }
    }
    for (int i = 0; i < 62; ++i) {
        bytes += toAnsi(tables.holidays[i].name).size();
    }
    EXPECT_EQ(bytes, 4517u);
    EXPECT_EQ(toAnsi(tables.countries[kIntl].categories[3].topics[0].name), "Baha\x92i");
}

} // namespace
} // namespace dw::data
