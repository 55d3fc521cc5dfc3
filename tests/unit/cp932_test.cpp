// SPDX-License-Identifier: MIT
#include "platform/system.h"

#include <gtest/gtest.h>

#include <string>

namespace mofu::testing {
namespace {

// The ticker label cuts its text into runs anywhere: it may, because code page 932
// holds no character beyond the Basic Multilingual Plane, so no headline carries a
// surrogate pair. Every byte pair the decoder takes stays within it.
TEST(Cp932, NoCharacterLiesBeyondTheBasicMultilingualPlane)
{
    int decoded = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead > 0x9F && lead < 0xE0)
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            std::string const bytes { static_cast<char>(lead), static_cast<char>(trail) };
            auto const text = platform::decode_cp932(bytes);
            if (text.fault != platform::Cp932Text::Fault::none)
                continue;
            ++decoded;
            for (char const byte : text.text)
                ASSERT_LT(static_cast<unsigned char>(byte), 0xF0)
                    << "a four-byte character from " << std::hex << lead << " " << trail;
        }
    }
    // Microsoft's table maps some 7,900 pairs: a decoder that took none would prove nothing.
    EXPECT_GT(decoded, 7000);
}

}
}
