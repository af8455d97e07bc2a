/*
 * Converts IPv4 addresses between dotted text and a 32-bit number, and checks an address against
 * its subnet mask. Parse answers bad text with nothing, whereas CheckHostAddress answers a bad
 * pair with a message to show.
 */
#include "framework/Ipv4Address.h"

#include <QStringList>

namespace jov::mfcext::mvc::ipv4 {

namespace {

QString Octets(std::uint32_t address)
{
    return QString::asprintf("%d.%d.%d.%d", static_cast<int>(address >> 24), static_cast<int>((address >> 16) & 0xFFu),
                             static_cast<int>((address >> 8) & 0xFFu), static_cast<int>(address & 0xFFu));
}

}  // namespace

QString Format(std::uint32_t address)
{
    return Octets(address);
}

std::optional<std::uint32_t> Parse(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4) {
        return std::nullopt;
    }
    std::uint32_t address = 0;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3) {
            return std::nullopt;
        }
        // The characters are checked one by one because toInt would also take a sign, as in "+1".
        // Leading zeros pass and stay decimal, so "010" is 10.
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                return std::nullopt;
            }
        }
        const int octet = part.toInt();
        if (octet > 255) {
            return std::nullopt;
        }
        address = (address << 8) | static_cast<std::uint32_t>(octet);
    }
    return address;
}

bool IsContiguousMask(std::uint32_t mask)
{
    // The inverted mask of a contiguous one is a run of low ones: adding one leaves no bit shared.
    const std::uint32_t hosts = ~mask;
    return (hosts & (hosts + 1u)) == 0;
}

QString CheckHostAddress(std::uint32_t address, std::uint32_t mask)
{
    if (!IsContiguousMask(mask)) {
        return QStringLiteral("IP Mask: %1 is not a valid subnet mask").arg(Octets(mask));
    }
    const std::uint32_t hostBits = ~mask;
    // 31- and 32-bit masks: every address is a host.
    if (hostBits <= 1u) {
        return QString();
    }
    const std::uint32_t host = address & hostBits;
    if (host == 0 || host == hostBits) {
        return QStringLiteral("IP address: %1 is not a host address in the subnet identified by IP Mask: %2")
            .arg(Octets(address), Octets(mask));
    }
    return QString();
}

}  // namespace jov::mfcext::mvc::ipv4
