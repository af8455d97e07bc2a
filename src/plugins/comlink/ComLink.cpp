#include "plugins/comlink/ComLink.h"

#include "plugins/comlink/ComPortTransport.h"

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

void ComLink::PrepareClose()
{
    ReleaseOperation();
}

}  // namespace jov::motion::fieldbus::comlink
