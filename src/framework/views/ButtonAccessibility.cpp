/*
 * Gives check boxes and radio buttons an accessibility interface that reads name and state from
 * the live widget and turns a toggle request into a click. Qt hands the registered factory a class
 * name and an object; the factory wraps the two button classes and answers null for other names,
 * which leaves those to Qt.
 */
#include "framework/views/ButtonAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QRadioButton>

#include <mutex>

namespace jov::mfcext::mvc {

namespace {

// A button's text as read out: a mnemonic's '&' dropped, "&&" kept as one '&'.
QString WithoutMnemonic(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // In "&Save" the index moves on to 'S', giving "Save"; in "A && B" it moves to the second
        // '&', which is copied. A final '&' has nothing after it and is kept.
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

class CheckableButtonAccessible : public QAccessibleWidget {
public:
    CheckableButtonAccessible(QAbstractButton* button, QAccessible::Role role) : QAccessibleWidget(button, role) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name)
            return QAccessibleWidget::text(kind);
        const QString name = widget()->accessibleName();
        return name.isEmpty() ? WithoutMnemonic(Button()->text()) : name;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Null for a radio button, which therefore never reports a mixed state.
        const auto* box = qobject_cast<const QCheckBox*>(Button());
        state.checkable = true;
        state.checked = Button()->isChecked();
        state.checkStateMixed = box != nullptr && box->checkState() == Qt::PartiallyChecked;
        state.pressed = Button()->isDown();
        return state;
    }

    QStringList actionNames() const override { return {toggleAction()}; }

    // The toggle is a click: the button's clicked signal, which the forms act on, follows.
    void doAction(const QString& action) override
    {
        // Press is accepted too, though actionNames lists only toggle; a request to a disabled
        // button is dropped.
        if ((action == toggleAction() || action == pressAction()) && widget()->isEnabled())
            Button()->click();
    }

private:
    QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* CheckableButtonFactory(const QString& className, QObject* object)
{
    // Qt asks again with the superclass name when a name yields nothing, so classes derived from
    // QCheckBox get here too.
    if (className == QLatin1String("QCheckBox"))
        return new CheckableButtonAccessible(static_cast<QCheckBox*>(object), QAccessible::CheckBox);
    if (className == QLatin1String("QRadioButton"))
        return new CheckableButtonAccessible(static_cast<QRadioButton*>(object), QAccessible::RadioButton);
    return nullptr;
}

}  // namespace

void InstallButtonAccessibility()
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(&CheckableButtonFactory); });
}

}  // namespace jov::mfcext::mvc
