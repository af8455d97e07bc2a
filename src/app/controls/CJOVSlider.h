#pragma once

#include <QWidget>

#include <atomic>
#include <vector>

class QLabel;
class QSlider;

namespace jov::setup::qor {

class CJOVNumEdit;

// A title, a numeric edit and a trackbar that walks through a table of values (the scale). The
// host pane places it over a placeholder and learns of every change the user makes by a posted
// slider event (kSliderChangedEvent, lParam the slider); it reads GetGain, hands the value to its
// data editor and, as a rule, shows with SetGain the value the editor kept.
class CJOVSlider : public QWidget {
    Q_OBJECT
public:
    enum ControlIds : int { IdTitle = 4404, IdEdit = 4405, IdUnits = 4406, IdTrackbar = 4407 };

    CJOVSlider(QWidget* parentPane, int templateId, const QString& title, int significantDigits);

    // Takes the placeholder's place in its layout (or its geometry) and hides it.
    bool CreateOver(QWidget* placeholder);
    void SetTitle(const QString& title);
    void SetLinearScale(double minimum, double maximum, double step);
    // Shows the value, without telling the host.
    void SetGain(double value);
    // The word the edit shows while the value is at the top of the scale (a gain whose top means
    // off); empty shows the number.
    void SetTopText(const QString& text);
    double GetGain() const { return value_; }
    void Enable();
    void Disable();
    bool IsSliderEnabled() const { return enabled_; }
    // The index of the first scale entry not below the value; the last when all are below.
    int IndexFor(double value) const;

    const std::vector<double>& Scale() const { return scale_; }
    QSlider* Trackbar() const { return trackbar_; }
    CJOVNumEdit* Edit() const { return edit_; }

protected:
    void ApplyScale();
    void SetScaleEntries(std::vector<double> entries, double minimum, double maximum);
    bool eventFilter(QObject* watched, QEvent* event) override;
    QLabel* titleLabel_;
    int templateId_;

private:
    void OnTrackbarMoved(int position);
    void CommitEdit();
    void NotifyHost();
    void ShowValue();

    QWidget* parentPane_;
    double minimum_ = 0.0;
    double maximum_ = 10.0;
    double value_ = 0.0;
    bool enabled_ = false;
    CJOVNumEdit* edit_;
    QSlider* trackbar_;
    std::vector<double> scale_ = std::vector<double>(500, 0.0);
    bool created_ = false;
    QString topText_;
    std::atomic<bool> updating_{false};
};

// The slider of a gain: a units label and a logarithmic scale.
class CJOVGainsSlider : public CJOVSlider {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 4229;

    CJOVGainsSlider(QWidget* parentPane, const QString& title, const QString& units, int significantDigits);

    void SetLabel(const QString& units);
    void SetScale(double minimum, double maximum, double step);

private:
    QLabel* unitsLabel_;
};

}  // namespace jov::setup::qor
