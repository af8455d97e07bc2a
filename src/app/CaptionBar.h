#pragma once

#include <QFrame>

class QLabel;

namespace jov::setup::qor {

// The message strip above the form area: tells the user what the program expects next.
class CaptionBar : public QFrame {
    Q_OBJECT
public:
    enum ControlId { IdCaptionBar = 32880 };

    explicit CaptionBar(QWidget* parent = nullptr);
    void SetMessage(const QString& text);
    QString Message() const;

private:
    QLabel* text_;
};

}  // namespace jov::setup::qor
