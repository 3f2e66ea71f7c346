#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

#include "core/text/AddressFinder.h"
#include "core/text/DateReader.h"
#include "core/text/LanguageGuess.h"
#include "core/text/PhoneFinder.h"

using namespace vd;

namespace {

std::optional<std::string> phoneIn(const std::string& text, const char* region) {
  const auto r = PhoneFinder::first(text, region);
  if (!r) return std::nullopt;
  return text.substr(r->start, r->end - r->start);
}

std::optional<std::string> addressIn(const std::string& text) {
  const auto r = AddressFinder::first(text);
  if (!r) return std::nullopt;
  return text.substr(r->start, r->end - r->start);
}

// Sets the locale variables for one test and puts them back after it.
class Environment {
 public:
  using Values = std::vector<std::pair<const char*, const char*>>;
  explicit Environment(const Values& values) {
    for (const char* name : {"LC_ALL", "LC_TELEPHONE", "LC_TIME", "LANG"}) {
      const char* old = std::getenv(name);
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      unsetenv(name);
    }
    for (const auto& [name, value] : values) setenv(name, value, 1);
  }
  ~Environment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name, value->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

}  // namespace

TEST(PhoneFinder, NationalAndInternationalForms) {
  struct Case {
    std::string text;
    const char* region;
    std::optional<std::string> found;
  };
  const std::vector<Case> cases = {
      {"Call (415) 555-2671 today", "US", "(415) 555-2671"},
      {"+1 415-555-2671", "DE", "+1 415-555-2671"},
      {"Büro: 030 12345678", "DE", "030 12345678"},
      {"+49 30 12345678", "US", "+49 30 12345678"},
      {"ring 020 7946 0958", "GB", "020 7946 0958"},
      {"+44 20 7946 0958", "US", "+44 20 7946 0958"},
      {"020 7946 0958", "US", std::nullopt},
      {"room 415, floor 2", "US", std::nullopt},
      {std::string(10'000, '5'), "US", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(phoneIn(c.text, c.region), c.found) << c.text << " " << c.region;
}

TEST(PhoneFinder, RegionFromTheLocale) {
  {
    Environment env(Environment::Values{{"LANG", "de_DE.UTF-8"}});
    EXPECT_EQ(PhoneFinder::defaultRegion(), "DE");
  }
  {
    Environment env(Environment::Values{{"LC_ALL", "en_GB.UTF-8"}, {"LANG", "de_DE.UTF-8"}});
    EXPECT_EQ(PhoneFinder::defaultRegion(), "GB");
  }
  {
    Environment env(Environment::Values{{"LC_TELEPHONE", "fr_FR@euro"}});
    EXPECT_EQ(PhoneFinder::defaultRegion(), "FR");
  }
  {
    Environment env(Environment::Values{});
    EXPECT_EQ(PhoneFinder::defaultRegion(), "US");
  }
  {
    Environment env(Environment::Values{{"LANG", "C.UTF-8"}});
    EXPECT_EQ(PhoneFinder::defaultRegion(), "US");
  }
}

TEST(AddressFinder, RealFormsAndNearMisses) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"221B Baker Street", "221B Baker Street"},
      {"Send it to 123 Main St, Springfield, IL 62704 please", "123 Main St, Springfield, IL 62704"},
      {"10 Downing Street\nLondon SW1A 2AA", "10 Downing Street\nLondon SW1A 2AA"},
      {"1600 Pennsylvania Avenue", "1600 Pennsylvania Avenue"},
      {"Hauptstraße 5\n10115 Berlin", "Hauptstraße 5\n10115 Berlin"},
      {"Berliner Allee 12, 40212 Düsseldorf", "Berliner Allee 12, 40212 Düsseldorf"},
      {"Lindenweg 3a", "Lindenweg 3a"},
      {"12 rue de la Paix, 75002 Paris", "12 rue de la Paix, 75002 Paris"},
      {"Calle Mayor 5, 28013 Madrid", "Calle Mayor 5, 28013 Madrid"},
      {"Via Roma 10", "Via Roma 10"},
      {"42 Elm Road\nPO Box 7", "42 Elm Road\nPO Box 7"},
      {"3 Main ideas", std::nullopt},
      {"Street Fighter 2", std::nullopt},
      {"We walked 5 miles down the road", std::nullopt},
      {"Version 2 of the app", std::nullopt},
      {"sent via email 5 times", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, found] : cases) EXPECT_EQ(addressIn(text), found) << text;
}

TEST(DateReader, WholeTextDates) {
  const std::vector<std::tuple<std::string, std::string, bool>> cases = {
      {"March 3, 2025", "en_US", true},
      {"Monday, March 3, 2025", "en_US", true},
      {"2025-03-03", "en_US", true},
      {"2025-03-03T10:30:00Z", "en_US", true},
      {"2025-03-03 10:30", "en_US", true},
      {"3. März 2025", "de_DE", true},
      {"03.03.25", "de_DE", true},
      {"March 3, 2025", "de_DE", true},
      {"3. März 2025", "en_US", false},
      {"20250303", "en_US", false},
      {"2025-13-03", "en_US", false},
      {"tomorrow", "en_US", false},
      {"10:30", "en_US", false},
      {"March 3, 2025 was fun", "en_US", false},
      {"", "en_US", false},
  };
  for (const auto& [text, locale, date] : cases) {
    EXPECT_EQ(DateReader::isWholeDate(text, locale), date) << text << " " << locale;
  }
  Environment env(Environment::Values{{"LC_TIME", "de_DE.UTF-8"}});
  EXPECT_EQ(DateReader::defaultLocale(), "de_DE");
}

TEST(LanguageGuess, DominantLanguages) {
  EXPECT_EQ(LanguageGuess::dominant("The quick brown fox jumps over the lazy dog while the farmer "
                                    "watches from the porch and drinks his morning coffee."),
            "english");
  EXPECT_EQ(LanguageGuess::dominant("Die Katze sitzt auf der Matte und schaut aus dem Fenster in den "
                                    "Garten hinaus, wo die Vögel singen."),
            "german");
  EXPECT_EQ(LanguageGuess::dominant("ok"), std::nullopt);
  EXPECT_EQ(LanguageGuess::dominant("The quick brown fox jumps over the lazy dog. Die Katze sitzt auf "
                                    "der Matte und schaut aus dem Fenster."),
            std::nullopt);
  EXPECT_EQ(LanguageGuess::dominant(""), std::nullopt);
}
