#include "framework/CJOVDoc.h"

#include "framework/CJOVChildFrame.h"
#include "framework/CJOVDocTemplate.h"
#include "framework/ICloseCheck.h"

namespace jov::mfcext::mvc {

CJOVDoc::CJOVDoc(CJOVDocTemplate& docTemplate, QWidget* view, CJOVChildFrame& frame)
    : QObject(&frame), docTemplate_(docTemplate), view_(view), frame_(frame)
{}

void CJOVDoc::SetModifiedFlag(bool modified)
{
    modified_ = modified;
    frame_.setWindowTitle(Title());
}

QString CJOVDoc::Title() const
{
    return modified_ ? docTemplate_.DocName() + QLatin1Char('*') : docTemplate_.DocName();
}

bool CJOVDoc::SaveModified()
{
    if (!modified_) {
        return true;
    }
    if (auto* check = dynamic_cast<ICloseCheck*>(view_.data())) {
        return check->SaveModified();
    }
    return true;
}

}  // namespace jov::mfcext::mvc
