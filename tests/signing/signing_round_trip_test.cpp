#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "signing/signing_keys.h"
#include "tests/signing/signing_test_files.h"

namespace setup::test {
namespace {

TEST(SigningKeys, AFreshKeySignsWhatItsPublicKeyVerifies) {
    const SigningKeyPair pair = generateSigningKey();
    EXPECT_TRUE(pair.privateKeyPem.starts_with("-----BEGIN PRIVATE KEY-----\n"));
    EXPECT_TRUE(pair.publicKeyPem.starts_with("-----BEGIN PUBLIC KEY-----\n"));
    EXPECT_EQ(publicKeyOf(pair.privateKeyPem), pair.publicKeyPem);
    for (const Bytes& message : {Bytes{}, Bytes{'K'}, Bytes(1 << 20, 0xA5)})
        EXPECT_TRUE(verifySignature(pair.publicKeyPem, message, signMessage(pair.privateKeyPem, message)));
}

TEST(SigningKeys, EachKeyIsNew) {
    EXPECT_NE(publicKeyFingerprint(generateSigningKey().publicKeyPem),
              publicKeyFingerprint(generateSigningKey().publicKeyPem));
}

/// A message and its signature, as a row of the table changes them.
struct Signed {
    Bytes message;
    Bytes der;
};

/// The INTEGER element of `contents`, right or wrong.
Bytes derInteger(Bytes contents) {
    contents.insert(contents.begin(), {0x02, static_cast<std::uint8_t>(contents.size())});
    return contents;
}

/// A SEQUENCE of the INTEGERs `r` and `s`.
Bytes derSignature(const Bytes& r, const Bytes& s) {
    Bytes der = derInteger(r);
    const Bytes second = derInteger(s);
    der.insert(der.end(), second.begin(), second.end());
    der.insert(der.begin(), {0x30, static_cast<std::uint8_t>(der.size())});
    return der;
}

/// The INTEGER contents of r (`s` false) or s in a signature of ours, whose lengths take one byte each.
Bytes integerOf(const Bytes& der, bool s) {
    const std::size_t at = s ? 4 + der[3] : 2;
    return Bytes(der.begin() + static_cast<std::ptrdiff_t>(at + 2),
                 der.begin() + static_cast<std::ptrdiff_t>(at + 2 + der[at + 1]));
}

using Tamper = std::function<void(Signed&)>;

/// Keeps r and puts the INTEGER contents `s` in place of s.
Tamper sIs(const Bytes& s) {
    return [s](Signed& t) { t.der = derSignature(integerOf(t.der, false), s); };
}

/// The INTEGER contents of the unsigned number `value`.
Bytes positive(Bytes value) {
    value.insert(value.begin(), 0x00);
    return value;
}

/// Puts `byte` before the INTEGER contents of r.
Tamper rPrefixedWith(std::uint8_t byte) {
    return [byte](Signed& t) {
        Bytes r = integerOf(t.der, false);
        r.insert(r.begin(), byte);
        t.der = derSignature(r, integerOf(t.der, true));
    };
}

struct TamperCase {
    const char* name;
    Tamper tamper;
};

void PrintTo(const TamperCase& row, std::ostream* out) { *out << row.name; }

class TamperedSignature : public ::testing::TestWithParam<TamperCase> {
  protected:
    static void SetUpTestSuite() {
        s_key = generateSigningKey();
        s_signed.message = bytesOf("Kelvane 4.2");
        s_signed.der = signMessage(s_key.privateKeyPem, s_signed.message);
    }
    static SigningKeyPair s_key;
    static Signed s_signed;
};

SigningKeyPair TamperedSignature::s_key;
Signed TamperedSignature::s_signed;

TEST_P(TamperedSignature, DoesNotVerify) {
    ASSERT_TRUE(verifySignature(s_key.publicKeyPem, s_signed.message, s_signed.der));
    Signed tampered = s_signed;
    GetParam().tamper(tampered);
    EXPECT_FALSE(verifySignature(s_key.publicKeyPem, tampered.message, tampered.der));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TamperedSignature,
    ::testing::Values(
        TamperCase{"ChangedMessageByte", [](Signed& t) { t.message[3] ^= 0x01; }},
        TamperCase{"LongerMessage", [](Signed& t) { t.message.push_back(0); }},
        TamperCase{"ChangedByteOfR", [](Signed& t) { t.der[10] ^= 0x01; }},
        TamperCase{"ChangedByteOfS", [](Signed& t) { t.der.back() ^= 0x80; }},
        TamperCase{"ByAnotherKey",
                   [](Signed& t) { t.der = signMessage(generateSigningKey().privateKeyPem, t.message); }},
        TamperCase{"RAndSSwapped",
                   [](Signed& t) { t.der = derSignature(integerOf(t.der, true), integerOf(t.der, false)); }},
        TamperCase{"Empty", [](Signed& t) { t.der.clear(); }},
        TamperCase{"TruncatedDer", [](Signed& t) { t.der.pop_back(); }},
        TamperCase{"ByteAfterDer", [](Signed& t) { t.der.push_back(0); }},
        TamperCase{"SetOfIntegers", [](Signed& t) { t.der[0] = 0x31; }},
        TamperCase{"SequenceLengthInLongForm", [](Signed& t) { t.der.insert(t.der.begin() + 1, 0x81); }},
        TamperCase{"IntegersWithoutTheirSequence",
                   [](Signed& t) { t.der.erase(t.der.begin(), t.der.begin() + 2); }},
        TamperCase{"IndefiniteLength",
                   [](Signed& t) {
                       t.der[1] = 0x80;
                       t.der.insert(t.der.end(), {0, 0});
                   }},
        TamperCase{"ThirdInteger",
                   [](Signed& t) {
                       t.der[1] += 3;
                       t.der.insert(t.der.end(), {0x02, 0x01, 0x01});
                   }},
        TamperCase{"RWithAPaddingZero", rPrefixedWith(0x00)},
        TamperCase{"RAbove256Bits", rPrefixedWith(0x01)}, TamperCase{"SNegative", sIs({0x80, 0x01})},
        TamperCase{"SEmpty", sIs({})}, TamperCase{"SZero", sIs({0x00})},
        TamperCase{"SIsTheGroupOrder", sIs(positive(kGroupOrder))},
        TamperCase{"SAboveTheGroupOrder", sIs(positive(Bytes(32, 0xFF)))}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace setup::test
