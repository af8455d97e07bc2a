#pragma once

#include "gui/driveconfig/analog/AnalogInputPanes.h"
#include "procedures/commutation/CommutationSettings.h"

#include <QString>

#include <initializer_list>
#include <set>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace jov::mfcext::mvc {
class IFormSession;
}

namespace jov::setup::qor {

using AutoCommData = motion::host::AutoComm::CommutationSettings;

// Two columns of an automatic commutation's result: what the engineer configured ("Present
// Values:") and what the run measured ("AutoComm Values:"). The pane warns about differences,
// lets the engineer choose in the measured column and writes the choices into its measured
// record, which the view applies. It never writes the drive model itself.
class AutoCommDetailsBasePane : public CCSConfigPane {
    Q_OBJECT
public:
    static constexpr const char* kDifferenceCaption = "Feedback Difference";

    explicit AutoCommDetailsBasePane(QWidget* parent = nullptr);

    // Writes the measured column into the measured record; false (told already) when the
    // choices cannot be applied.
    virtual bool CollectChoices() = 0;
    virtual void ShowMeasured(const AutoCommData& measured)
    {
        measured_ = measured;
        measuredShown_ = true;
    }
    virtual void SetProvided(const AutoCommData& provided) { provided_ = provided; }
    // Warns once when the measured record differs from the provided one.
    void CompareWithProvided(const AutoCommData& measured);

    const AutoCommData& Measured() const { return measured_; }
    const AutoCommData& Provided() const { return provided_; }

    void ReleaseSource() override {}
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    void UpdateControls() override {}
    // A control of the "AutoComm Values:" column is enabled only where the pane's own rules
    // enabled it, whatever enables the pane as a whole.
    bool IsControlEnabled(int id) override;

protected:
    // The controls of the "AutoComm Values:" column: they offer a choice only once a run measured
    // something.
    void SetMeasuredColumn(std::initializer_list<int> ids) { measuredColumn_ = ids; }
    void EnableMeasured(int id, bool on);
    // Until a run measured something the column shows no values of its own.
    bool HasMeasurement() const { return measuredShown_; }
    static void Warn(const QString& text);
    static QString PolarityName(bool standard);
    static QString Number(double value);

    AutoCommData measured_;
    AutoCommData provided_;

private:
    std::set<int> measuredColumn_;
    std::set<int> enabledMeasured_;
    bool measuredShown_ = false;
};

// The details of an incremental encoder with Hall sensors.
class AutoCommIncEncDetailsPane : public AutoCommDetailsBasePane {
    Q_OBJECT
public:
    // The most counts a resolution can have (a signed 32-bit count).
    static constexpr double kMaxResolution = 2147483647;
    static constexpr int kTemplateId = 4222;
    enum ControlIds : int {
        IdCommPolarity = 1173,
        IdFeedbackPolarity = 1174,
        IdType = 1175,
        IdSync = 1176,
        IdPresentHasEncoder = 4292,
        IdPresentHasIndex = 4295,
        IdPresentHasHalls = 4297,
        IdAutoHasEncoder = 4300,
        IdAutoHasIndex = 4302,
        IdAutoHasHalls = 4305,
        IdPresentResolution = 4358,
        IdAutoResolution = 4360,
        IdUnit = 4362,
        IdPresentCommPolarity = 4364,
        IdPresentFeedbackPolarity = 4365,
        IdPresentPhasing = 4366,
        IdPresentType = 4368,
        IdPresentSync = 4370,
        IdAutoPhasing = 4374,
        IdPresentCountsPerCycle = 4377,
        IdAutoCountsPerCycle = 4381,
    };
    enum SyncType : int { SyncNone = 0, SyncIndex = 1, SyncHalls = 2 };
    static QString SyncName(int sync);

    explicit AutoCommIncEncDetailsPane(QWidget* parent = nullptr);

    int GetTemplateId() const override { return kTemplateId; }
    void InitControls() override;
    void SetProvided(const AutoCommData& provided) override;
    void ShowMeasured(const AutoCommData& measured) override;
    bool CollectChoices() override;
    void UpdateEnabling(bool enable);

    void OnTypeChanged(int selection);
    void OnSyncChanged(int selection);
    void OnAutoHasEncoder();
    void OnAutoHasHalls();
    void OnAutoHasIndex();
    // The typed resolution is a count within its range; else the range is shown at the edit.
    bool TypedResolutionValid();

private:
    void Push();
    void Pull();
    void FillSync(bool withHalls);
    void SelectCombos();

    QComboBox* commPolarityCombo_;
    QComboBox* feedbackPolarityCombo_;
    QComboBox* typeCombo_;
    QComboBox* syncCombo_;
    QString autoPhasingText_ = QStringLiteral("60°");
    QString presentCommPolarity_ = QStringLiteral("Inverted");
    QString presentFeedbackPolarity_ = QStringLiteral("Inverted");
    QString presentPhasing_ = QStringLiteral("60°");
    QString presentType_ = QStringLiteral("Trap");
    QString presentSync_;
    int autoHasEncoder_ = 0;
    int autoHasIndex_ = 0;
    double autoResolution_ = 0;
    int commPolaritySel_ = 0;
    int feedbackPolaritySel_ = 0;
    int autoHasHalls_ = 0;
    int autoHalls120_ = 0;
    int typeSel_ = 0;
    int sync_ = SyncNone;
    double autoCountsPerCycle_ = 0;
    int presentHasEncoder_ = 0;
    int presentHasIndex_ = 0;
    double presentResolution_ = 0;
    double presentCountsPerCycle_ = 0;
    int presentHasHalls_ = 0;
    QString unitLabel_ = QStringLiteral("Cts/Rev");
    bool resolutionEdited_ = false;
    bool pushing_ = false;
};

// The details of a serial (absolute) encoder. The measured column shows what the run found and
// is applied as it is, resolutions in bits per range where they are a whole power of two.
class AutoCommSerialEncDetailsPane : public AutoCommDetailsBasePane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 4220;
    enum ControlIds : int {
        IdCommPolarity = 1173,
        IdFeedbackPolarity = 1174,
        IdPresentHasEncoder = 4292,
        IdAutoHasEncoder = 4300,
        IdPresentResolution = 4358,
        IdUnit = 4362,
        IdPresentCommPolarity = 4364,
        IdPresentFeedbackPolarity = 4365,
        IdPresentNtaZero = 4367,
        IdAutoNtaZero = 4371,
        IdAutoResolution = 4387,
    };
    static constexpr int kMaxCommutationBits = 20;

    // The session's model gives the configured single-turn resolution.
    explicit AutoCommSerialEncDetailsPane(mfcext::mvc::IFormSession* session, QWidget* parent = nullptr);

    int GetTemplateId() const override { return kTemplateId; }
    void InitControls() override;
    void SetProvided(const AutoCommData& provided) override;
    void ShowMeasured(const AutoCommData& measured) override;
    bool CollectChoices() override;

    // log2 |x| when it is a whole number (within 1e-6), else 0.
    static int ExactBits(double x);
    // The single-turn bits of the digital absolute encoder the motor feedback is; -1 when the
    // feedback is none.
    int ConfiguredSingleTurnBits() const;
    bool BitsMode() const { return bitsMode_; }

private:
    void Push();
    void Pull();
    QString UnitLabel(bool bits) const;

    mfcext::mvc::IFormSession* session_;
    QComboBox* commPolarityCombo_;
    QComboBox* feedbackPolarityCombo_;
    int commPolaritySel_ = 0;
    int feedbackPolaritySel_ = 0;
    int autoHasEncoder_ = 0;
    double autoResolution_ = 0;
    double autoNtaZero_ = 0;
    int presentHasEncoder_ = 0;
    QString presentCommPolarity_ = QStringLiteral("Inverted");
    QString presentFeedbackPolarity_;
    double presentResolution_ = 0;
    double presentNtaZero_ = 0;
    QString unitLabel_ = QStringLiteral("Cts/Rev");
    bool bitsMode_ = false;
};

// Every field of one record, read-only: the view shows the provided and the measured record side
// by side with the debug controls.
class AutoCommRawResultsPane : public CCSConfigPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 4221;
    enum ControlIds : int {
        IdIndexRising = 1081,
        IdIndexFalling = 1082,
        IdHallRising = 1083,
        IdHallFalling = 1084,
        IdNtaZero = 1085,
        IdCountsPerRange = 1086,
        IdCountsPerCycle = 1087,
        IdHallOrder = 3755,
        IdHallOffset = 3756,
        IdHasEncoder = 4293,
        IdHasIndex = 4296,
        IdHasHalls = 4298,
        IdIs120 = 4299,
        IdStandardPolarity = 4301,
        IdStandardRotation = 4302,
        IdHasSerial = 4303,
        IdTitle = 4385,
    };
    // The (label, edit) pairs of the six Hall-centre rows.
    static constexpr int kHallRows[6][2] = {{4378, 3749}, {4379, 3750}, {4380, 3753},
                                            {4382, 3751}, {4383, 3752}, {4384, 3754}};

    explicit AutoCommRawResultsPane(QWidget* parent = nullptr);

    int GetTemplateId() const override { return kTemplateId; }
    void ShowData(const AutoCommData& data);
    void SetTitle(const QString& title);
    const AutoCommData& Data() const { return data_; }

    static QString FormatMeasuredValue(const motion::host::AutoComm::MeasuredValue& value);
    static QString HallOrderName(int order);

    void ReleaseSource() override {}
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    void UpdateControls() override {}

private:
    void Refresh();

    QGroupBox* group_;
    AutoCommData data_;
};

}  // namespace jov::setup::qor
