#pragma once

#include <QPixmap>
#include <QWidget>

namespace jov::setup::qor {

// The window shown while the main window is made (only under the maker's own branding). At most
// one exists; a click does not remove it.
class CSplashWindow : public QWidget {
    Q_OBJECT
public:
    // Shows the splash window centred on the parent, or on the screen without one.
    static void ShowSplash(QWidget* parent, const QString& company, const QString& product, const QString& version);
    static void HideSplash();
    static CSplashWindow* Current();

    // The splash picture, at the given device pixel ratio, drawn.
    static QPixmap Render(const QString& company, const QString& product, const QString& version, qreal ratio);
    // The same picture as Render's, from the user's cache folder when an earlier start left it
    // there for this text, pixel ratio, default font and Qt; else drawn and left there.
    static QPixmap Picture(const QString& company, const QString& product, const QString& version, qreal ratio);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CSplashWindow(QWidget* parent, QPixmap picture);

    QPixmap picture_;
};

}  // namespace jov::setup::qor
