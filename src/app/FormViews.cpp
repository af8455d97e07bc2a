#include "app/FormViews.h"

#include "framework/CJOVDocTemplate.h"

namespace jov::setup::qor {

void RegisterFormViews(jov::mfcext::mvc::CJOVDocTemplateRegistry& /*registry*/)
{
    // Each form adds its row here as it is built, for example
    //   registry.Add(612, FormDocName(612), [] { return new CMotorView; });
    // A form without a row opens as "not available" (CJOVApp::OpenView).
}

}  // namespace jov::setup::qor
