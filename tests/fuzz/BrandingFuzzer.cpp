// The branding file "UISetup.config" and the numbers a user types: any input gives a clear
// answer and never a crash.
#include "framework/AppConfig.h"
#include "framework/NumberFormatter.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    jov::mfcext::mvc::AppConfig config;
    config.ApplyBranding(text);
    QString typed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    double value = 0.0;
    for (int kind : {0, 2}) {
        QString copy = typed;
        jov::mfcext::mvc::NumberFormatter::Instance().ParseValue(kind, copy, value);
    }
    return 0;
}
