#pragma once

#include <QWidget>

namespace jov::mfcext::mvc {

// Every control of a dialog or pane carries its numeric control id in the property "controlId",
// so that enable lists, handlers and tests can address it by the id it has always had.
inline void SetControlId(QWidget* widget, int id)
{
    widget->setProperty("controlId", id);
}

inline int ControlIdOf(const QWidget* widget)
{
    return widget->property("controlId").toInt();
}

// The first descendant of `parent` of type T that carries `id`, or null.
template <typename T = QWidget>
T* FindControl(const QWidget* parent, int id)
{
    const auto children = parent->findChildren<T*>();
    for (T* child : children) {
        if (child->property("controlId").toInt() == id) {
            return child;
        }
    }
    return nullptr;
}

}  // namespace jov::mfcext::mvc
