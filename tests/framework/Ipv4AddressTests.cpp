// The EtherNet/IP address check: a contiguous mask, and an address that is a host of its subnet.

#include "framework/Ipv4Address.h"

#include <gtest/gtest.h>

namespace jov::mfcext::mvc {
namespace {

TEST(Ipv4Address, ParsesOnlyFourDecimalOctets)
{
    // The first octet goes into the highest byte: 192, 168, 1 and 10 are C0, A8, 01 and 0A.
    EXPECT_EQ(ipv4::Parse(QStringLiteral("192.168.1.10")), 0xC0A8010Au);
    // Spaces around the address are ignored. The result is 0 here, which differs from the empty
    // result of a refused text.
    EXPECT_EQ(ipv4::Parse(QStringLiteral(" 0.0.0.0 ")), 0u);
    EXPECT_EQ(ipv4::Parse(QStringLiteral("255.255.255.255")), 0xFFFFFFFFu);
    // The last text is refused for its four digits, although 0004 would be a small enough number.
    for (const char* text : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1..2.3", "a.b.c.d", "1.2.3.-4", "1.2.3.0004"}) {
        EXPECT_FALSE(ipv4::Parse(QString::fromLatin1(text))) << text;
    }
    EXPECT_EQ(ipv4::Format(0xC0A8010Au), QStringLiteral("192.168.1.10"));
}

TEST(Ipv4Address, AcceptsEveryHostOfAContiguousMask)
{
    struct Case {
        const char* address;
        const char* mask;
        bool accepted;
    };
    // With the mask ending in 128 the low seven bits name the host. In 127 they are all ones, the
    // broadcast address of the lower half; in 128 they are all zeros, the subnet of the upper
    // half.
    const Case cases[] = {
        {"192.168.1.10", "255.255.255.0", true},
        {"192.168.1.10", "255.255.255.128", true},  // a host of 192.168.1.0/25
        {"192.168.1.200", "255.255.255.128", true},
        {"10.1.2.3", "255.0.0.0", true},
        {"192.168.1.0", "255.255.255.0", false},    // the subnet itself
        {"192.168.1.255", "255.255.255.0", false},  // its broadcast address
        {"192.168.1.127", "255.255.255.128", false},
        {"192.168.1.128", "255.255.255.128", false},
        {"192.168.1.10", "255.0.255.0", false},  // not a mask
        {"192.168.1.10", "255.255.255.1", false},
        {"192.168.1.10", "255.255.255.254", true},  // point-to-point: both addresses are hosts
        {"192.168.1.11", "255.255.255.254", true},
        {"192.168.1.10", "255.255.255.255", true},
    };
    for (const Case& c : cases) {
        // Both results are dereferenced unchecked, so each text in the table must be a well-formed
        // address.
        const QString refusal =
            ipv4::CheckHostAddress(*ipv4::Parse(QLatin1String(c.address)), *ipv4::Parse(QLatin1String(c.mask)));
        EXPECT_EQ(refusal.isEmpty(), c.accepted) << c.address << "/" << c.mask << ": " << refusal.toStdString();
    }
    EXPECT_EQ(ipv4::CheckHostAddress(0xC0A80100u, 0xFFFFFF00u),
              QStringLiteral("IP address: 192.168.1.0 is not a host address in the subnet identified by IP Mask: "
                             "255.255.255.0"));
    // The mask has a gap, so the message is about the mask and not about the address.
    EXPECT_EQ(ipv4::CheckHostAddress(0xC0A8010Au, 0xFF00FF00u),
              QStringLiteral("IP Mask: 255.0.255.0 is not a valid subnet mask"));
}

}  // namespace
}  // namespace jov::mfcext::mvc
