// SPDX-License-Identifier: MIT
#include "app/text_colour.h"

#include <gtest/gtest.h>

namespace mofu::testing {
namespace {

// Checks when the system's window text colour may stand on white: readable_text_colour hands it
// back while its contrast reaches about 4.5 : 1 and gives black otherwise. The second test pins
// the contrast_on_white figures at both ends of the scale and on either side of that limit.
TEST(TextColour, TheSystemColourStaysWhereItReadsAsBodyText)
{
    struct Case {
        char const* name;
        Rgb window_text;
        Rgb shown;
    };
    // #767676 is the lightest grey at 4.5 : 1 on white (4.54); #777777 falls just short (4.48).
    // #949494 (3.03) would pass a 3 : 1 rule, the one for large text.
    Rgb const black { 0, 0, 0 };
    for (auto const& c : {
             Case { "black", black, black },
             Case { "a dark blue", { 0, 0, 128 }, { 0, 0, 128 } },
             Case { "the lightest grey that reads", { 0x76, 0x76, 0x76 }, { 0x76, 0x76, 0x76 } },
             Case { "one step lighter", { 0x77, 0x77, 0x77 }, black },
             Case { "a grey that reads only when large", { 0x94, 0x94, 0x94 }, black },
             Case { "a dark theme's white", { 255, 255, 255 }, black },
             Case { "pure green, light for its value", { 0, 255, 0 }, black },
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readable_text_colour(c.window_text), c.shown);
    }
}

TEST(TextColour, ContrastRunsFromOneToTwentyOne)
{
    EXPECT_DOUBLE_EQ(contrast_on_white({ 255, 255, 255 }), 1.0);
    // (1 + 0.05) / (0 + 0.05) = 21: the luminance of white over that of black, each raised by
    // 0.05.
    EXPECT_DOUBLE_EQ(contrast_on_white({ 0, 0, 0 }), 21.0);
    EXPECT_NEAR(contrast_on_white({ 0x76, 0x76, 0x76 }), 4.54, 0.01);
    EXPECT_NEAR(contrast_on_white({ 0x77, 0x77, 0x77 }), 4.48, 0.01);
}

}
}
