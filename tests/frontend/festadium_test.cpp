// The stadium names the screens and records ask for: the city name and the park's full
// name by park number, from the tables built out of data/stadiums.txt; a number outside
// the parks gives an empty text, and a short buffer gets a cut, terminated text.
#include "festadium.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(StadiumNames, ByParkNumberCutToTheBufferAndEmptyOutsideTheParks) {
    const struct {
        int park;
        const char *city, *full;
    } cases[] = {{1, "Vellmar Bay", "Kestrel Bay Yard"},
                 {5, nullptr, "Drovers Crossing Park"}, // the city is not checked
                 {-1, "", ""},
                 {FESTADIUM_COUNT, "", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.park);
        char city[64], full[64];
        std::memset(city, 'x', sizeof city);
        std::memset(full, 'x', sizeof full);
        FESTADIUM_GetStadiumName(c.park, city, sizeof city);
        FESTADIUM_GetStadiumFullName(c.park, full, sizeof full);
        if (c.city) {
            EXPECT_STREQ(city, c.city);
        }
        EXPECT_STREQ(full, c.full);
    }
    // Every park has both names.
    for (int park = 0; park < FESTADIUM_COUNT; park++) {
        char city[64], full[64];
        FESTADIUM_GetStadiumName(park, city, sizeof city);
        FESTADIUM_GetStadiumFullName(park, full, sizeof full);
        EXPECT_GT(std::strlen(city), 0u) << park;
        EXPECT_GT(std::strlen(full), 0u) << park;
    }
    char small[5];
    FESTADIUM_GetStadiumFullName(1, small, sizeof small);
    EXPECT_STREQ(small, "Kest");
    FESTADIUM_GetStadiumName(1, small, sizeof small);
    EXPECT_STREQ(small, "Vell");
    // No buffer, or no room: nothing is written.
    char untouched[2] = {'q', 0};
    FESTADIUM_GetStadiumName(1, untouched, 0);
    FESTADIUM_GetStadiumFullName(1, nullptr, 8);
    EXPECT_EQ(untouched[0], 'q');
}

} // namespace
