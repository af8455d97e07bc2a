#include "plugins/comlink/ComLink.h"

#include "plugins/comlink/ComLineTiming.h"
#include "plugins/comlink/ComPortTransport.h"

#include <cstddef>

namespace jov::motion::fieldbus::comlink {

ComLink::ComLink() : JOVPacketInterface_Serial(std::make_unique<ComPortTransport>())
{}

ComLink::~ComLink()
{
    Close();
}

void ComLink::SetLineMargin(std::chrono::milliseconds margin)
{
    static_cast<ComPortTransport&>(Transport()).SetLineMargin(margin);
}

std::chrono::milliseconds ComLink::LineMargin()
{
    return static_cast<ComPortTransport&>(Transport()).LineMargin();
}

void ComLink::PrepareClose()
{
    ReleaseOperation();
}

void ApplyPluginSettings(const PluginSettings& settings)
{
    if (PluginSettingsHold(settings, offsetof(PluginSettings, serialLineMarginMs),
                           sizeof settings.serialLineMarginMs) &&
        IsPluginMargin(settings.serialLineMarginMs))
        SetDefaultLineMargin(std::chrono::milliseconds(settings.serialLineMarginMs));
}

}  // namespace jov::motion::fieldbus::comlink
