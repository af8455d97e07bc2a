#pragma once

#include "framework/editors/JOVDataEditor.h"

#include <QAbstractButton>
#include <QSignalBlocker>

// Check boxes bound to an editor's 0/1 choice parameters (the framework's check-box handlers
// take integer parameters).
namespace jov::setup::qor::flags {

inline void Show(mfcext::mvc::JOVDataEditor* editor, QAbstractButton* box, int id)
{
    int value = 0;
    const QSignalBlocker quiet(box);
    box->setChecked(editor != nullptr && editor->getEnumParam(id, value) && value == 1);
}

// Sets the parameter to the box's state when they differ; the box is put back when refused.
// True when the parameter changed.
inline bool Take(mfcext::mvc::JOVDataEditor* editor, QAbstractButton* box, int id)
{
    int value = 0;
    if (editor == nullptr || (editor->getEnumParam(id, value) && (value == 1) == box->isChecked()))
        return false;
    if (editor->setEnumParam(id, box->isChecked() ? 1 : 0))
        return true;
    Show(editor, box, id);
    return false;
}

}  // namespace jov::setup::qor::flags
