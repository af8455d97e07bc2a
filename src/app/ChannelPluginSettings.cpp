/*
 * Turns the text values under "Channels" into typed plug-in settings and hands them to the channel
 * layer. Each value passes through ReadNumber, which yields nothing unless it is a number within
 * its range, and a field is assigned only when a number came back.
 */
#include "app/ChannelPluginSettings.h"

#include "comm/ChannelPlugin.h"

#include <QSettings>
#include <QString>

#include <optional>

namespace jov::setup::qor {

namespace {

// A whole number from lowest to highest, in decimal or "0x" hex; nothing otherwise.
std::optional<int> ReadNumber(const QSettings& settings, const char* key, int lowest, int highest)
{
    // Read as text so that decimal and hex spellings share one path: "0x1F" and "31" both give 31.
    // "0x" alone, or "12ms", fails to convert.
    const QVariant stored = settings.value(QStringLiteral("Channels/%1").arg(QLatin1String(key)));
    if (!stored.isValid())
        return std::nullopt;
    const QString text = stored.toString().trimmed();
    bool ok = false;
    const qlonglong value = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toLongLong(&ok, 16)
                                                                                      : text.toLongLong(&ok, 10);
    // The range is checked on the 64-bit value, so a huge number is rejected before the narrowing
    // to int.
    if (!ok || value < lowest || value > highest)
        return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

motion::fieldbus::PluginSettings ReadChannelPluginSettings(const QSettings& settings)
{
    motion::fieldbus::PluginSettings plugin;
    constexpr int kLargestId = 0xFFFF;
    if (const auto margin = ReadNumber(settings, "SerialLineMargin", 0, motion::fieldbus::kMaxPluginMarginMs))
        plugin.serialLineMarginMs = *margin;
    if (const auto margin = ReadNumber(settings, "UsbTransferMargin", 0, motion::fieldbus::kMaxPluginMarginMs))
        plugin.usbTransferMarginMs = *margin;
    if (const auto id = ReadNumber(settings, "UsbVendorId", 1, kLargestId))
        plugin.usbVendorId = static_cast<std::uint16_t>(*id);
    // The upper limit of 0xFFFF makes the cast to 16 bits lossless; 65536 is refused instead of
    // wrapping to 0.
    if (const auto id = ReadNumber(settings, "UsbProductId", 1, kLargestId))
        plugin.usbProductId = static_cast<std::uint16_t>(*id);
    if (const auto timeout = ReadNumber(settings, "EtherCATFrameTimeout", motion::fieldbus::kMinEtherCatFrameTimeoutUs,
                                        motion::fieldbus::kMaxEtherCatFrameTimeoutUs))
        plugin.ethercatFrameTimeoutUs = *timeout;
    return plugin;
}

void ApplyChannelPluginSettings(const QSettings& settings)
{
    // Passes a complete set, so keys removed since the last call go back to their defaults.
    motion::host::comm::SetPluginSettings(ReadChannelPluginSettings(settings));
}

}  // namespace jov::setup::qor
